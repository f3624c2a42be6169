#include "framework/TrueTypeFont.h"

#include "framework/Assets.h"
#include "framework/Logger.h"
#include "framework/Quads.h"
#include "framework/TextLines.h"
#include "framework/Window.h"
#include "platform/Files.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <stdexcept>
#include <vector>

namespace skyvale {

namespace {

// A single letter of this size fills a screen. Far larger ones take gigabytes.
constexpr int MaxPointSize = 2048;
constexpr std::int64_t MaxLines = 1025;
// The glyphs of good fonts are at most two or three ems across.
constexpr int GlyphEms = 4;
constexpr char16_t NativeOrder = 0xFEFF, SwappedOrder = 0xFFFE;

// The characters as SDL_ttf takes them, with a zero at the end.
std::vector<Uint16> Terminated(const std::u16string& text) {
    return {text.c_str(), text.c_str() + text.size() + 1};
}

char16_t Swapped(char16_t character) {
    return static_cast<char16_t>(character << 8 | character >> 8);
}

// The characters of a line that SDL_ttf draws: byte-order marks are not drawn, and the swapped one swaps those after
// it.
std::u16string DrawnCharacters(const std::u16string& line) {
    std::u16string drawn;
    bool swapped = false;
    for (const char16_t character : line)
        if (character == NativeOrder || character == SwappedOrder)
            swapped = character == SwappedOrder;
        else
            drawn += swapped ? Swapped(character) : character;
    return drawn;
}

// Each character that SDL_ttf would draw of the whole text as one line, once.
std::u16string DistinctCharacters(std::string_view text, TsvTextType type) {
    std::bitset<0x10000> seen;
    std::u16string distinct;
    bool swapped = false;
    while (!text.empty()) {
        char16_t character = TakeCharacter(text, type);
        if (character == 0)
            continue;
        if (character == NativeOrder || character == SwappedOrder) {
            swapped = character == SwappedOrder;
            continue;
        }
        if (swapped)
            character = Swapped(character);
        if (!seen[character])
            distinct += character;
        seen[character] = true;
    }
    return distinct;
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

// A glyph of the font's box at that size in pixels, rounded outwards.
std::int64_t Pixels(int units, int points, int em) {
    return (std::int64_t{units} * points + em - 1) / em + 2;
}

// What SDL_ttf makes for a line: a byte a pixel for solid text, with rows of whole four bytes, and four for blended.
std::size_t SurfaceBytes(TsvPoint size, TsvQuality quality) {
    const std::size_t width = size.X, height = size.Y;
    return quality == TsvQuality::Solid ? (width + 3) / 4 * 4 * height : 4 * width * height;
}

// What a texture keeps of a picture: its RGBA copy, and the driver's at a size that it takes, which for some drivers
// is rounded up to powers of two after scaling into another copy.
std::size_t TextureBytes(TsvPoint size) {
    const std::size_t width = size.X, height = size.Y;
    const std::size_t rgba = 4 * width * height;
    return IsNPOTSupported() ? 2 * rgba : rgba + 8 * std::size_t{std::bit_ceil(width)} * std::bit_ceil(height);
}

void LogTooWide() {
    LogError("A line of text is wider than " + std::to_string(MaxSurfaceWidth) + " pixels and is not drawn");
}

} // namespace

bool TsvTrueTypeFont::LoadFromFile(const std::string& fileName, int pointSize) {
    FontFacts facts;
    auto face = LoadAsset(fileName, [&](const char* path) -> std::unique_ptr<Face> {
        if (pointSize < 1 || pointSize > MaxPointSize) {
            TTF_SetError("The size must be from 1 to %d points, not %d", MaxPointSize, pointSize);
            return nullptr;
        }
        std::string refusal;
        auto face = std::make_unique<Face>();
        face->File = platform::ReadFile(path, MaxAssetFileSize, &refusal).value_or("");
        if (!refusal.empty()) {
            TTF_SetError("%s", refusal.c_str());
            return nullptr;
        }
        const std::optional<FontFacts> checked = CheckFont(face->File);
        if (!checked)
            return nullptr;
        facts = *checked;
        const std::int64_t width = Pixels(facts.Width, pointSize, facts.UnitsPerEm);
        const std::int64_t height = Pixels(facts.Height, pointSize, facts.UnitsPerEm);
        if (GlyphCache::PictureBytes(0, width, 0, height, false) > GlyphCache::Share) {
            const std::string reason = "At " + std::to_string(pointSize) + " points a glyph of the font may be " +
                                       std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
                                       std::to_string(GlyphCache::Share >> 20) + " MiB";
            TTF_SetError("%s", reason.c_str());
            return nullptr;
        }
        face->Kept.Set(facts.FaceBytes);
        SDL_RWops* file = SDL_RWFromConstMem(face->File.data(), static_cast<int>(face->File.size()));
        if (!file)
            return nullptr;
        face->Handle.reset(TTF_OpenFontRW(file, true, pointSize));
        return face->Handle ? std::move(face) : nullptr;
    });
    if (!face)
        return false;
    face_ = std::move(face);
    facts_ = facts;
    points_ = pointSize;
    layout_.reset();
    TextType = TsvTextType::UTF8;
    Quality = TsvQuality::Solid;
    return true;
}

void TsvTrueTypeFont::SetStyle(int style) {
    static_assert(Bold == TTF_STYLE_BOLD && Italic == TTF_STYLE_ITALIC && Underline == TTF_STYLE_UNDERLINE);
    if (!face_)
        return;
    TTF_SetFontStyle(face_->Handle.get(), style & (Bold | Italic | Underline));
    face_->Glyphs.Empty(face_->Handle.get()); // which a change of the glyphs' style does anyway
    layout_.reset();
}

void TsvTrueTypeFont::TextOut(TsvVector position, std::string_view text, TsvHorizontalAlignment horizontal,
                              TsvVerticalAlignment vertical) {
    if (!text.empty()) {
        textBytes_.Set(text.size());
        text_.clear();
        text_.shrink_to_fit();
        text_ = text;
        layout_.reset();
    }
    const TsvWindow* window = ActiveWindow();
    if (!face_ || !window)
        return;

    const int height = GetHeight();
    const std::int64_t step = std::int64_t{height} + LineSpacing;
    std::int64_t rest = 0;
    if (vertical == TsvVerticalAlignment::Bottom) {
        const Layout& layout = LayoutOfText();
        if (!layout.Lines)
            layout_->Lines = CountLines(text_, TextType);
        rest = step * (*layout_->Lines - 1);
    }
    const std::int64_t top = TopEdge(vertical, position.Y, window->GetHeight() - height, rest);
    TextLines lines(text_, TextType, TrimLines);
    std::u16string line;
    for (std::int64_t i = 0; i < MaxLines && lines.Next(&line, MaxSurfaceWidth); i++) {
        if (lines.TooLong())
            LogTooWide();
        platform::MemoryClaim pictureBytes;
        const Surface picture = Render(line, Quality, pictureBytes);
        if (!picture)
            continue;
        if (const Texture texture = SurfaceToTexture(picture.get(), false)) // counts its picture while it is drawn
            DrawQuad(LeftEdge(horizontal, position.X, window->GetWidth() - picture->w), top + i * step, picture->w,
                     height, position.Z, {texture});
    }
}

Surface TsvTrueTypeFont::RenderText(std::string_view text, TsvQuality quality, TsvTextType textType) {
    platform::MemoryClaim pictureBytes;
    const Surface line = Render(DecodeText(text, textType), quality, pictureBytes);
    return line ? CopyAsRGBA(*line) : nullptr;
}

int TsvTrueTypeFont::GetWidth(std::string_view text) const {
    return Measure(DecodeText(text, TextType)).X;
}

// Of the text as one line, which depends only on which characters it has.
int TsvTrueTypeFont::GetHeight() const {
    return LayoutOfText().Height;
}

const TsvTrueTypeFont::Layout& TsvTrueTypeFont::LayoutOfText() const {
    if (!layout_ || layout_->Type != TextType)
        layout_ = Layout{TextType, Measure(DistinctCharacters(text_, TextType)).Y, std::nullopt};
    return *layout_;
}

TsvPoint TsvTrueTypeFont::Measure(const std::u16string& line) const {
    TsvPoint size;
    if (!face_ || TTF_SizeUNICODE(face_->Handle.get(), Terminated(line).data(), &size.X, &size.Y) != 0)
        return {};
    return size;
}

Surface TsvTrueTypeFont::Render(const std::u16string& line, TsvQuality quality, platform::MemoryClaim& pictureBytes) {
    if (!face_ || line.empty())
        return nullptr;
    if (line.size() > MaxSurfaceWidth) {
        LogTooWide();
        return nullptr;
    }
    if (!GlyphsAreSmall(line)) {
        LogError("A glyph is more than " + std::to_string(GlyphEms) + " ems across, so a line of text is not drawn");
        return nullptr;
    }
    TTF_Font* font = face_->Handle.get();
    const bool kerned = TTF_GetFontKerning(font);
    if (StaysInside(line, kerned))
        return Draw(line, quality, pictureBytes);
    // Drawn without kerning, where that keeps it inside.
    TTF_SetFontKerning(font, false);
    const bool inside = kerned && StaysInside(line, false);
    Surface surface = inside ? Draw(line, quality, pictureBytes) : nullptr;
    TTF_SetFontKerning(font, kerned);
    if (!inside)
        LogError("A line of text would reach to the left of its beginning and is not drawn");
    return surface;
}

// Counts the glyphs and the line's picture before SDL_ttf makes them. The pictures of a line, from SDL_ttf's to the
// driver's, take no more than one picture may.
Surface TsvTrueTypeFont::Draw(const std::u16string& line, TsvQuality quality, platform::MemoryClaim& pictureBytes) {
    const TsvPoint size = Measure(line);
    if (size.X > MaxSurfaceWidth) {
        LogTooWide();
        return nullptr;
    }
    if (!FitsRGBASurface(size.X, size.Y) ||
        SurfaceBytes(size, quality) + TextureBytes(size) > static_cast<std::size_t>(MaxPictureBytes)) {
        LogError("A line of text of " + std::to_string(size.X) + " x " + std::to_string(size.Y) +
                 " pixels is larger than a picture may be and is not drawn");
        return nullptr;
    }
    TTF_Font* font = face_->Handle.get();
    const bool italic = TTF_GetFontStyle(font) & TTF_STYLE_ITALIC;
    const auto bytesOf = [&](char16_t character) -> std::size_t {
        int minX, maxX, minY, maxY, advance;
        if (TTF_GlyphMetrics(font, character, &minX, &maxX, &minY, &maxY, &advance) != 0)
            return 0; // Nor can SDL_ttf draw it.
        return GlyphCache::PictureBytes(minX, maxX, minY, maxY, italic);
    };
    if (!face_->Glyphs.Prepare(font, DrawnCharacters(line), quality == TsvQuality::Blended, bytesOf)) {
        LogError("The glyphs of a line of text would take more than " + std::to_string(GlyphCache::Share >> 20) +
                 " MiB, so it is not drawn");
        return nullptr;
    }
    pictureBytes.Set(SurfaceBytes(size, quality));
    const auto draw = quality == TsvQuality::Solid ? TTF_RenderUNICODE_Solid : TTF_RenderUNICODE_Blended;
    Surface surface(draw(font, Terminated(line).data(), ToSDLColor(Color.R | Color.G << 8 | Color.B << 16)));
    face_->Glyphs.Drawn();
    if (!surface)
        LogError(std::string("A line of text could not be drawn: ") + TTF_GetError());
    return surface;
}

// SDL_ttf keeps the picture of each glyph that it draws, as large as the glyph is. Damaged outlines or hinting can
// make one many ems across, and a few such would take gigabytes. SDL_ttf measures glyphs as it draws them.
bool TsvTrueTypeFont::GlyphsAreSmall(const std::u16string& line) const {
    const std::int64_t limit = std::int64_t{GlyphEms} * points_ + 2;
    for (const char16_t character : DrawnCharacters(line)) {
        int minX, maxX, minY, maxY, advance;
        if (TTF_GlyphMetrics(face_->Handle.get(), character, &minX, &maxX, &minY, &maxY, &advance) == 0 &&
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
    TTF_Font* font = face_->Handle.get();
    const std::int64_t kerning =
        kerned && facts_.StrongestKerning > 0
            ? (std::int64_t{facts_.StrongestKerning} * points_ + facts_.UnitsPerEm - 1) / facts_.UnitsPerEm + 1
            : 0;
    const std::int64_t rowLength = Measure(line).X, ascent = TTF_FontAscent(font);
    std::int64_t pen = 0, shift = 0;
    bool first = true;
    for (const char16_t character : DrawnCharacters(line)) {
        int minX, maxX, minY, maxY, advance;
        if (TTF_GlyphMetrics(font, character, &minX, &maxX, &minY, &maxY, &advance) != 0)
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
