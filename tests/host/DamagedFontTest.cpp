// A font whose tables disagree with each other or with the file is refused when it is loaded, with a line in the
// log, and the game goes on; drawing with it draws nothing. Each font here is DejaVu Sans with one fault, drawn large,
// as a game would draw a title. SDL_ttf drew each of them, the first one overrunning the heap.
#include "tests/host/Fixtures.h"
#include "tests/support/Bitmap.h"
#include "tests/support/FontFile.h"
#include "tests/support/TestFiles.h"

#include <cstring>
#include <functional>

namespace skyvale {
namespace {

constexpr Pixel White{255, 255, 255};

// The font's bytes, with offsets to its tables.
class FontBytes {
public:
    explicit FontBytes(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t Table(const std::string& tag) const { return Number(Record(tag) + 8, 4); }
    std::size_t Record(const std::string& tag) const {
        for (std::size_t record = 12; record < 12 + 16 * Number(4, 2); record += 16)
            if (bytes_.compare(record, 4, tag) == 0)
                return record;
        throw std::logic_error("The font has no table " + tag);
    }
    std::uint32_t Number(std::size_t at, int size) const {
        std::uint32_t number = 0;
        for (int i = 0; i < size; i++)
            number = number << 8 | static_cast<std::uint8_t>(bytes_.at(at + i));
        return number;
    }
    void Put(std::size_t at, int size, std::uint32_t number) {
        for (int i = size - 1; i >= 0; i--, number >>= 8)
            bytes_.at(at + i) = static_cast<char>(number);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

struct Damage {
    const char* What;
    std::function<void(FontBytes&)> Apply;
    const char* Reason; // in the log
};

const Damage Damages[] = {
    {"a zeroed line and advances",
     [](FontBytes& font) {
         for (int i = 0; i < 36; i++)
             font.Put(font.Table("hhea") + i, 1, 0);
     },
     "The font's table 'hhea' is damaged"},
    {"no advances", [](FontBytes& font) { font.Put(font.Table("hhea") + 34, 2, 0); },
     "The font has 0 advances for 6253 glyphs"},
    {"more advances than glyphs", [](FontBytes& font) { font.Put(font.Table("hhea") + 34, 2, 60000); },
     "The font has 60000 advances for 6253 glyphs"},
    {"a table past the end", [](FontBytes& font) { font.Put(font.Record("hmtx") + 8, 4, font.Bytes().size() - 100); },
     "The font's table 'hmtx' lies outside the file"},
    {"an unknown format of glyph offsets", [](FontBytes& font) { font.Put(font.Table("head") + 50, 2, 7); },
     "The font's table 'head' names no format of 'loca'"},
    // SDL_ttf asked for a picture of a negative height, and SDL read uninitialised memory when it could not be had.
    {"a line upside down",
     [](FontBytes& font) {
         font.Put(font.Table("hhea") + 4, 2, -500);
         font.Put(font.Table("hhea") + 6, 2, 1500);
     },
     "The font's line, from 1500 to -500 units, is out of shape"},
    {"a glyph past its table", [](FontBytes& font) { font.Put(font.Table("loca") + 2 * 100, 2, 0xFFFF); },
     "The font's glyph 49 lies outside its table 'glyf'"},
};

class DamagedFontTest : public GameTest {
protected:
    static constexpr std::size_t SmallMachine = std::size_t{1} << 30;

    // What a white frame shows where a title is drawn with the font, in black.
    Bitmap Title(const std::string& font, int points,
                 const std::string& text = "The quick brown fox jumps over the lazy dog.\\\\nAVAWAY Ta") {
        Write("main.vss", Script{.Globals = "svTrueTypeFont font;",
                                 .Initialize = "font = svTrueTypeFont.create(); font.loadfromfiles(\"" + font + "\", " +
                                               std::to_string(points) + ");",
                                 .Render = "gui.box(0, 0, 800, 480, 255, 255, 255, 255);"
                                           "font.textout(0, 0, \"" +
                                           text +
                                           "\");"
                                           "application.takescreenshot(\"frame\");"});
        Start();
        game_->KillAbove(SmallMachine);
        EXPECT_EQ(Finish(), Outcome{});
        return Bitmap("frame.bmp");
    }

    const std::string good_ = ReadTestFile(SKYVALE_TEST_FONT).value();
};

TEST_F(DamagedFontTest, RefusesEachFaultAndDrawsNothingWithIt) {
    Write("good.ttf", good_);
    EXPECT_NE(Title("good.ttf", 200).Drawn(White), PixelBox{});
    for (const Damage& damage : Damages) {
        FontBytes font(good_);
        damage.Apply(font);
        Write("damaged.ttf", font.Bytes());
        EXPECT_EQ(Title("damaged.ttf", 200).Drawn(White), PixelBox{}) << damage.What;
        EXPECT_THAT(Log(), HasSubstr("damaged.ttf: " + std::string(damage.Reason))) << damage.What;
    }
}

// Tables that agree can still say that no glyph has an advance, and that the line ends below the tops of the
// letters. Then kerning moves each glyph to the left of the one before it, and one that reaches left of the pen in
// the line's first row of pixels is drawn before the beginning of the line's picture. Such a line is drawn without
// kerning where that keeps it inside, and otherwise not at all.
TEST_F(DamagedFontTest, DrawsNoLineThatWouldReachLeftOfItsBeginning) {
    FontBytes font(good_);
    font.Put(font.Table("hhea") + 4, 2, 1000);
    font.Put(font.Table("hhea") + 34, 2, 1);
    font.Put(font.Table("hmtx"), 2, 0);
    Write("narrow.ttf", font.Bytes());
    EXPECT_EQ(Title("narrow.ttf", 200, "The quick brown fox jumps over the lazy dog.").Drawn(White), PixelBox{});
    EXPECT_THAT(Log(), HasSubstr("A line of text would reach to the left of its beginning and is not drawn"));
    EXPECT_NE(Title("narrow.ttf", 200, "AV").Drawn(White), PixelBox{});
    EXPECT_THAT(Log(), Not(HasSubstr("is not drawn")));
}

// Every glyph is a square of four ems with no advance, which the tables allow. At the largest size each would be a
// picture of 64 MiB, and the glyphs of a line lie on top of each other. The font is refused at a size where its box
// says that, and a line whose glyphs would take more than a font may keep is not drawn, whatever the box says.
TEST_F(DamagedFontTest, DrawsGlyphsOfManyEmsWithinTheBoundOrNotAtAll) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", tooMuch = "The glyphs of a line of text would take more";
    const struct {
        bool Honest;
        int Points;
        std::string Text, Logged;
    } cases[] = {
        {true, 2048, alphabet, "At 2048 points a glyph of the font may be 8194 x 8194 pixels, more than 32 MiB"},
        {false, 2048, alphabet, tooMuch},
        {false, 2048, "A", tooMuch},
        {true, 1024, alphabet, tooMuch},
        {true, 1024, "A", ""},
    };
    for (const auto& [honest, points, text, logged] : cases) {
        SCOPED_TRACE(std::to_string(honest) + " " + std::to_string(points) + " " + text);
        Write("squares.ttf", fontfile::SquareGlyphs(4, honest));
        const PixelBox drawn = Title("squares.ttf", points, text).Drawn(White);
        if (logged.empty())
            EXPECT_NE(drawn, PixelBox{});
        else
            EXPECT_EQ(drawn, PixelBox{});
        EXPECT_THAT(Log(), HasSubstr(logged));
    }
}

} // namespace
} // namespace skyvale
