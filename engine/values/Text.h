// Letter case and numbers as text, the same in every locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkarn {

// Only the letters A to Z change.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Lower-case hexadecimal, padded with zeros to at least that many digits.
std::string HexText(uint64_t number, size_t digits);

std::string FloatText(double number, std::chars_format format, int precision);

// The number that the whole text spells, if it spells one that the type can hold. An integer type may name a base.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text, auto... base) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base...);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Decimal, or after "$" the hexadecimal bit pattern of a 64-bit integer.
std::optional<int64_t> ParseInteger(std::string_view text);

} // namespace velkarn
