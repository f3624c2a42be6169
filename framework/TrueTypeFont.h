// A TrueType font at one size, and the text drawn with it.
#pragma once

#include "framework/files/FontFiles.h"
#include "framework/Records.h"
#include "framework/Surfaces.h"
#include "framework/TextType.h"

#include <SDL_ttf.h>
#include <string>
#include <string_view>

namespace skyvale {

enum class TsvQuality { Solid, Blended };
enum class TsvHorizontalAlignment { Position, Left, Right, Center }; // Of each line, in the window.
enum class TsvVerticalAlignment { Position, Top, Bottom, Center };   // `Center` centres the first line.

class TsvTrueTypeFont {
public:
    static constexpr int Bold = 1, Italic = 2, Underline = 4;

    TsvQuality Quality = TsvQuality::Solid;
    TsvTextType TextType = TsvTextType::UTF8;
    TsvColor Color;
    bool TrimLines = true;
    int LineSpacing = 2;

    // Starts over with plain, solid UTF-8. When it fails, the log says why and the earlier font stays.
    bool LoadFromFile(const std::string& fileName, int pointSize);
    void SetStyle(int style); // Any of `Bold`, `Italic` and `Underline`.

    // Draws the text, or the last one again for an empty one. A backslash with an "n" begins a new line.
    void TextOut(TsvVector position, std::string_view text, TsvHorizontalAlignment horizontal = {},
                 TsvVerticalAlignment vertical = {});

    Surface RenderText(std::string_view text, TsvQuality quality, TsvTextType textType) const; // One line, or null.
    int GetWidth(std::string_view text) const; // Of the text as one line.
    int GetHeight() const;                     // Of a line of the last text.

private:
    TsvPoint Measure(const std::u16string& line) const;
    Surface Render(const std::u16string& line, TsvQuality quality) const;
    bool GlyphsAreSmall(const std::u16string& line) const;
    bool StaysInside(const std::u16string& line, bool kerned) const;

    Font font_;
    FontFacts facts_;
    int points_ = 0;
    std::string text_;
};

} // namespace skyvale
