// Reads TrueType and OpenType fonts, alone or as the first of a collection, for SDL_ttf.
#pragma once

#include "framework/Owned.h"

#include <SDL_ttf.h>
#include <cstddef>
#include <optional>
#include <string_view>

namespace skyvale {

using Font = Owned<TTF_Font, TTF_CloseFont>;

// What drawing needs to know of a font beyond what SDL_ttf tells.
struct FontFacts {
    int UnitsPerEm = 0;
    int StrongestKerning = 0;  // The furthest that kerning moves a glyph to the left, in units of the em.
    int Width = 0, Height = 0; // Of the box of all glyphs, in units of the em.
    std::size_t FaceBytes = 0; // The most that SDL_ttf and FreeType keep of the face at one size, with the file.
};

// The facts of a font whose tables agree with each other and with the file. Nothing, with SDL's error saying why,
// for any other file: SDL_ttf sizes a line's picture by the tables and writes outside it where they disagree.
std::optional<FontFacts> CheckFont(std::string_view file);

} // namespace skyvale
