// Any format with any elements gives a text or an EConvertError. The first line of the input is the format, and each
// further one an element: an int or a float if it reads as one, an object if it is "@", and otherwise a string.
#include "engine/stdlib/Format.h"
#include "engine/values/Text.h"
#include "tests/support/TestLibrary.h"

#include <sstream>

using namespace velkarn;

namespace {

TVelkarnValue ElementOf(const std::string& line) {
    static const TableType objectType;
    if (const std::optional<int64_t> number = ParseInteger(line))
        return MakeIntValue(*number);
    if (const std::optional<double> number = ParseNumber<double>(line))
        return MakeFloatValue(*number);
    return line == "@" ? InitValueFromTypeSpec(ExtTypeSpec(objectType)) : MakeStringValue(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    std::istringstream input(std::string(data, size));
    std::string line;
    std::getline(input, line);
    // Unlike a string it has no spare byte at its end, which would hide a read past that.
    const std::vector<char> format(line.begin(), line.end());
    std::vector<TVelkarnValue> elements;
    while (std::getline(input, line))
        elements.push_back(ElementOf(line));
    try {
        Format({format.data(), format.size()}, elements);
    } catch (const EConvertError&) {
    }
    return 0;
}
