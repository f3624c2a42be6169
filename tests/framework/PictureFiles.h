// Small pictures written in the simple formats, in their variants: depths, palettes, runs, orders of rows, text and
// raw numbers. Each has its pixels from the same pattern, so that what one decoder makes of it can be compared with
// what another makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skyvale::pictures {

constexpr int Width = 7, Height = 5; // Odd, so that every row is padded.

// The low byte comes first. A negative number is widened to 64 bits and keeps its two's complement
// form: LE(-5, 4) gives FB FF FF FF.
inline std::string LE(std::uint64_t number, int size) {
    std::string bytes;
    for (int i = 0; i < size; i++)
        bytes += static_cast<char>(number >> 8 * i);
    return bytes;
}

// A palette entry: R, G, B and an alpha that varies.
struct Color {
    std::uint8_t R, G, B, A;
};
// The casts wrap at 256, so neighbouring entries differ strongly in each channel: entry 0 is (7,
// 40, 200, 0), and entry 5 has red 265 + 7 = 272, which becomes 16.
inline Color PaletteColor(int i) {
    return {std::uint8_t(i * 53 + 7), std::uint8_t(i * 97 + 40), std::uint8_t(i * 31 + 200), std::uint8_t(i * 71)};
}
// The largest value before the remainder is 6 + 3 * 4 = 18, so palettes of 19 colours or more are
// never wrapped around; those of 2 or 16 are.
inline int Index(int x, int y, int colors) {
    return (x + 3 * y) % colors;
}
// Entries 1, for the first pixel, to 95, for the last. Formats without a palette take their
// colours from here, so files of different formats can be compared.
inline Color TrueColor(int x, int y) {
    return PaletteColor(x * 7 + y * 13 + 1);
}

// The bytes of each pixel, a row at a time from `rows`' order, each row padded to `align`.
template <typename Pixel>
std::string Rows(bool bottomUp, int align, Pixel pixel) {
    // `pixel` gives the bytes of one pixel for x and y counted from the top left; `bottomUp`
    // changes just the order in which the rows are written.
    std::string bytes;
    for (int i = 0; i < Height; i++) {
        std::string row;
        for (int x = 0; x < Width; x++)
            row += pixel(x, bottomUp ? Height - 1 - i : i);
        // A row of 7 pixels with 3 bytes each has 21 bytes and grows to 24 for an alignment of 4.
        // An alignment of 1 adds nothing.
        while (row.size() % align)
            row += '\0';
        bytes += row;
    }
    return bytes;
}

// Rows of `bits` 1, 2 or 4 packed high first.
inline std::string PackedRows(int bits, int colors, bool bottomUp, int align) {
    std::string bytes;
    for (int i = 0; i < Height; i++) {
        const int y = bottomUp ? Height - 1 - i : i;
        // Rounded up to whole bytes: 7 pixels of 4 bits take 28 bits and so 4 bytes, and 7 of 1
        // bit take one byte.
        std::string row((Width * bits + 7) / 8, '\0');
        // The leftmost pixel goes to the high bits: with 4 bits, x = 0 is shifted by 4 and x = 1
        // by 0 in the first byte, and x = 2 starts the second. `colors` must not exceed what
        // `bits` can hold, or a value would spill into its neighbour.
        for (int x = 0; x < Width; x++)
            row[x * bits / 8] |= static_cast<char>(Index(x, y, colors) << (8 - bits - x * bits % 8));
        while (row.size() % align)
            row += '\0';
        bytes += row;
    }
    return bytes;
}

inline std::string BGR(Color c) {
    return {char(c.B), char(c.G), char(c.R)};
}
inline std::string BGRA(Color c) {
    return {char(c.B), char(c.G), char(c.R), char(c.A)};
}

// The name is also the file name under which a test writes the bytes, and its extension tells the
// format.
struct Named {
    std::string Name, Bytes;
};

