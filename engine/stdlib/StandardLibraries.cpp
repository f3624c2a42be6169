/*
 * Implements the native functions of the two libraries and registers them under their script
 * names. Formatting is shared by format and printf, and number parsing by the two number readers.
 * At the end of the input those readers throw, whereas readstr gives an empty string, just as for
 * an empty line.
 */
#include "engine/stdlib/StandardLibraries.h"

#include "engine/stdlib/Format.h"
#include "engine/values/Errors.h"
#include "engine/values/Text.h"
#include "platform/Clock.h"
#include "platform/Console.h"

namespace velkarn {
namespace {

int32_t StdLength(const std::string& text) {
    return static_cast<int32_t>(text.size());
}

std::string StdFormat(const std::string& format, std::span<const TVelkarnValue> elements) {
    return Format(format, elements);
}

int64_t StdTime() {
    return std::chrono::round<std::chrono::seconds>(platform::LocalNow()).time_since_epoch().count();
}

void StdIOPrintf(const std::string& format, std::span<const TVelkarnValue> elements) {
    // The text is complete before any of it is written, so a bad specifier late in the format
    // prints nothing.
    platform::WriteConsole(Format(format, elements));
}

// The first word of the next line that has one. The rest of that line is dropped.
template <class Number>
Number ReadNumber() {
    constexpr const char* Blanks = " \t\r\v\f";
    while (const std::optional<std::string> line = platform::ReadConsoleLine()) {
        const size_t start = line->find_first_not_of(Blanks);
        if (start == std::string::npos)
            continue;
        // When no blank follows the word, the count is npos - start, which substr cuts to the end
        // of the line. "  42 apples" gives "42".
        std::string_view word = std::string_view(*line).substr(start, line->find_first_of(Blanks, start) - start);
        // One plus sign is dropped, but "+-5" keeps its own, so that it is not turned into "-5".
        if (word.starts_with('+') && !word.starts_with("+-"))
            word.remove_prefix(1);
        if (const std::optional<Number> number = ParseNumber<Number>(word))
            return *number;
        throw EInOutError("Invalid input");
    }
    throw EInOutError("Read past end of input");
}

double StdIOReadFloat() {
    return ReadNumber<double>();
}

int64_t StdIOReadInt() {
    return ReadNumber<int64_t>();
}

std::string StdIOReadStr() {
    return platform::ReadConsoleLine().value_or("");
}

} // namespace

void TVelkarnLibStd::InitializeLibrary() {
    RegisterNativeCallFunction("length", StdLength);
    RegisterNativeCallFunction("format", StdFormat);
    RegisterNativeCallFunction("time", StdTime);
}

void TVelkarnLibStdIO::InitializeLibrary() {
    RegisterNativeCallFunction("printf", StdIOPrintf);
    RegisterNativeCallFunction("readfloat", StdIOReadFloat);
    RegisterNativeCallFunction("readint", StdIOReadInt);
    RegisterNativeCallFunction("readstr", StdIOReadStr);
}

} // namespace velkarn
