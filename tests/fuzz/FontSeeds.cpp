// TrueType fonts: one that the system has, with hinting and thousands of glyphs, and a small one written here, whose
// every table a mutation can reach quickly.
#include "platform/Files.h"
#include "tests/fuzz/AssetSeeds.h"
#include "tests/support/FontFile.h"
#include "tests/support/TestFiles.h"

#include <numeric>

namespace skyvale {

namespace {

// Glyphs: the missing one, a space, "H", "i", and "A" made of "H" and "i". "H" and "i" are kerned.
std::string SmallFont() {
    using namespace fontfile;
    return Font({.Glyphs = {{SimpleGlyph({{50, 0, 450, 700}}), 500, 50},
                            {"", 250, 0},
                            {SimpleGlyph({{100, 0, 200, 700}, {500, 0, 600, 700}, {200, 300, 500, 400}}), 700, 100},
                            {SimpleGlyph({{100, 0, 200, 500}, {100, 600, 200, 700}}), 300, 100},
                            {CompositeGlyph(2, 3, 600), 1000, 100}},
                 .Map = {{32, 32, 1}, {65, 65, 4}, {72, 72, 2}, {105, 105, 3}},
                 .Kerning = {{{2, 3}, -80}, {{4, 2}, -120}}});
}

} // namespace

// A collection of the one font. Its tables' offsets count from the beginning of the collection.
std::string Collection(std::string font) {
    constexpr int Header = 16;
    const int count = static_cast<std::uint8_t>(font[4]) << 8 | static_cast<std::uint8_t>(font[5]);
    for (int i = 0; i < count; i++) {
        const std::size_t at = 12 + 16 * i + 8;
        std::uint32_t offset = 0;
        for (int b = 0; b < 4; b++)
            offset = offset << 8 | static_cast<std::uint8_t>(font[at + b]);
        font.replace(at, 4, Big(offset + Header, 4));
    }
    return "ttcf" + Big(0x00010000, 4) + Big(1, 4) + Big(Header, 4) + font;
}

SeedFiles FontSeeds(const std::string& installedFont) {
    return {{"truetype-small-kerned-composite", SmallFont()},
            {"truetype-collection", Collection(SmallFont())},
            {"truetype-hinted", ReadTestFile(installedFont).value_or("")},
            // Glyphs of many ems that all lie on top of each other, as large as the checks of the tables let them be.
            {"truetype-square-glyphs", fontfile::SquareGlyphs(4, true)},
            {"truetype-square-glyphs-in-a-small-box", fontfile::SquareGlyphs(4, false)},
            {"truetype-sixteen-em-glyphs", fontfile::SquareGlyphs(16, false)}};
}

} // namespace skyvale
