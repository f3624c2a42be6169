// A TrueType font at one size, and the text drawn with it.
#pragma once

#include "framework/GlyphCache.h"
#include "framework/Records.h"
#include "framework/SDLTextures.h"
#include "framework/Surfaces.h"
#include "framework/TextType.h"
#include "framework/files/FontFiles.h"
#include "platform/Memory.h"

#include <SDL_ttf.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace skyvale {

enum class TsvQuality { Solid, Blended };
enum class TsvHorizontalAlignment { Position, Left, Right, Center }; // Of each line, in the window.
enum class TsvVerticalAlignment { Position, Top, Bottom, Center };   // `Center` centres the first line.

// What a font keeps counts against the bound of memory: its file, what FreeType makes of it, the glyphs that SDL_ttf
// keeps, the text that is drawn again, and the pictures of the lines while they are drawn.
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

    Surface RenderText(std::string_view text, TsvQuality quality, TsvTextType textType); // One line, or null.
    int GetWidth(std::string_view text) const;                                           // Of the text as one line.
    int GetHeight() const;                                                               // Of a line of the last text.

    std::size_t GlyphBytes() const { return face_ ? face_->Glyphs.Bytes() : 0; } // what SDL_ttf keeps of glyphs

private:
    // A font opened from the bytes of its file, which FreeType reads as it draws.
    struct Face {
        std::string File;
        platform::MemoryClaim Kept; // all but the glyphs
        Font Handle;
        GlyphCache Glyphs;
    };
    // What the lines of the last text have in common, for its encoding.
    struct Layout {
        TsvTextType Type;
        int Height;
        std::optional<std::int64_t> Lines;
    };

    const Layout& LayoutOfText() const;
    TsvPoint Measure(const std::u16string& line) const;
    Surface Render(const std::u16string& line, TsvQuality quality, platform::MemoryClaim& pictureBytes);
    Surface Draw(const std::u16string& line, TsvQuality quality, platform::MemoryClaim& pictureBytes);
    bool GlyphsAreSmall(const std::u16string& line) const;
    bool StaysInside(const std::u16string& line, bool kerned) const;

    std::unique_ptr<Face> face_;
    FontFacts facts_;
    int points_ = 0;
    std::string text_;
    platform::MemoryClaim textBytes_;
    mutable std::optional<Layout> layout_;
};

} // namespace skyvale
