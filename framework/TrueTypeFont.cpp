#include "framework/TrueTypeFont.h"

#include "framework/Assets.h"
#include "framework/Logger.h"
#include "framework/Quads.h"
#include "framework/Split.h"
#include "framework/Window.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace skyvale {

namespace {

// A single letter of this size fills a screen. Far larger ones take gigabytes.
constexpr int MaxPointSize = 2048;
constexpr std::int64_t MaxLines = 1025;
// The glyphs of good fonts are at most two or three ems across.
constexpr int GlyphEms = 4;

// The characters as SDL_ttf takes them, with a zero at the end.
std::vector<Uint16> Terminated(const std::u16string& text) {
    return {text.c_str(), text.c_str() + text.size() + 1};
}

std::vector<std::u16string> SplitLines(const std::u16string& text, bool trim) {
    std::u16string marked;
    for (const char16_t character : text)
        if ((character == u'n' || character == u'N') && marked.ends_with(u'\\'))
            marked.back() = u'\r';
        else
            marked += character;
    return Split(marked, u'\r', trim, false);
}

// The characters of a line that SDL_ttf draws: byte-order marks are not drawn, and the swapped one swaps those after
// it.
std::u16string DrawnCharacters(const std::u16string& line) {
    std::u16string drawn;
    bool swapped = false;
    for (const char16_t character : line)
        if (character == 0xFEFF || character == 0xFFFE)
            swapped = character == 0xFFFE;
        else
            drawn += swapped ? static_cast<char16_t>(character << 8 | character >> 8) : character;
    return drawn;
}

// Where a line begins that leaves `room` pixels of the window's width free.
int LeftEdge(TsvHorizontalAlignment alignment, int position, int room) {
    switch (alignment) {
    case TsvHorizontalAlignment::Left: return 0;
    case TsvHorizontalAlignment::Right: return room;
    case TsvHorizontalAlignment::Center: return room / 2;
    default: return position;
    }
}

// Where the first line begins, when it leaves `room` pixels of the window's height and the other lines take `rest`.
std::int64_t TopEdge(TsvVerticalAlignment alignment, int position, int room, std::int64_t rest) {
    switch (alignment) {
    case TsvVerticalAlignment::Top: return 0;
    case TsvVerticalAlignment::Bottom: return room - rest;
    case TsvVerticalAlignment::Center: return room / 2;
    default: return position;
    }
}

} // namespace

bool TsvTrueTypeFont::LoadFromFile(const std::string& fileName, int pointSize) {
    FontFacts facts;
    auto font = LoadAsset(fileName, [&](const char* path) -> Font {
        if (pointSize < 1 || pointSize > MaxPointSize) {
            TTF_SetError("The size must be from 1 to %d points, not %d", MaxPointSize, pointSize);
            return nullptr;
        }
        const std::optional<FontFacts> checked = CheckFont(platform::ReadFile(path, MaxAssetFileSize).value_or(""));
        if (!checked)
            return nullptr;
        facts = *checked;
        return Font(TTF_OpenFont(path, pointSize));
    });
    if (!font)
        return false;
    font_ = std::move(font);
    facts_ = facts;
    points_ = pointSize;
    TextType = TsvTextType::UTF8;
    Quality = TsvQuality::Solid;
    return true;
}

void TsvTrueTypeFont::SetStyle(int style) {
    static_assert(Bold == TTF_STYLE_BOLD && Italic == TTF_STYLE_ITALIC && Underline == TTF_STYLE_UNDERLINE);
    if (font_)
        TTF_SetFontStyle(font_.get(), style & (Bold | Italic | Underline));
}

void TsvTrueTypeFont::TextOut(TsvVector position, std::string_view text, TsvHorizontalAlignment horizontal,
                              TsvVerticalAlignment vertical) {
    if (!text.empty())
        text_ = text;
    const TsvWindow* window = ActiveWindow();
    if (!font_ || !window)
        return;

    const std::vector<std::u16string> lines = SplitLines(DecodeText(text_, TextType), TrimLines);
    const std::int64_t count = std::ssize(lines);
    const int height = GetHeight();
    const std::int64_t step = std::int64_t{height} + LineSpacing;
    const std::int64_t top = TopEdge(vertical, position.Y, window->GetHeight() - height, step * (count - 1));
    for (std::int64_t i = 0; i < std::min(count, MaxLines); i++)
        if (const Surface line = Render(lines[i], Quality))
            DrawQuad(LeftEdge(horizontal, position.X, window->GetWidth() - line->w), top + i * step, line->w, height,
                     position.Z, {SurfaceToTexture(line.get(), false)});
}

