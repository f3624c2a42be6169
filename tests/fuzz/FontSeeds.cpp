// TrueType fonts: one that the system has, with hinting and thousands of glyphs, and a small one written here, whose
// every table a mutation can reach quickly.
#include "platform/Files.h"
#include "tests/fuzz/AssetSeeds.h"
#include "tests/support/TestFiles.h"

#include <numeric>

namespace skyvale {

namespace {

struct Box {
    int X0, Y0, X1, Y1;
};

// A glyph of rectangles, each a contour of four points on the curve.
std::string SimpleGlyph(const std::vector<Box>& boxes) {
    Box bounds = boxes.front();
    for (const Box& box : boxes)
        bounds = {std::min(bounds.X0, box.X0), std::min(bounds.Y0, box.Y0), std::max(bounds.X1, box.X1),
                  std::max(bounds.Y1, box.Y1)};
    std::string glyph =
        Big(boxes.size(), 2) + Big(bounds.X0, 2) + Big(bounds.Y0, 2) + Big(bounds.X1, 2) + Big(bounds.Y1, 2);
    for (std::size_t i = 0; i < boxes.size(); i++)
        glyph += Big(4 * i + 3, 2);
    glyph += Big(0, 2) + std::string(4 * boxes.size(), '\x01'); // no instructions; each point's own flags
    std::string xs, ys;
    int x = 0, y = 0;
    for (const Box& box : boxes)
        for (const auto& [px, py] : {std::pair{box.X0, box.Y0}, {box.X0, box.Y1}, {box.X1, box.Y1}, {box.X1, box.Y0}}) {
            xs += Big(px - x, 2);
            ys += Big(py - y, 2);
            x = px;
            y = py;
        }
    return glyph + xs + ys;
}

// Two glyphs side by side, the second moved right.
std::string CompositeGlyph(int first, int second, int shift) {
    constexpr int Words = 0x0001, XYValues = 0x0002, More = 0x0020;
    return Big(0xFFFF, 2) + Big(100, 2) + Big(0, 2) + Big(900, 2) + Big(700, 2) + Big(Words | XYValues | More, 2) +
           Big(first, 2) + Big(0, 2) + Big(0, 2) + Big(Words | XYValues, 2) + Big(second, 2) + Big(shift, 2) +
           Big(0, 2);
}

std::uint32_t Checksum(std::string bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        sum += static_cast<std::uint8_t>(bytes[i]) << 24 | static_cast<std::uint8_t>(bytes[i + 1]) << 16 |
               static_cast<std::uint8_t>(bytes[i + 2]) << 8 | static_cast<std::uint8_t>(bytes[i + 3]);
    return sum;
}

// Glyphs: the missing one, a space, "H", "i", and "A" made of "H" and "i". "H" and "i" are kerned.
std::string SmallFont() {
    const std::vector<std::string> glyphs = {
        SimpleGlyph({{50, 0, 450, 700}}),
        "",
        SimpleGlyph({{100, 0, 200, 700}, {500, 0, 600, 700}, {200, 300, 500, 400}}),
        SimpleGlyph({{100, 0, 200, 500}, {100, 600, 200, 700}}),
        CompositeGlyph(2, 3, 600),
    };
    constexpr int Advances[] = {500, 250, 700, 300, 1000}, Bearings[] = {50, 0, 100, 100, 100};
    std::string glyf, loca, hmtx;
    for (std::size_t i = 0; i < glyphs.size(); i++) {
        loca += Big(glyf.size() / 2, 2);
        glyf += glyphs[i];
        glyf.resize((glyf.size() + 3) / 4 * 4, '\0');
        hmtx += Big(Advances[i], 2) + Big(Bearings[i], 2);
    }
    loca += Big(glyf.size() / 2, 2);

    const int glyphCount = glyphs.size();
    const std::string head = Big(0x00010000, 4) + Big(0x00010000, 4) + Big(0, 4) + Big(0x5F0F3CF5, 4) + Big(0x000B, 2) +
                             Big(1000, 2) + std::string(16, '\0') + Big(50, 2) + Big(0, 2) + Big(900, 2) + Big(700, 2) +
                             Big(0, 2) + Big(8, 2) + Big(2, 2) + Big(0, 2) + Big(0, 2);
    const std::string hhea = Big(0x00010000, 4) + Big(800, 2) + Big(-200, 2) + Big(0, 2) + Big(1000, 2) + Big(0, 2) +
                             Big(50, 2) + Big(900, 2) + Big(1, 2) + Big(0, 2) + Big(0, 2) + std::string(8, '\0') +
                             Big(0, 2) + Big(glyphCount, 2);
    const std::string maxp = Big(0x00010000, 4) + Big(glyphCount, 2) + Big(12, 2) + Big(3, 2) + Big(20, 2) + Big(5, 2) +
                             Big(2, 2) + std::string(12, '\0') + Big(2, 2) + Big(1, 2);
    const std::string os2 = Big(1, 2) + Big(550, 2) + Big(400, 2) + Big(5, 2) + Big(0, 2) + std::string(20, '\0') +
                            Big(0, 2) + std::string(10, '\0') + Big(1, 4) + std::string(12, '\0') + "SKYV" +
                            Big(0x40, 2) + Big(32, 2) + Big(105, 2) + Big(800, 2) + Big(-200, 2) + Big(0, 2) +
                            Big(800, 2) + Big(200, 2) + Big(1, 4) + Big(0, 4);
    const std::string post = Big(0x00030000, 4) + Big(0, 4) + Big(-100, 2) + Big(50, 2) + std::string(20, '\0');
    const std::string family = std::string("\0S\0e\0e\0d", 8);
    const std::string name = Big(0, 2) + Big(1, 2) + Big(18, 2) + Big(3, 2) + Big(1, 2) + Big(0x409, 2) + Big(1, 2) +
                             Big(family.size(), 2) + Big(0, 2) + family;

    // Format 4: segments of consecutive characters, each with the difference to its first glyph.
    const std::vector<std::pair<int, int>> mapped = {{32, 1}, {65, 4}, {72, 2}, {105, 3}, {0xFFFF, 0}};
    const int segments = mapped.size();
    std::string ends, starts, deltas, offsets;
    for (const auto& [character, glyph] : mapped) {
        ends += Big(character, 2);
        starts += Big(character, 2);
        deltas += Big(character == 0xFFFF ? 1 : glyph - character, 2);
        offsets += Big(0, 2);
    }
    const std::string format4Tail = Big(2 * segments, 2) + Big(8, 2) + Big(2, 2) + Big(2 * segments - 8, 2) + ends +
                                    Big(0, 2) + starts + deltas + offsets;
    const std::string format4 = Big(4, 2) + Big(6 + format4Tail.size(), 2) + Big(0, 2) + format4Tail;
    const std::string cmap = Big(0, 2) + Big(1, 2) + Big(3, 2) + Big(1, 2) + Big(12, 4) + format4;

    const std::string pairs = Big(2, 2) + Big(3, 2) + Big(-80, 2) + Big(4, 2) + Big(2, 2) + Big(-120, 2);
    const std::string kern = Big(0, 2) + Big(1, 2) + Big(0, 2) + Big(14 + pairs.size(), 2) + Big(1, 2) + Big(2, 2) +
                             Big(12, 2) + Big(1, 2) + Big(0, 2) + pairs;

    const std::vector<std::pair<std::string, std::string>> tables = {
        {"OS/2", os2},  {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx},
        {"kern", kern}, {"loca", loca}, {"maxp", maxp}, {"name", name}, {"post", post}};
    const int count = tables.size();
    std::string directory = Big(0x00010000, 4) + Big(count, 2) + Big(128, 2) + Big(3, 2) + Big(count * 16 - 128, 2);
    std::string data;
    std::size_t headAt = 0;
    for (const auto& [tag, body] : tables) {
        const std::size_t at = 12 + 16 * count + data.size();
        if (tag == "head")
            headAt = at;
        directory += tag + Big(Checksum(body), 4) + Big(at, 4) + Big(body.size(), 4);
        data += body;
        data.resize((data.size() + 3) / 4 * 4, '\0');
    }
    std::string file = directory + data;
    file.replace(headAt + 8, 4, Big(0xB1B0AFBA - Checksum(file), 4));
    return file;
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
            {"truetype-hinted", ReadTestFile(installedFont).value_or("")}};
}

} // namespace skyvale
