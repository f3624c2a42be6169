// Values, errors and bytes as text, so that a table of cases can spell out what it expects.
#pragma once

#include "engine/binding/HostObjectType.h"
#include "engine/values/Errors.h"
#include "engine/values/Text.h"

#include <functional>
#include <gtest/gtest.h>

namespace velkarn {

// 7, 1.5f, 'text', NODE, no NODE, nil
inline std::string Describe(const TVelkarnValue& value) {
    if (value.Is(btInt))
        return std::to_string(value.IntValue());
    if (value.Is(btFloat))
        return FloatText(value.FloatValue(), std::chars_format::general, 17) + "f";
    if (value.Is(btString))
        return "'" + value.StringValue() + "'";
    return (value.Kind() == tkExtended && !value.Instance() ? "no " : "") + TypeSpecToString(ValueTypeSpec(value));
}

// "EClass: message" for what the action throws, or else "no error".
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
        return "no error";
    } catch (const std::exception& error) {
        return ClassNameOf(error) + ": " + error.what();
    }
}

#define EXPECT_ERROR(expression, error) EXPECT_EQ(ErrorOf([&] { (void)(expression); }), error)

// Pairs of hexadecimal digits, with blanks between them wherever that helps the reader.
inline std::string FromHex(std::string_view digits) {
    std::string bytes;
    for (size_t at = 0; (at = digits.find_first_not_of(' ', at)) != digits.npos; at += 2)
        bytes += static_cast<char>(ParseNumber<uint8_t>(digits.substr(at, 2), 16).value());
    return bytes;
}

inline std::string DigestText(const TVelkarnDigest& digest) {
    std::string text;
    for (const uint8_t byte : digest)
        text += HexText(byte, 2);
    return text;
}

} // namespace velkarn
