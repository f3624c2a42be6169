// The encodings of a text to draw, and the 16-bit characters that fonts know.
#pragma once

#include <string>
#include <string_view>

namespace skyvale {

enum class TsvTextType { UCS2, UTF8, Latin1 }; // UCS-2 has the low byte first.

// Takes the first character off a text that is not empty. What is malformed or does not fit into 16 bits becomes
// U+FFFD; a zero is a character to be dropped.
char16_t TakeCharacter(std::string_view& bytes, TsvTextType type);

// What is malformed or does not fit into 16 bits becomes U+FFFD. Zeros are dropped, as they would end the text.
std::u16string DecodeText(std::string_view bytes, TsvTextType type);

} // namespace skyvale
