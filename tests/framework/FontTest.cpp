/*
 * Draws text through the font class into a test window and compares the resulting frames, so what
 * counts is the pixels that reach the screen. The fixture loads a font of size 16 on a white
 * background, and the tests find the ink as whatever is not white. Texts of several lines are
 * checked against frames in which the same lines were drawn one by one. Other tests compare
 * rendered surfaces directly with SDL_ttf's own, or check that failed loads, extreme texts and
 * large glyphs leave the font usable and its memory accounted for.
 */
#include "framework/TrueTypeFont.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/TestFiles.h"

#include <set>

namespace skyvale {
namespace {

using namespace std::string_literals;
using H = TsvHorizontalAlignment;
using V = TsvVerticalAlignment;

class FontTest : public WindowedTest {
protected:
    void SetUp() override {
        WindowedTest::SetUp();
        Window().SetBackgroundColor({255, 255, 255});
        ASSERT_TRUE(font_.LoadFromFile(Asset(SKYVALE_TEST_FONT), 16));
    }

    // Without alignments the text starts at (20, 10), and the tests below count their expected
    // positions from there.
    Bitmap Text(std::string_view text, H horizontal = {}, V vertical = {}) {
        return Frame([&] { font_.TextOut({20, 10, 0}, text, horizontal, vertical); });
    }

    // The reference for line breaking: two separate calls with one line each, so that it does not
    // depend on how the font splits a text.
    Bitmap TwoLines(TsvPoint first, TsvPoint second) {
        return Frame([&] {
            font_.TextOut({first.X, first.Y, 0}, "Hi");
            font_.TextOut({second.X, second.Y, 0}, "there");
        });
    }

    static std::set<int> RedsOf(const Bitmap& frame) {
        std::set<int> reds;
        for (int i = 0; i < Width * Height; i++)
            reds.insert(frame.At(i % Width, i / Width).R);
        return reds;
    }

