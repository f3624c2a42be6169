#include "host/Configuration.h"

#include "engine/values/Text.h"
#include "framework/Split.h"

#include <cmath>

namespace skyvale {

namespace {

// Removes the first line from the text, and gives its value. CR, LF or CR LF ends a line.
std::string TakeValue(std::string_view& text) {
    std::string line(text.substr(0, text.find_first_of("\r\n")));
    text.remove_prefix(line.size());
    for (const char end : {'\r', '\n'})
        text.remove_prefix(text.starts_with(end));
    Trim(line);
    return line.starts_with('+') && !line.starts_with("+-") ? line.substr(1) : line;
}

bool IsTrue(const std::string& value) {
    return velkarn::LowerCase(value) == "true" || std::abs(velkarn::ParseNumber<double>(value).value_or(0)) > 0;
}

} // namespace

Configuration ParseConfiguration(std::string_view text) {
    Configuration result;
    for (int* number : {&result.Width, &result.Height, &result.Bits})
        *number = velkarn::ParseNumber<int>(TakeValue(text)).value_or(*number);
    result.Fullscreen = IsTrue(TakeValue(text));
    return result;
}

} // namespace skyvale
