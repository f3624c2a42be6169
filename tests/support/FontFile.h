// TrueType fonts made in code, small enough that each of their numbers is plain to see.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fontfile {

// Gives the low `size` bytes of the number, high byte first. A negative argument wraps to
// unsigned, so Big(-200, 2) is FF 38, its two's complement; anything above the kept bytes is
// dropped without notice.
inline std::string Big(std::uint32_t number, int size) {
    std::string bytes;
    for (int i = size - 1; i >= 0; i--)
        bytes += static_cast<char>(number >> 8 * i);
    return bytes;
}

struct Box {
    int X0, Y0, X1, Y1;
};

// A glyph of rectangles, each a contour of four points on the curve.
inline std::string SimpleGlyph(const std::vector<Box>& boxes) {
    // There must be at least one box, as the bounds grow from the first.
    Box bounds = boxes.front();
    for (const Box& box : boxes)
        bounds = {std::min(bounds.X0, box.X0), std::min(bounds.Y0, box.Y0), std::max(bounds.X1, box.X1),
                  std::max(bounds.Y1, box.Y1)};
    std::string glyph =
        Big(boxes.size(), 2) + Big(bounds.X0, 2) + Big(bounds.Y0, 2) + Big(bounds.X1, 2) + Big(bounds.Y1, 2);
    // The index of each contour's last point: 3, 7, 11 and so on.
    for (std::size_t i = 0; i < boxes.size(); i++)
        glyph += Big(4 * i + 3, 2);
    // A flag of 1 means on the curve and nothing else, which makes both coordinates of the point
    // two-byte differences, as written below.
    glyph += Big(0, 2) + std::string(4 * boxes.size(), '\x01'); // no instructions; each point's own flags
    std::string xs, ys;
    // Not reset between boxes, since each difference is from the previous point even across
    // contours. The box {0, 0, 500, 700} alone gives x 0, 0, 500, 0 and y 0, 700, 0, -700.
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
inline std::string CompositeGlyph(int first, int second, int shift) {
    constexpr int Words = 0x0001, XYValues = 0x0002, More = 0x0020;
    // FFFF is -1 contours, the mark of a composite. `More` stands on the first part only, so that
    // reading ends after the second. The bounds are fixed and don't follow the parts or the shift.
    return Big(0xFFFF, 2) + Big(100, 2) + Big(0, 2) + Big(900, 2) + Big(700, 2) + Big(Words | XYValues | More, 2) +
           Big(first, 2) + Big(0, 2) + Big(0, 2) + Big(Words | XYValues, 2) + Big(second, 2) + Big(shift, 2) +
           Big(0, 2);
}

struct Glyph {
    std::string Outline; // empty for a glyph without one, such as a space
    int Advance = 0, Bearing = 0;
};

// Characters from `First` to `Last` drawn by consecutive glyphs from `Glyph`, or all by that one.
struct Characters {
    int First, Last, Glyph;
    bool Consecutive = true;
};

// The numbers go into the tables as given, without checks against the outlines. `Map` and
// `Kerning` must already be in rising order, because they are written in the order they have here
// and the formats expect them sorted.
struct Design {
    int Em = 1000, Ascender = 800, Descender = -200;
    Box Bounds = {50, 0, 900, 700}; // of all glyphs, as the font says
    std::vector<Glyph> Glyphs;      // the first is the one for missing characters
    std::vector<Characters> Map;
    std::vector<std::pair<std::pair<int, int>, int>> Kerning; // by the pair of glyphs
};

// Sums big-endian 32-bit words modulo 2^32. The copy is padded with zeros to whole words, so 5
// bytes count as 8.
inline std::uint32_t Checksum(std::string bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        sum += static_cast<std::uint8_t>(bytes[i]) << 24 | static_cast<std::uint8_t>(bytes[i + 1]) << 16 |
               static_cast<std::uint8_t>(bytes[i + 2]) << 8 | static_cast<std::uint8_t>(bytes[i + 3]);
    return sum;
}

// Format 4 of 'cmap': segments of characters, each with the difference to its first glyph, or with an array of the
// glyphs of its characters.
inline std::string CharacterMap(std::vector<Characters> map) {
    // The format demands a last segment that ends at FFFF. Its difference of 1 wraps FFFF round to
    // glyph 0, the missing one.
    map.push_back({0xFFFF, 0xFFFF, 0});
    const int segments = map.size();
    std::string ends, starts, deltas, offsets, glyphs;
    for (int i = 0; i < segments; i++) {
        const Characters& range = map[i];
        ends += Big(range.Last, 2);
        starts += Big(range.First, 2);
        if (range.First == 0xFFFF) {
            deltas += Big(1, 2);
            offsets += Big(0, 2);
        } else if (range.Consecutive) {
            // Added to the character modulo 65536: a range from '0' (48) at glyph 1 stores -47, so
            // '1' (49) finds glyph 2.
            deltas += Big(range.Glyph - range.First, 2);
            offsets += Big(0, 2);
        } else {
            deltas += Big(0, 2);
            // Skips the offsets from this one to the last, two bytes each, then the glyphs of
            // earlier ranges, so it must be computed before this range adds its own. With two
            // segments, the first stores 4.
            offsets += Big(2 * (segments - i) + glyphs.size(), 2); // from this offset to the glyphs
            for (int character = range.First; character <= range.Last; character++)
                glyphs += Big(range.Glyph, 2);
        }
    }
    const std::string tail = Big(2 * segments, 2) + Big(8, 2) + Big(2, 2) + Big(2 * segments - 8, 2) + ends +
                             Big(0, 2) + starts + deltas + offsets + glyphs;
    // The length counts the whole subtable: three two-byte fields, then the tail.
    const std::string format4 = Big(4, 2) + Big(6 + tail.size(), 2) + Big(0, 2) + tail;
    return Big(0, 2) + Big(1, 2) + Big(3, 2) + Big(1, 2) + Big(12, 4) + format4;
}

inline std::string Font(const Design& design) {
    std::string glyf, loca, hmtx;
    for (const Glyph& glyph : design.Glyphs) {
        // Offsets are stored halved, matching the short format that 'head' declares, so each
        // outline must start at an even byte. A glyph without an outline gets the same offset as
        // the next, which is how a reader knows it is empty.
        loca += Big(glyf.size() / 2, 2);
        glyf += glyph.Outline;
        glyf.resize((glyf.size() + 3) / 4 * 4, '\0');
        hmtx += Big(glyph.Advance, 2) + Big(glyph.Bearing, 2);
    }
    // One entry more than there are glyphs, as the last glyph's length is also a difference of two
    // offsets.
    loca += Big(glyf.size() / 2, 2);

    const int glyphCount = design.Glyphs.size();
    const Box& bounds = design.Bounds;
    // The third number, at byte 8, is the checksum adjustment. It stays zero until the file is
    // complete.
    const std::string head = Big(0x00010000, 4) + Big(0x00010000, 4) + Big(0, 4) + Big(0x5F0F3CF5, 4) + Big(0x000B, 2) +
                             Big(design.Em, 2) + std::string(16, '\0') + Big(bounds.X0, 2) + Big(bounds.Y0, 2) +
                             Big(bounds.X1, 2) + Big(bounds.Y1, 2) + Big(0, 2) + Big(8, 2) + Big(2, 2) + Big(0, 2) +
                             Big(0, 2);
    const std::string hhea = Big(0x00010000, 4) + Big(design.Ascender, 2) + Big(design.Descender, 2) + Big(0, 2) +
                             Big(1000, 2) + Big(0, 2) + Big(50, 2) + Big(900, 2) + Big(1, 2) + Big(0, 2) + Big(0, 2) +
                             std::string(8, '\0') + Big(0, 2) + Big(glyphCount, 2);
    // The limits of 12 points and 3 contours suit simple glyphs of up to three boxes; a larger one
    // needs them raised.
    const std::string maxp = Big(0x00010000, 4) + Big(glyphCount, 2) + Big(12, 2) + Big(3, 2) + Big(20, 2) + Big(5, 2) +
                             Big(2, 2) + std::string(12, '\0') + Big(2, 2) + Big(1, 2);
    const std::string os2 = Big(1, 2) + Big(550, 2) + Big(400, 2) + Big(5, 2) + Big(0, 2) + std::string(20, '\0') +
                            Big(0, 2) + std::string(10, '\0') + Big(1, 4) + std::string(12, '\0') + "SKYV" +
                            Big(0x40, 2) + Big(32, 2) + Big(105, 2) + Big(design.Ascender, 2) +
                            Big(design.Descender, 2) + Big(0, 2) + Big(design.Ascender, 2) + Big(-design.Descender, 2) +
                            Big(1, 4) + Big(0, 4);
    const std::string post = Big(0x00030000, 4) + Big(0, 4) + Big(-100, 2) + Big(50, 2) + std::string(20, '\0');
    // UTF-16 with the high byte first. The length is explicit because the text starts with a zero
    // byte, where a plain C string would end.
    const std::string family = std::string("\0S\0e\0e\0d", 8);
    const std::string name = Big(0, 2) + Big(1, 2) + Big(18, 2) + Big(3, 2) + Big(1, 2) + Big(0x409, 2) + Big(1, 2) +
                             Big(family.size(), 2) + Big(0, 2) + family;

    // Sorted by tag, capitals first, as readers may search the directory by halves.
    std::vector<std::pair<std::string, std::string>> tables = {{"OS/2", os2},  {"cmap", CharacterMap(design.Map)},
                                                               {"glyf", glyf}, {"head", head},
                                                               {"hhea", hhea}, {"hmtx", hmtx},
                                                               {"loca", loca}, {"maxp", maxp},
                                                               {"name", name}, {"post", post}};
    if (!design.Kerning.empty()) {
        std::string pairs;
        for (const auto& [glyphs, kerning] : design.Kerning)
            pairs += Big(glyphs.first, 2) + Big(glyphs.second, 2) + Big(kerning, 2);
        // The search fields need the largest power of two within the count. Five pairs of six
        // bytes give 4, so the fields are 24, 2 and 6.
        const unsigned count = design.Kerning.size(), power = std::bit_floor(count);
        const std::string subtable = Big(0, 2) + Big(14 + pairs.size(), 2) + Big(1, 2) + Big(count, 2) +
                                     Big(6 * power, 2) + Big(std::countr_zero(power), 2) + Big(6 * (count - power), 2) +
                                     pairs;
        // Position 6 lies between 'hmtx' and 'loca', which keeps the tags sorted.
        tables.insert(tables.begin() + 6, {"kern", Big(0, 2) + Big(1, 2) + subtable});
    }
    const int count = tables.size();
    // 128 is eight entries of 16 bytes and 3 is the logarithm of eight, right for 8 to 15 tables;
    // there are ten, or eleven with kerning.
    std::string directory = Big(0x00010000, 4) + Big(count, 2) + Big(128, 2) + Big(3, 2) + Big(count * 16 - 128, 2);
    std::string data;
    std::size_t headAt = 0;
    for (const auto& [tag, body] : tables) {
        // From the start of the file, past the directory. With ten tables the first body is at 12
        // + 160 = 172.
        const std::size_t at = 12 + 16 * count + data.size();
        if (tag == "head")
            headAt = at;
        // The size is without padding, while the next body starts at a multiple of four.
        directory += tag + Big(Checksum(body), 4) + Big(at, 4) + Big(body.size(), 4);
        data += body;
        data.resize((data.size() + 3) / 4 * 4, '\0');
    }
    std::string file = directory + data;
    // The sum is taken while the field is still zero; storing the difference makes the whole file
    // add up to B1B0AFBA.
    file.replace(headAt + 8, 4, Big(0xB1B0AFBA - Checksum(file), 4));
    return file;
}

// Every letter and digit is a square of `ems` a side with no advance, so that all of a line's glyphs lie on top of
// each other. The font's box says so, or claims an ordinary glyph.
inline std::string SquareGlyphs(int ems, bool honest) {
    // Coordinates are signed 16-bit numbers and the em is 1000 units, so `ems` can be 32 at most.
    // Two ems reach from -200 to 1800.
    const int side = 1000 * ems;
    Design design{.Bounds = honest ? Box{0, -200, side, side - 200} : Box{0, 0, 1000, 800},
                  .Glyphs = {{SimpleGlyph({{0, 0, 500, 700}}), 500}, {SimpleGlyph({{0, -200, side, side - 200}}), 0}},
                  .Map = {{'0', 'z', 1, false}},
                  .Kerning = {}};
    return Font(design);
}

} // namespace fontfile