    TsvTrueTypeFont font_;
};

TEST_F(FontTest, DrawsBlackLettersAtThePosition) {
    const Bitmap frame = Text("H H");
    const PixelBox ink = frame.Drawn(White);
    EXPECT_NEAR(ink.X, 21, 1);
    EXPECT_NEAR(ink.Y, 13, 1);
    // The width of the text includes the space beside the outer letters, so the ink is about 3
    // pixels narrower.
    EXPECT_NEAR(ink.W, font_.GetWidth("H H") - 3, 1);
    EXPECT_NEAR(ink.H, 12, 1);
    EXPECT_EQ(frame.At(ink.X, ink.Y), Black);
    // Solid quality has no shades between ink and background, so the red channel holds just 0 and
    // 255.
    EXPECT_EQ(RedsOf(frame), (std::set{0, 255}));
    EXPECT_EQ(Text(""), frame);
}

TEST_F(FontTest, AlignsEachLine) {
    Text("Hi");
    // The step between lines is the font's height plus its spacing, which is 2 until a test
    // changes it.
    const int height = font_.GetHeight(), step = height + 2;
    const int first = Width - font_.GetWidth("Hi"), second = Width - font_.GetWidth("there");
    const int middle = (Height - height) / 2;
    EXPECT_EQ(Text("Hi\\nthere"), TwoLines({20, 10}, {20, 10 + step}));
    // Once alignments are given they replace the position: left and top mean (0, 0), not (20, 10).
    EXPECT_EQ(Text("Hi\\nthere", H::Left, V::Top), TwoLines({0, 0}, {0, step}));
    EXPECT_EQ(Text("Hi\\nthere", H::Right, V::Bottom),
              TwoLines({first, Height - height - step}, {second, Height - height}));
    // Across, each line is centred by its own width. Down, the first line alone is centred and the
    // second follows one step below, so the block as a whole is not.
    EXPECT_EQ(Text("Hi\\nthere", H::Center, V::Center), TwoLines({first / 2, middle}, {second / 2, middle + step}));
}

TEST_F(FontTest, BreaksAtBackslashNAndLeavesGapsForEmptyLines) {
    // A real newline character does not break the line: the ink stays lower than 20 pixels, less
    // than two lines would need.
    EXPECT_LT(Text("Hi\nthere").Drawn(White).H, 20);
    font_.LineSpacing = 5;
    const int step = font_.GetHeight() + 5;
    EXPECT_EQ(Text("\\n  Hi \\N \\nthere\\n"), TwoLines({20, 10 + step}, {20, 10 + 3 * step}));
    font_.TrimLines = false;
    EXPECT_GT(Text("  Hi").Drawn(White).X, 28);
}

TEST_F(FontTest, HasStylesQualitiesAndColors) {
    const Bitmap plain = Text("Hill");
    const PixelBox ink = plain.Drawn(White);
    font_.SetStyle(TsvTrueTypeFont::Bold);
    EXPECT_GT(Text("Hill").Drawn(White).W, ink.W);
    font_.SetStyle(TsvTrueTypeFont::Underline);
    // "Hill" has no letter that reaches below the baseline, so the underline makes the ink taller.
    EXPECT_GT(Text("Hill").Drawn(White).H, ink.H);
    font_.SetStyle(TsvTrueTypeFont::Italic);
    EXPECT_NE(Text("Hill"), plain);
    font_.Quality = TsvQuality::Blended;
    EXPECT_GT(RedsOf(Text("Hill")).size(), 10u);

    ASSERT_TRUE(font_.LoadFromFile(Asset(SKYVALE_TEST_FONT), 16));
    // Loading again puts style and quality back to their defaults, or the frame would still be
    // italic and blended.
    EXPECT_EQ(Text("Hill"), plain);
    font_.Color = {10, 20, 30};
    EXPECT_EQ(Text("Hill").At(ink.X, ink.Y), (Pixel{10, 20, 30}));

    const Surface line = font_.RenderText("Hill", TsvQuality::Solid, TsvTextType::Latin1);
    // The surface holds the text without its offset in the window, so (20, 10) is taken off. The
    // value reads as alpha, blue, green, red: 1E, 14 and 0A are 30, 20 and 10.
    EXPECT_EQ(GetSurfacePixel(*line, ink.X - 20, ink.Y - 10), 0xFF1E140Au);
    EXPECT_EQ(font_.RenderText("", TsvQuality::Solid, TsvTextType::Latin1), nullptr);
}

TEST_F(FontTest, DrawsTheSameInEveryEncoding) {
    const Bitmap utf8 = Text("\xC3\xA9\\nz");
    EXPECT_NE(Text("e\\nz"), utf8);
    font_.TextType = TsvTextType::Latin1;
    EXPECT_EQ(Text("\xE9\\nz"), utf8);
    font_.TextType = TsvTextType::UCS2;
    // Two bytes for each character, the low one first. The s suffix keeps the zero bytes, at the
    // first of which a plain literal would end.
    EXPECT_EQ(Text("\xE9\0\\\0n\0z\0"s), utf8);
}

// What loading checks of a good font's tables, and drawing of each line, leaves it as SDL_ttf draws it.
TEST_F(FontTest, DrawsGoodFontsAsTheyAre) {
    const auto same = [](const Surface& ours, SDL_Surface* theirs) {
        // Takes ownership of the SDL_ttf surface: it is copied to the common pixel format and
        // freed before the comparison, so an early return leaks nothing.
        const Surface expected = CopyAsRGBA(*theirs);
        SDL_FreeSurface(theirs);
        if (!ours || ours->w != expected->w || ours->h != expected->h)
            return false;
        for (int y = 0; y < ours->h; y++)
            for (int x = 0; x < ours->w; x++)
                if (GetSurfacePixel(*ours, x, y) != GetSurfacePixel(*expected, x, y))
                    return false;
        return true;
    };
    for (const char* path : {SKYVALE_TEST_FONT, SKYVALE_TEST_BOLD_FONT})
        for (const int points : {8, 16, 200}) {
            ASSERT_TRUE(font_.LoadFromFile(Asset(path), points));
            const Font plain(TTF_OpenFont(path, points));
            // The texts cover kerned pairs, letters that reach far down or to the left, and
            // combining accents, one of them with no letter before it.
            for (const char* text : {"The quick brown fox jumps over the lazy dog.", "j\xCC\x81 AVAWAY Ta fi (j) \"y\"",
                                     "\xCC\x81\xC3\xA9\xC3\xB1 \xCE\xA9 W.,"}) {
                EXPECT_TRUE(same(font_.RenderText(text, TsvQuality::Solid, TsvTextType::UTF8),
                                 TTF_RenderUTF8_Solid(plain.get(), text, {})))
                    << path << " " << points << " " << text;
                EXPECT_TRUE(same(font_.RenderText(text, TsvQuality::Blended, TsvTextType::UTF8),
                                 TTF_RenderUTF8_Blended(plain.get(), text, {})))
                    << path << " " << points << " " << text;
            }
        }
}

TEST_F(FontTest, SurvivesExtremeTexts) {
    Text("\xF0");
    EXPECT_NE(Text(std::string(5'000'000, 'W') + "\\n" + std::string(2000, 'W') + "\\nHi").Drawn(White), PixelBox{});
    // At INT_MAX the second line's position, one step further down, no longer fits an int.
    for (const int far : {INT_MIN, INT_MAX})
        EXPECT_EQ(Frame([&] { font_.TextOut({far, far, 0}, "a\\nb"); }).Drawn(White), PixelBox{});
    EXPECT_THAT(FinalLog(), HasSubstr("A line of text is wider than"));
}

// SDL_ttf keeps a picture of each glyph that it has drawn, as large as the glyph. At a large size those of a few
// hundred characters would take gigabytes: what the font keeps stays within its share, and counts against the bound.
TEST_F(FontTest, KeepsItsGlyphsWithinTheirShareAndCountsThem) {
    ASSERT_TRUE(font_.LoadFromFile(Asset(SKYVALE_TEST_FONT), 512));
    EXPECT_EQ(font_.GlyphBytes(), 0u);
    std::size_t most = 0;
    for (int character = 0x100; character < 0x200; character++) {
        const std::string text{static_cast<char>(0xC0 | character >> 6), static_cast<char>(0x80 | (character & 0x3F))};
        // What is in use apart from the glyphs. It must be the same after drawing, so whatever the
        // glyph cache gains is counted in the total by exactly that amount.
        const std::size_t before = platform::Memory::Used() - font_.GlyphBytes();
        ASSERT_NE(font_.RenderText(text, TsvQuality::Blended, TsvTextType::UTF8), nullptr);
        EXPECT_LE(font_.GlyphBytes(), 2 * GlyphCache::Share);
        EXPECT_EQ(platform::Memory::Used() - font_.GlyphBytes(), before);
        most = std::max(most, font_.GlyphBytes());
        // Drawn again, it is what SDL_ttf already has.
        const std::size_t kept = font_.GlyphBytes();
        font_.RenderText(text, TsvQuality::Blended, TsvTextType::UTF8);
        EXPECT_EQ(font_.GlyphBytes(), kept);
    }
    // Shows that glyphs really were kept; a count stuck at zero would pass the upper bound above.
    EXPECT_GT(most, GlyphCache::Share / 2);
    font_.SetStyle(TsvTrueTypeFont::Bold);
    EXPECT_EQ(font_.GlyphBytes(), 0u);
}

TEST_F(FontTest, SurvivesMissingAndDamagedFilesAndAbsurdSizes) {
    const Bitmap before = Text("Hi");
    const std::string cut = Asset("cut.ttf", ReadTestFile(SKYVALE_TEST_FONT)->substr(0, 300));
    const std::string whole = Asset(SKYVALE_TEST_FONT);
    TsvTrueTypeFont none;
    // Each bad load is tried on a font that has nothing loaded and on one that works.
    for (const auto& [name, size] :
         {std::pair{"missing.ttf"s, 16}, {Asset("empty.ttf", ""), 16}, {cut, 16}, {whole, INT_MIN}, {whole, 60000}})
        for (TsvTrueTypeFont* font : {&none, &font_})
            EXPECT_FALSE(font->LoadFromFile(name, size)) << name << " " << size;
    // A failed load keeps the font that was loaded before.
    EXPECT_EQ(Text("Hi"), before);

    none.SetStyle(TsvTrueTypeFont::Bold);
    EXPECT_EQ(Frame([&] { none.TextOut({}, "Hi"); }).Drawn(White), PixelBox{});
    EXPECT_EQ(none.GetWidth("Hi") + none.GetHeight(), 0);
    const std::string log = FinalLog();
    for (const char* part : {"missing.ttf", "empty.ttf", "cut.ttf", "not 60000"})
        EXPECT_THAT(log, HasSubstr(part));
}

} // namespace
} // namespace skyvale
