// Cuts a text of 8-bit or 16-bit characters into pieces.
#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace skyvale {

// Removes blanks and control characters from both ends.
template <typename Char>
void Trim(std::basic_string<Char>& text) {
    const auto visible = [](std::make_unsigned_t<Char> character) { return character > ' '; };
    text.erase(std::find_if(text.rbegin(), text.rend(), visible).base(), text.end());
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), visible));
}

// The pieces between the delimiters, without an empty last one. When `quoteAware`, double quotes are dropped and a
// delimiter between them does not split.
template <typename Char>
std::vector<std::basic_string<Char>> Split(const std::basic_string<Char>& text, Char delimiter, bool trim,
                                           bool quoteAware) {
    std::vector<std::basic_string<Char>> pieces(1);
    bool quoted = false;
    for (const Char character : text) {
        std::basic_string<Char>& piece = pieces.back();
        if (character == delimiter && !quoted) {
            if (trim)
                Trim(piece);
            if (piece.starts_with(delimiter))
                piece.erase(0, 1);
            pieces.emplace_back();
        } else if (quoteAware && character == '"')
            quoted = !quoted;
        else
            piece += character;
    }
    if (pieces.back().empty())
        pieces.pop_back();
    else if (trim)
        Trim(pieces.back());
    return pieces;
}

} // namespace skyvale
