/*
 * Decodes text one character at a time, each call shortening the caller's view by at least one
 * byte, so that loops over damaged text still end. `DecodeText` repeats this until the view is
 * empty.
 */
#include "framework/TextType.h"

#include <array>
#include <bit>

namespace skyvale {

namespace {

constexpr char16_t Replacement = 0xFFFD;

unsigned char TakeByte(std::string_view& bytes) {
    const unsigned char byte = bytes.front();
    bytes.remove_prefix(1);
    return byte;
}

char16_t TakeUCS2(std::string_view& bytes) {
    const unsigned char low = TakeByte(bytes);
    // An odd last byte has no partner.
    return bytes.empty() ? Replacement : low | TakeByte(bytes) << 8;
}

// SDL_ttf's own decoder reads past the end of a text whose last character is cut off.
char16_t TakeUTF8(std::string_view& bytes) {
    const unsigned char lead = TakeByte(bytes);
    // The leading ones give the length: 0xE2 has three, and 0xE2 0x82 0xAC becomes 0x20AC.
    const int length = std::countl_one(lead);
    if (length == 0)
        return lead;
    if (length == 1 || length > 4)
        return Replacement;
    char32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        // The byte that does not fit stays in the view and begins the next character.
        if (bytes.empty() || (bytes.front() & 0xC0) != 0x80)
            return Replacement;
        character = character << 6 | (TakeByte(bytes) & 0x3F);
    }
    // Refuses longer forms than needed, such as 0xC0 0x80 for zero. U+FFFE and U+FFFF are replaced
    // too, being above `Replacement`.
    constexpr std::array<char32_t, 3> LowestByLength = {0x80, 0x800, 0x10000};
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    return character < LowestByLength[length - 2] || surrogate || character > Replacement ? Replacement : character;
}

} // namespace

char16_t TakeCharacter(std::string_view& bytes, TsvTextType type) {
    switch (type) {
    case TsvTextType::UCS2: return TakeUCS2(bytes);
    case TsvTextType::UTF8: return TakeUTF8(bytes);
    default: return TakeByte(bytes);
    }
}

std::u16string DecodeText(std::string_view bytes, TsvTextType type) {
    std::u16string text;
    while (!bytes.empty())
        if (const char16_t character = TakeCharacter(bytes, type))
            text += character;
    return text;
}

} // namespace skyvale