// Puts a 40-byte information header, the masks and the palette before the pixels. The caller must
// pack `pixels` to suit `bits`, `compression` and `topDown`; nothing here checks that they agree.
inline std::string BMP(int bits, std::uint32_t compression, int colors, const std::string& masks,
                       const std::string& pixels, bool topDown = false) {
    std::string palette;
    for (int i = 0; i < colors; i++)
        palette += BGR(PaletteColor(i)) + '\0';
    // A negative height is how the format marks rows stored from the top down.
    const std::string header = LE(40, 4) + LE(Width, 4) + LE(topDown ? -Height : Height, 4) + LE(1, 2) + LE(bits, 2) +
                               LE(compression, 4) + LE(pixels.size(), 4) + LE(2835, 4) + LE(2835, 4) + LE(colors, 4) +
                               LE(0, 4) + masks;
    // The pixels start behind the 14 bytes of the file header and whatever follows it: at 54 with
    // neither masks nor palette, at 66 with three masks.
    const std::size_t offset = 14 + header.size() + palette.size();
    return "BM" + LE(offset + pixels.size(), 4) + LE(0, 4) + LE(offset, 4) + header + palette + pixels;
}

inline std::vector<Named> BMPs() {
    const auto index = [](int colors) {
        return [=](int x, int y) { return std::string(1, char(Index(x, y, colors))); };
    };
    const auto rgb = [](int x, int y) { return BGR(TrueColor(x, y)); };
    const auto rgba = [](int x, int y) { return BGRA(TrueColor(x, y)); };
    // Each channel keeps its five highest bits, with red uppermost: bits 10 to 14, 5 to 9 and 0 to
    // 4.
    const auto rgb555 = [](int x, int y) {
        const Color c = TrueColor(x, y);
        return LE((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3, 2);
    };
    const auto rgb565 = [](int x, int y) {
        const Color c = TrueColor(x, y);
        return LE((c.R >> 3) << 11 | (c.G >> 2) << 5 | c.B >> 3, 2);
    };
    // Runs of 8 bits: two pixels of each value, but the first row is given as values that follow.
    std::string rle8;
    for (int y = Height - 1; y >= 0; y--) {
        if (y == Height - 1) {
            // A zero and then a count of 3 or more announce values given one by one. Seven of them
            // is an odd number, so a zero byte follows to fill up to an even length.
            rle8 += std::string{0, char(Width)};
            for (int x = 0; x < Width; x++)
                rle8 += char(Index(x / 2, y, 200));
            rle8 += '\0';
        } else {
            // A count and the value to repeat. The last pixel of a row of 7 stands alone, hence
            // the min.
            for (int x = 0; x < Width; x += 2)
                rle8 += std::string{char(std::min(2, Width - x)), char(Index(x / 2, y, 200))};
        }
        rle8 += std::string{0, 0};
    }
    // The pair 0, 1 ends the picture, as 0, 0 ends a row. A test cuts off these last two bytes to
    // append runs of its own, so they must stay at the end.
    rle8 += std::string{0, 1};
    // Runs of 4 bits: each row alternates two values.
    std::string rle4;
    // One run covers the row: the count 7 and a byte whose two halves take turns. For the bottom
    // row the values are 12 and 13, so the byte is CD.
    for (int y = Height - 1; y >= 0; y--)
        rle4 += std::string{char(Width), char(Index(0, y, 16) << 4 | Index(1, y, 16)), 0, 0};
    rle4 += std::string{0, 1};
    // The old header of 12 bytes has sizes of 16 bits and palette entries of three bytes, so the
    // pixels start at 14 + 12 + 48 = 74.
    std::string core = "BM" + LE(0, 4) + LE(0, 4) + LE(14 + 12 + 3 * 16, 4) + LE(12, 4) + LE(Width, 2) + LE(Height, 2) +
                       LE(1, 2) + LE(4, 2);
    for (int i = 0; i < 16; i++)
        core += BGR(PaletteColor(i));
    core += PackedRows(4, 16, true, 4);
    // Tests pick entries by index (3, 6 and 7) and use 1.bmp, 4.bmp and 24.bmp as references for
    // PCX files, so new variants belong at the end and the pixels of those three must stay in
    // step.
    return {
        {"1.bmp", BMP(1, 0, 2, "", PackedRows(1, 2, true, 4))},
        {"4.bmp", BMP(4, 0, 16, "", PackedRows(4, 16, true, 4))},
        {"8.bmp", BMP(8, 0, 40, "", Rows(true, 4, index(40)))},
        {"rle8.bmp", BMP(8, 1, 200, "", rle8)},
        {"rle4.bmp", BMP(4, 2, 16, "", rle4)},
        {"555.bmp", BMP(16, 0, 0, "", Rows(true, 4, rgb555))},
        {"565.bmp", BMP(16, 3, 0, LE(0xF800, 4) + LE(0x07E0, 4) + LE(0x001F, 4), Rows(true, 4, rgb565))},
        {"24.bmp", BMP(24, 0, 0, "", Rows(true, 4, rgb))},
        {"top.bmp", BMP(24, 0, 0, "", Rows(false, 4, rgb), true)},
        {"32.bmp", BMP(32, 0, 0, "", Rows(true, 4, rgba))},
        {"core.bmp", core},
    };
}

// The 18 bytes of the header. The low four bits of `descriptor` give the number of alpha bits, and
// 0x20 says that the top row comes first.
inline std::string TGAHeader(int type, int mapLength, int mapBits, int bits, int descriptor) {
    return std::string{0, char(mapLength ? 1 : 0), char(type)} + LE(0, 2) + LE(mapLength, 2) + char(mapBits) +
           LE(0, 4) + LE(Width, 2) + LE(Height, 2) + char(bits) + char(descriptor);
}

// Runs of each row: its first three pixels as one repeated, the rest as they are.
template <typename Pixel>
std::string TGARuns(Pixel pixel) {
    std::string bytes;
    // A packet's low seven bits hold its count less one, and the high bit marks a repeated pixel.
    // So 0x82 repeats one pixel three times, and Width - 4 = 3 announces four pixels as they are:
    // seven in all.
    for (int y = Height - 1; y >= 0; y--)
        bytes += char(0x80 | 2) + pixel(0, y) + char(Width - 4) + [&] {
            std::string rest;
            for (int x = 3; x < Width; x++)
                rest += pixel(x, y);
            return rest;
        }();
    return bytes;
}

inline std::vector<Named> TGAs() {
    const auto index = [](int x, int y) { return std::string(1, char(Index(x, y, 30))); };
    const auto grey = [](int x, int y) { return std::string(1, char(TrueColor(x, y).G)); };
    const auto rgb = [](int x, int y) { return BGR(TrueColor(x, y)); };
    const auto rgba = [](int x, int y) { return BGRA(TrueColor(x, y)); };
    // The highest bit carries the alpha, which is why 16.tga declares one alpha bit in its
    // descriptor.
    const auto rgb555 = [](int x, int y) {
        const Color c = TrueColor(x, y);
        return LE((c.A >> 7) << 15 | (c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3, 2);
    };
    std::string map;
    for (int i = 0; i < 30; i++)
        map += BGR(PaletteColor(i));
    const auto runOf3 = [](auto pixel) { return [=](int x, int y) { return pixel(x < 3 ? 0 : x, y); }; };
    // Tests take entries 0 and 6 by index to damage them, so the order matters.
    return {
        {"mapped.tga", TGAHeader(1, 30, 24, 8, 0) + map + Rows(true, 1, index)},
        {"grey.tga", TGAHeader(3, 0, 0, 8, 0) + Rows(true, 1, grey)},
        {"16.tga", TGAHeader(2, 0, 0, 16, 1) + Rows(true, 1, rgb555)},
        {"24.tga", TGAHeader(2, 0, 0, 24, 0) + Rows(true, 1, rgb)},
        {"top.tga", TGAHeader(2, 0, 0, 24, 0x20) + Rows(false, 1, rgb)},
        {"32.tga", TGAHeader(2, 0, 0, 32, 8) + Rows(true, 1, rgba)},
        {"runs.tga", TGAHeader(10, 0, 0, 24, 0) + TGARuns(runOf3(rgb))},
        {"mappedruns.tga", TGAHeader(9, 30, 24, 8, 0) + map + TGARuns(runOf3(index))},
    };
}

// Lines packed in runs of at most 63, and single bytes whose two high bits are set as runs of one.
inline std::string PCXRuns(const std::string& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t n = 1;
        while (i + n < lines.size() && lines[i + n] == lines[i] && n < 63)
            n++;
        // A byte from 0xC0 up would be read as a count, so it needs one even when it stands alone:
        // C5 becomes C1 C5, while three bytes of 10 become C3 10.
        if (n > 1 || (lines[i] & 0xC0) == 0xC0)
            bytes += char(0xC0 | n);
        bytes += lines[i];
        i += n;
    }
    return bytes;
}

inline std::string PCX(int bits, int planes, int lineBytes, const std::string& lines, const std::string& tail = "") {
    // The picture's far edges are given as the last column and row, 6 and 4, not as its size.
    std::string header =
        std::string{10, 5, 1, char(bits)} + LE(0, 4) + LE(Width - 1, 2) + LE(Height - 1, 2) + LE(72, 2) + LE(72, 2);
    for (int i = 0; i < 16; i++) {
        const Color c = PaletteColor(i);
        header += std::string{char(c.R), char(c.G), char(c.B)};
    }
    header += std::string{0, char(planes)} + LE(lineBytes, 2) + LE(1, 2);
    // The header is padded to its fixed size of 128 bytes; without it the runs would start too
    // early.
    header.resize(128, '\0');
    return header + PCXRuns(lines) + tail;
}

inline std::vector<Named> PCXs() {
    std::string palette = "\x0C";
    for (int i = 0; i < 256; i++) {
        const Color c = PaletteColor(i);
        palette += std::string{char(c.R), char(c.G), char(c.B)};
    }
    std::string indexed, rgb, mono, planar;
    for (int y = 0; y < Height; y++) {
        // Lines take 8 bytes for 7 pixels, the last a filler, to match the `lineBytes` of 8 given
        // below. Halving x gives pairs of equal values, and so runs.
        for (int x = 0; x < 8; x++)
            indexed += char(x < Width ? Index(x / 2, y, 256) : 0);
        // A line holds the reds of the whole row, then its greens, then its blues.
        for (int plane = 0; plane < 3; plane++)
            for (int x = 0; x < 8; x++) {
                const Color c = TrueColor(x < Width ? x : 0, y);
                rgb += char(x >= Width ? 0 : plane == 0 ? c.R : plane == 1 ? c.G : c.B);
            }
        std::string bits(2, '\0');
        for (int x = 0; x < Width; x++)
            bits[x / 8] |= char((Index(x, y, 2)) << (7 - x % 8));
        mono += bits;
        // Plane 0 takes the lowest bit of each index: the value 5 sets its pixel's bit in planes 0
        // and 2.
        for (int plane = 0; plane < 4; plane++) {
            std::string line(2, '\0');
            for (int x = 0; x < Width; x++)
                line[x / 8] |= char((Index(x, y, 16) >> plane & 1) << (7 - x % 8));
            planar += line;
        }
    }
    // Tests damage entries 0 and 1 by index, and compare the other three with BMP files of the
    // same pixels.
    return {
        {"8.pcx", PCX(8, 1, 8, indexed, palette)},
        {"24.pcx", PCX(8, 3, 8, rgb)},
        {"1.pcx", PCX(1, 1, 2, mono)},
        {"planes.pcx", PCX(1, 4, 2, planar)},
    };
}

// `kind` is the digit of the text formats P1, P2 and P3. The flag chooses a newline or two spaces
// after a pixel of kind 3, so that blanks of several sorts occur.
inline std::string Numbers(int kind, int most, bool withComments) {
    std::string text;
    for (int y = 0; y < Height; y++)
        for (int x = 0; x < Width; x++) {
            const Color c = TrueColor(x, y);
            // Digits of a bitmap need no blanks between them, so they come in uneven groups: the
            // first row reads "0 101 010 ".
            if (kind == 1)
                text += std::to_string(Index(x, y, 2)) + (x % 3 ? "" : " ");
            else if (kind == 2)
                text += std::to_string(c.G * most / 255) + ' ';
            else
                text += std::to_string(c.R * most / 255) + ' ' + std::to_string(c.G * most / 255) + '\t' +
                        std::to_string(c.B * most / 255) + (withComments ? "\n" : "  ");
        }
    return text;
}

inline std::vector<Named> PNMs() {
    const auto raw = [](int most, bool rgb) {
        return Rows(false, 1, [=](int x, int y) {
            const Color c = TrueColor(x, y);
            std::string out;
            // Values are scaled to the maximum that the header names: a green of 137 becomes 107
            // for a maximum of 200.
            for (const int v : rgb ? std::vector<int>{c.R, c.G, c.B} : std::vector<int>{c.G}) {
                const int value = v * most / 255;
                out += most > 255 ? std::string{char(value >> 8), char(value)} : std::string(1, char(value));
            }
            return out;
        });
    };
    // 5.pgm and comment.pgm must hold the same pixels, as a test uses the first as the reference
    // for the second.
    return {
        {"1.pbm", "P1\n# a comment\n7 5\n" + Numbers(1, 1, false)},
        {"2.pgm", "P2 7 5 100\n" + Numbers(2, 100, false)},
        {"3.ppm", "P3\n7\t5\n255\n" + Numbers(3, 255, true)},
        {"4.pbm", "P4 7 5\n" + PackedRows(1, 2, false, 1)},
        {"5.pgm", "P5\n7 5 # a comment\n200\n" + raw(200, false)},
        {"6.ppm", "P6 7 5 255 " + raw(255, true)},
        {"blanks.pgm", "P5\v7\f5\r200\n" + raw(200, false)},
        {"comment.pgm", "P5\n7 5#a comment straight after a number\n200\n" + raw(200, false)},
    };
}

inline std::vector<Named> XPMs() {
    const std::string rows[] = {"aa..bbccaa..bb", "..bbccaa..bbcc", "bbccaa..bbccaa", "ccaa..bbccaa..",
                                "aabb..ccaabb.."};
    // Two characters stand for one pixel, so each row has 14. The colours come in different forms:
    // six digits, three digits, none at all, and a colour behind a symbolic name or a grey value
    // that must be passed over.
    std::string two = "/* XPM */\nstatic char *two[] = {\n/* width height colours characters */\n\"7 5 4 2\",\n"
                      "\"aa c #FF8000\",\n\".. c None\",\n\"bb s thing c #12a\",\n\"cc g #777777 c #00FF7F\",\n";
    for (const std::string& row : rows)
        two += "\"" + row + "\",\n";
    return {{"two.xpm", two + "};\n"},
            {"named.xpm", "/* XPM */\nstatic char *n[] = {\"3 1 3 1\", \"r c red\", \"w c White\", \"k c black\","
                          " \"rwk\"};\n"}};
}

// An icon of 8 bits whose mask hides each pixel whose index is odd, or one of 32 bits with alpha of its own.
inline std::string Icon(int bits) {
    std::string palette;
    for (int i = 0; bits == 8 && i < 256; i++)
        palette += BGR(PaletteColor(i)) + '\0';
    const std::string pixels = bits == 8
                                   ? Rows(true, 4, [](int x, int y) { return std::string(1, char(Index(x, y, 5))); })
                                   : Rows(true, 4, [](int x, int y) { return BGRA(TrueColor(x, y)); });
    // One bit for each pixel, rows from the bottom up and padded to 4 bytes. A set bit hides its
    // pixel: index 1 is odd, so it is hidden. For 32 bits the mask stays zero and hides nothing.
    std::string mask;
    for (int y = Height - 1; y >= 0; y--) {
        std::string row(4, '\0');
        for (int x = 0; x < Width; x++)
            row[x / 8] |= char((bits == 8 && Index(x, y, 5) % 2) << (7 - x % 8));
        mask += row;
    }
    // The height counts the pixels and the mask together, so it is 10 for a picture of 5 rows.
    const std::string bitmap = LE(40, 4) + LE(Width, 4) + LE(2 * Height, 4) + LE(1, 2) + LE(bits, 2) + LE(0, 4) +
                               LE(0, 4) + LE(0, 8) + LE(0, 8) + palette + pixels + mask;
    // The directory has 6 bytes and its one entry 16, so the bitmap starts at 22. That offset is
    // stored at byte 18, where a test overwrites it.
    return LE(0, 2) + LE(1, 2) + LE(1, 2) + char(Width) + char(Height) + char(0) + char(0) + LE(1, 2) + LE(bits, 2) +
           LE(bitmap.size(), 4) + LE(22, 4) + bitmap;
}

inline std::vector<Named> Icons() {
    return {{"8.ico", Icon(8)}, {"32.ico", Icon(32)}};
}

// Builds the same list at each call, which lets a test write the files in one pass and load them
// in another. Names must differ across the formats, or one file would replace another.
inline std::vector<Named> All() {
    std::vector<Named> all;
    for (auto&& kind : {BMPs(), TGAs(), PCXs(), PNMs(), XPMs(), Icons()})
        all.insert(all.end(), kind.begin(), kind.end());
    return all;
}

inline std::string BE(std::uint32_t number, int size) {
    const std::string bytes = LE(number, size);
    return {bytes.rbegin(), bytes.rend()};
}

// A JPEG file with a frame of 16,383 x 43,690 pixels right behind a marker that has no length, which a reader that
// took the next two bytes for its length would skip; then the tables and pixels of `small`, without its own frame.
inline std::string HiddenFrameJPEG(const std::string& small) {
    // Walks the segments behind the two bytes of the start marker. A segment's length counts
    // itself but not its marker, hence the extra 2. `small` must have a baseline frame (FF C0)
    // with only segments that carry a length before it.
    std::size_t frameAt = 2;
    while (small.compare(frameAt, 2, "\xFF\xC0") != 0)
        frameAt += 2 + (std::uint8_t(small[frameAt + 2]) << 8 | std::uint8_t(small[frameAt + 3]));
    const std::size_t frameSize = 2 + (std::uint8_t(small[frameAt + 2]) << 8 | std::uint8_t(small[frameAt + 3]));
    // The new frame's length of 17 stands for three components, so `small` must have three as
    // well. Its own frame is left out, but the component data behind the first 9 bytes (marker,
    // length, precision, height and width) is used again.
    return "\xFF\xD8\xFF\x01\xFF\xC0" + BE(17, 2) + '\x08' + BE(43690, 2) + BE(16383, 2) +
           small.substr(frameAt + 9, frameSize - 9) + small.substr(2, frameAt - 2) + small.substr(frameAt + frameSize);
}

inline std::string IFFChunk(std::string_view id, const std::string& data) {
    // The stored size leaves out the zero that fills odd data up to an even length: 3 bytes are
    // announced as 3 but take 4.
    return std::string(id) + BE(data.size(), 4) + data + std::string(data.size() % 2, '\0');
}

// An ILBM picture of 16 x 16 pixels in 24 planes, which has no palette, with a map of 256 colours all the same.
inline std::string DeepILBM() {
    const std::string header =
        BE(16, 2) + BE(16, 2) + LE(0, 4) + '\x18' + std::string(3, '\0') + LE(0, 2) + "\x0A\x0B" + LE(0, 4);
    // The body is as large as the header implies: 16 rows of 24 planes with 2 bytes each make 768
    // bytes.
    const std::string chunks = "ILBM" + IFFChunk("BMHD", header) + IFFChunk("CMAP", std::string(3 * 256, '\x7F')) +
                               IFFChunk("BODY", std::string(16 * 16 * 3, '\x55'));
    return "FORM" + BE(chunks.size(), 4) + chunks;
}

} // namespace skyvale::pictures