Surface TsvTrueTypeFont::RenderText(std::string_view text, TsvQuality quality, TsvTextType textType) const {
    const Surface line = Render(DecodeText(text, textType), quality);
    return line ? CopyAsRGBA(*line) : nullptr;
}

int TsvTrueTypeFont::GetWidth(std::string_view text) const {
    return Measure(DecodeText(text, TextType)).X;
}

int TsvTrueTypeFont::GetHeight() const {
    return Measure(DecodeText(text_, TextType)).Y;
}

TsvPoint TsvTrueTypeFont::Measure(const std::u16string& line) const {
    TsvPoint size;
    if (!font_ || TTF_SizeUNICODE(font_.get(), Terminated(line).data(), &size.X, &size.Y) != 0)
        return {};
    return size;
}

Surface TsvTrueTypeFont::Render(const std::u16string& line, TsvQuality quality) const {
    if (!font_ || line.empty())
        return nullptr;
    if (line.size() > MaxSurfaceWidth || Measure(line).X > MaxSurfaceWidth) {
        LogError("A line of text is wider than " + std::to_string(MaxSurfaceWidth) + " pixels and is not drawn");
        return nullptr;
    }
    const auto render = [&] {
        const auto draw = quality == TsvQuality::Solid ? TTF_RenderUNICODE_Solid : TTF_RenderUNICODE_Blended;
        return Surface(draw(font_.get(), Terminated(line).data(), ToSDLColor(Color.R | Color.G << 8 | Color.B << 16)));
    };
    if (!GlyphsAreSmall(line)) {
        LogError("A glyph is more than " + std::to_string(GlyphEms) + " ems across, so a line of text is not drawn");
        return nullptr;
    }
    const bool kerned = TTF_GetFontKerning(font_.get());
    if (StaysInside(line, kerned))
        return render();
    // Drawn without kerning, where that keeps it inside.
    TTF_SetFontKerning(font_.get(), false);
    const bool inside = kerned && StaysInside(line, false);
    Surface surface = inside ? render() : nullptr;
    TTF_SetFontKerning(font_.get(), kerned);
    if (!inside)
        LogError("A line of text would reach to the left of its beginning and is not drawn");
    return surface;
}

// SDL_ttf keeps the picture of each glyph that it draws, as large as the glyph is. Damaged outlines or hinting can
// make one many ems across, and a few such would take gigabytes. SDL_ttf measures glyphs as it draws them.
bool TsvTrueTypeFont::GlyphsAreSmall(const std::u16string& line) const {
    const std::int64_t limit = std::int64_t{GlyphEms} * points_ + 2;
    for (const char16_t character : DrawnCharacters(line)) {
        int minX, maxX, minY, maxY, advance;
        if (TTF_GlyphMetrics(font_.get(), character, &minX, &maxX, &minY, &maxY, &advance) == 0 &&
            (std::int64_t{maxX} - minX > limit || std::int64_t{maxY} - minY > limit))
            return false;
    }
    return true;
}

// SDL_ttf puts each glyph where the advances and kerning of those before it take the pen, and moves the whole line
// right only for a first glyph that reaches left of the pen. A later glyph that reaches further left is written into
// the row above, which is harmless below the first row but comes before the line's picture in it. SDL_ttf measures
// glyphs and lines as it draws them, but gives no kerning, so that is taken at its strongest when the font kerns.
bool TsvTrueTypeFont::StaysInside(const std::u16string& line, bool kerned) const {
    const std::int64_t kerning =
        kerned && facts_.StrongestKerning > 0
            ? (std::int64_t{facts_.StrongestKerning} * points_ + facts_.UnitsPerEm - 1) / facts_.UnitsPerEm + 1
            : 0;
    const std::int64_t rowLength = Measure(line).X, ascent = TTF_FontAscent(font_.get());
    std::int64_t pen = 0, shift = 0;
    bool first = true;
    for (const char16_t character : DrawnCharacters(line)) {
        int minX, maxX, minY, maxY, advance;
        if (TTF_GlyphMetrics(font_.get(), character, &minX, &maxX, &minY, &maxY, &advance) != 0)
            return true; // Nor can SDL_ttf draw the glyph, so it draws nothing.
        if (first)
            shift = -std::min(minX, 0);
        else
            pen -= kerning;
        first = false;
        const std::int64_t topRow = std::max<std::int64_t>(ascent - maxY, 0);
        if (topRow * rowLength + shift + pen + minX < 0)
            return false;
        pen += advance;
    }
    return true;
}

} // namespace skyvale
