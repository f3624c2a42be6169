/*
 * Converts letter case by arithmetic on characters, and numbers with to_chars and from_chars,
 * which ignore the locale.
 */
#include "engine/values/Text.h"

#include <array>
#include <limits>

namespace velkarn {
namespace {

// Shifts a letter by the distance between the two alphabets: 'k' becomes 107 - 97 + 65 = 75, 'K'.
std::string MoveLetters(std::string_view text, char fromA, char toA) {
    std::string result(text);
    for (char& ch : result)
        if (ch >= fromA && ch < fromA + 26)
            ch = static_cast<char>(ch - fromA + toA);
    return result;
}

} // namespace

std::string UpperCase(std::string_view text) {
    return MoveLetters(text, 'a', 'A');
}

std::string LowerCase(std::string_view text) {
    return MoveLetters(text, 'A', 'a');
}

std::string HexText(uint64_t number, size_t digits) {
    std::array<char, 16> buffer;
    std::string text(buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, 16).ptr);
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    return text;
}

std::string FloatText(double number, std::chars_format format, int precision) {
    if (number != number)
        return "nan"; // Whether it has a sign depends on the processor.
    // Fixed notation can need 309 digits before the point, so the text starts large and is then
    // cut to what was written.
    std::string text(std::numeric_limits<double>::max_exponent10 + 16 + precision, '\0');
    text.resize(std::to_chars(text.data(), text.data() + text.size(), number, format, precision).ptr - text.data());
    return text;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
    // Read as unsigned, so that the top bit may be set: "$FFFFFFFFFFFFFFFF" becomes -1.
    if (text.starts_with('$'))
        return ParseNumber<uint64_t>(text.substr(1), 16);
    return ParseNumber<int64_t>(text);
}

} // namespace velkarn
