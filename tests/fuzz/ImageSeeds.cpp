// The picture in each image format that the program reads or refuses, in several of the layouts of each.
#include "tests/framework/PictureFiles.h"
#include "tests/fuzz/AssetSeeds.h"

#include <functional>
#include <zlib.h>

namespace skyvale {

namespace {

// The writers below take the size from here for their headers as well as their loops, so the two
// cannot drift apart. A larger picture has limits all the same: SeedAlpha wraps round beyond 18
// columns, and the XCF writer puts out a single tile, which in that format is at most 64 by 64.
constexpr int W = SeedWidth, H = SeedHeight;

using Row = std::function<std::string(int y)>;

// The end is left out and must be hit exactly, because the loop tests for inequality. That lets
// one loop run both ways, but a step that jumps over the end would never stop.
std::string Rows(int from, int to, int step, const Row& row) {
    std::string bytes;
    for (int y = from; y != to; y += step)
        bytes += row(y);
    return bytes;
}

std::string TopDown(const Row& row) {
    return Rows(0, H, 1, row);
}

// BMP files and icons store the last row first. Going down to -1, which is left out, makes row 0
// the last one written.
std::string BottomUp(const Row& row) {
    return Rows(H - 1, -1, -1, row);
}

// Rounds the length up to the next multiple and fills with zero bytes: 39 bytes with a multiple of
// 4 become (39 + 3) / 4 * 4 = 40. A row that fits already stays as it is.
std::string Padded(std::string row, std::size_t multiple) {
    row.resize((row.size() + multiple - 1) / multiple * multiple, '\0');
    return row;
}

// The pixels of a row, each as `pixel` writes it.
std::string Pixels(int y, const std::function<std::string(SeedPixel)>& pixel) {
    std::string row;
    for (int x = 0; x < W; x++) {
        SeedPixel color = SeedColor(SeedIndex(x, y));
        // The alpha depends on the column alone and replaces the 255 of the colour table. Writers
        // without alpha, such as RGB, simply leave it out.
        color.A = SeedAlpha(x);
        row += pixel(color);
    }
    return row;
}

// Packs the indexes with the first pixel in the highest bits of each byte. With 2 bits, the
// indexes 0, 0, 1, 1 give 00000101, or 5. The width in bits must divide 8, since no pixel is split
// between two bytes.
std::string Indexes(int y, int bits) {
    std::string row;
    int used = 0;
    for (int x = 0; x < W; x++) {
        // A new byte is begun before the first pixel and whenever the last byte is full, so back()
        // on the next line has a byte to work on.
        if (used % 8 == 0)
            row += '\0';
        row.back() = static_cast<char>(row.back() | SeedIndex(x, y) << (8 - bits - used % 8));
        used += bits;
    }
    return row;
}

// The four colours repeat until the table is full, so a format that demands 16 or 256 entries gets
// them although the pixels use no index above 3.
std::string Palette(const std::function<std::string(SeedPixel)>& entry, int count) {
    std::string palette;
    for (int i = 0; i < count; i++)
        palette += entry(SeedColor(i % 4));
    return palette;
}

std::string RGB(SeedPixel p) {
    return {static_cast<char>(p.R), static_cast<char>(p.G), static_cast<char>(p.B)};
}
std::string BGR(SeedPixel p) {
    return {static_cast<char>(p.B), static_cast<char>(p.G), static_cast<char>(p.R)};
}
std::string BGRA(SeedPixel p) {
    return BGR(p) + static_cast<char>(p.A);
}
std::string RGBA(SeedPixel p) {
    return RGB(p) + static_cast<char>(p.A);
}
// BMP palettes have a fourth, reserved byte in each entry. Adding the character '\0' appends a
// real byte; an empty string literal would add nothing.
std::string BGR0(SeedPixel p) {
    return BGR(p) + '\0';
}

// Runs of one byte and single bytes, the way PCX files pack them.
std::string PackPCX(const std::string& bytes) {
    std::string packed;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 1;
        // A count has six bits beside its two marker bits, so 63 is the longest run.
        while (i + run < bytes.size() && run < 63 && bytes[i + run] == bytes[i])
            run++;
        // A byte whose two top bits are set would be read as a count, so it gets a count even when
        // it stands alone: a single 0xFF becomes C1 FF, five of them C5 FF, while a single 07
        // stays 07.
        if (run > 1 || (bytes[i] & 0xC0) == 0xC0)
            packed += static_cast<char>(0xC0 | run);
        packed += bytes[i];
        i += run;
    }
    return packed;
}

// PackBits, as TIFF and IFF files have it: a count n below 128 is followed by n + 1 bytes, 257 - n repeats one byte.
std::string PackBits(const std::string& bytes) {
    std::string packed;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 1;
        // A run stops at 128, for which the count is 257 - 128 = 129. One more would give 128,
        // which PackBits decoders skip as no operation.
        while (i + run < bytes.size() && run < 128 && bytes[i + run] == bytes[i])
            run++;
        if (run > 1) {
            packed += static_cast<char>(257 - run);
            packed += bytes[i];
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // The literal ends just before a byte that equals its successor, so that the next round
        // can take the pair as a run. The bytes A B C C C become 01 A B, then FE C. Starting at 1
        // is right because the run search has just shown that the first byte does not repeat. The
        // last byte has no successor and is taken as it is.
        while (i + literal < bytes.size() && literal < 128 &&
               (i + literal + 1 >= bytes.size() || bytes[i + literal] != bytes[i + literal + 1]))
            literal++;
        packed += static_cast<char>(literal - 1);
        packed += bytes.substr(i, literal);
        i += literal;
    }
    return packed;
}

std::string Compressed(const std::string& bytes) {
    // The size goes in as the room there is and comes out as the bytes written, so the buffer
    // starts at the worst case and is cut down afterwards. Without the cut, the zeros behind the
    // stream would end up in the file.
    uLongf size = compressBound(bytes.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             bytes.size());
    packed.resize(size);
    return packed;
}

// ---- BMP, ICO and CUR

std::string BitmapInfo(int height, int bits, std::uint32_t compression, std::uint32_t imageSize, int colors) {
    // The fields add up to the 40 bytes that the first one announces. A negative height turns into
    // its two's complement in Little, which is how a BMP says that its top row comes first.
    return Little(40, 4) + Little(W, 4) + Little(height, 4) + Little(1, 2) + Little(bits, 2) + Little(compression, 4) +
           Little(imageSize, 4) + Little(2835, 4) + Little(2835, 4) + Little(colors, 4) + Little(0, 4);
}

// The caller's pixels must already be in the order that topDown tells, padded to four bytes a row
// and packed if the compression says so; this only builds the headers and the palette round them.
std::string BMP(int bits, std::uint32_t compression, const std::string& pixels, const std::string& extra = "",
                bool topDown = false) {
    const int colors = bits <= 8 ? 1 << bits : 0;
    const std::string palette = colors ? Palette(BGR0, colors) : "";
    // The colour masks count as part of what lies before the palette, so the offset below takes
    // them in: 14 + 40 = 54 for 24 bits, 14 + 40 + 12 = 66 with three masks, and 14 + 40 + 1024 =
    // 1078 for 8 bits.
    const std::string info = BitmapInfo(topDown ? -H : H, bits, compression, pixels.size(), colors) + extra;
    const std::uint32_t offset = 14 + info.size() + palette.size();
    return "BM" + Little(offset + pixels.size(), 4) + Little(0, 4) + Little(offset, 4) + info + palette + pixels;
}

// Runs of one index, in the RLE8 or RLE4 form: a count and the index (or two for RLE4), then the end of a row.
std::string RunLength(int bits) {
    return BottomUp([&](int y) {
               std::string row;
               for (int x = 0; x < W;) {
                   int run = 1;
                   while (x + run < W && SeedIndex(x + run, y) == SeedIndex(x, y))
                       run++;
                   const int index = SeedIndex(x, y);
                   row += static_cast<char>(run);
                   // An RLE4 run alternates between the two halves of this byte, so the same index
                   // goes into both: index 3 becomes 0x33. The count is still one of pixels, not
                   // of bytes. In a row 13 wide, the top half of the picture gives 07 00 06 11 00
                   // 00 in this form.
                   row += static_cast<char>(bits == 8 ? index : index | index << 4);
                   x += run;
               }
               // The length has to be given, since a string made from the bare literal would stop
               // at its first zero and be empty. The last row has this mark too, and the end of
               // the bitmap follows it.
               return row + std::string("\0\0", 2);
           }) +
           std::string("\0\1", 2);
}

void BMPs(SeedFiles& seeds) {
    seeds["bmp-24-bits"] = BMP(24, 0, BottomUp([](int y) { return Padded(Pixels(y, BGR), 4); }));
    seeds["bmp-24-bits-top-down"] = BMP(24, 0, TopDown([](int y) { return Padded(Pixels(y, BGR), 4); }), "", true);
    // The masks are for the pixel read as a number with its low byte first, so the bytes B, G, R,
    // A put red at 00FF0000. They stand in the order red, green, blue.
    const std::string masks = Little(0x00FF0000, 4) + Little(0x0000FF00, 4) + Little(0x000000FF, 4);
    seeds["bmp-32-bit-fields"] = BMP(32, 3, BottomUp([](int y) { return Pixels(y, BGRA); }), masks);
    seeds["bmp-16-bit-fields"] =
        BMP(16, 3, BottomUp([](int y) {
                // Five bits of red, six of green and five of blue: red is 31 << 11 = F800, and
                // white is FFFF. Two bytes a pixel can leave a row short of a multiple of four,
                // hence the padding, which rows of 32 bits do not need.
                return Padded(
                    Pixels(y, [](SeedPixel p) { return Little((p.R >> 3) << 11 | (p.G >> 2) << 5 | p.B >> 3, 2); }), 4);
            }),
            Little(0xF800, 4) + Little(0x07E0, 4) + Little(0x001F, 4));
    for (const int bits : {1, 4, 8})
        seeds["bmp-" + std::to_string(bits) + "-bits"] =
            BMP(bits, 0, BottomUp([&](int y) { return Padded(Indexes(y, bits), 4); }));
    seeds["bmp-rle8"] = BMP(8, 1, RunLength(8));
    seeds["bmp-rle4"] = BMP(4, 2, RunLength(4));
}

// An icon's picture is a bitmap of twice its height, the colours above a mask of one bit for each pixel.
std::string Icon(int type, int bits) {
    const int colors = bits <= 8 ? 1 << bits : 0;
    const std::string pixels = bits == 32 ? BottomUp([](int y) { return Pixels(y, BGRA); })
                                          : BottomUp([&](int y) { return Padded(Indexes(y, bits), 4); });
    // A zero bit in the mask lets the picture show, so the mask hides nothing. Its rows are padded
    // to four bytes on their own, whatever the depth of the colours.
    const std::string mask = BottomUp([](int) { return Padded(std::string((W + 7) / 8, '\0'), 4); });
    const std::string image = BitmapInfo(2 * H, bits, 0, pixels.size() + mask.size(), colors) +
                              (colors ? Palette(BGR0, colors) : "") + pixels + mask;
    const bool cursor = type == 2;
    // The two fields in the middle mean different things: planes and depth for an icon, the hot
    // spot, here 3 and 4, for a cursor. With 8 bits the 256 colours wrap to 0 in their byte, which
    // is how the format writes that number. The picture starts at 22, after 6 bytes of header and
    // 16 of this entry.
    const std::string entry = std::string{static_cast<char>(W), static_cast<char>(H), static_cast<char>(colors), 0} +
                              Little(cursor ? 3 : 1, 2) + Little(cursor ? 4 : bits, 2) + Little(image.size(), 4) +
                              Little(22, 4);
    return Little(0, 2) + Little(type, 2) + Little(1, 2) + entry + image;
}

// ---- GIF

// LZW codes of `size` bits each, packed from the low bit up.
class CodeWriter {
public:
    // Fewer than 8 bits are left over from earlier calls, so a code of a few bits fits above them
    // with room to spare. The codes 4, 0, 0 of 3 bits make 9 bits: the byte 04 goes out and one
    // bit waits.
    void Put(int code, int size) {
        bits_ |= static_cast<std::uint32_t>(code) << used_;
        for (used_ += size; used_ >= 8; used_ -= 8, bits_ >>= 8)
            bytes_ += static_cast<char>(bits_ & 0xFF);
    }
    // Fills up the last byte with zero bits. To be called once, after the last Put, because the
    // bits left over stay counted and a second call would append them again.
    std::string Bytes() {
        if (used_ > 0)
            bytes_ += static_cast<char>(bits_ & 0xFF);
        return bytes_;
    }

private:
    std::string bytes_;
    std::uint32_t bits_ = 0;
    int used_ = 0;
};

// The indexes with a clear code before every pair, so that the codes keep their first size.
std::string GIFData(const std::string& indexes) {
    // Four colours need 2 bits; the codes 4 and 5 are then taken for clearing and ending, so codes
    // start out at 3 bits.
    constexpr int MinimumSize = 2, Clear = 1 << MinimumSize, End = Clear + 1, Size = MinimumSize + 1;
    CodeWriter codes;
    for (std::size_t i = 0; i < indexes.size(); i++) {
        // After a clear, a decoder adds its first table entry, code 6, with the second index. A
        // third index would add code 7, fill the range of 3 bits and make the decoder go over to
        // 4. Clearing after two indexes stops it short of that, and no table is needed here.
        if (i % 2 == 0)
            codes.Put(Clear, Size);
        codes.Put(indexes[i], Size);
    }
    codes.Put(End, Size);
    const std::string data = codes.Bytes();
    std::string blocks(1, static_cast<char>(MinimumSize));
    // The length of a block is a single byte, so the data is cut at 255. The zero appended at the
    // end is an empty block, which tells a decoder that no more follow.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        blocks += static_cast<char>(block.size()) + block;
    }
    return blocks + '\0';
}

std::string GIF(bool interlaced, bool transparent) {
    std::string indexes;
    const auto addRow = [&](int y) {
        for (int x = 0; x < W; x++)
            indexes += static_cast<char>(SeedIndex(x, y));
    };
    // The four passes write rows 0, 8, ..., then 4, 12, ..., then 2, 6, ..., then the odd ones.
    // With 7 rows the order is 0, 4, 2, 6, 1, 3, 5. The bit 0x40 in the image header has to agree
    // with this choice.
    if (interlaced)
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = first; y < H; y += step)
                addRow(y);
    else
        for (int y = 0; y < H; y++)
            addRow(y);
    // F1 announces a global colour table, and its low three bits, 1, give the size as 2 << 1 = 4
    // entries, which must match the palette that follows.
    const std::string screen = Little(W, 2) + Little(H, 2) + "\xF1" + std::string("\0\0", 2) + Palette(RGB, 4);
    // The transparent form is a graphic control block that makes index 3, the bottom right
    // quarter, transparent. The other is a comment block, which a decoder has to step over. Both
    // hold zero bytes, so their lengths are spelled out.
    const std::string control =
        transparent ? std::string("!\xF9\x04\x01\x00\x00\x03\x00", 8) : std::string("!\xFE\x05hello\0", 9);
    const std::string image =
        "," + Little(0, 2) + Little(0, 2) + Little(W, 2) + Little(H, 2) + static_cast<char>(interlaced ? 0x40 : 0);
    return std::string(transparent ? "GIF89a" : "GIF87a") + screen + control + image + GIFData(indexes) + ";";
}

// ---- PNG

std::string Chunk(const std::string& type, const std::string& body) {
    const std::string named = type + body;
    // The checksum covers the type and the body, but not the length in front of them.
    return Big(body.size(), 4) + named + Big(crc32(0, reinterpret_cast<const Bytef*>(named.data()), named.size()), 4);
}

// Each row is filtered in turn with none, Sub and Up.
std::string Filtered(const std::vector<std::string>& rows, int bytesPerPixel) {
    std::string filtered;
    for (std::size_t y = 0; y < rows.size(); y++) {
        const int filter = y % 3;
        filtered += static_cast<char>(filter);
        for (std::size_t i = 0; i < rows[y].size(); i++) {
            // Left means the same byte of the pixel before, so the first pixel of a row has none
            // and counts 0. With one byte a pixel, 10 and 12 become 10 and 2 under Sub.
            const int left = i >= static_cast<std::size_t>(bytesPerPixel) ? rows[y][i - bytesPerPixel] : 0;
            const int up = y > 0 ? rows[y - 1][i] : 0;
            // The differences are taken from the rows as they were, not as filtered, because a
            // decoder has already restored those bytes when it needs them. The cast keeps the low
            // 8 bits, so a difference below zero wraps as PNG expects.
            filtered += static_cast<char>(rows[y][i] - (filter == 1 ? left : filter == 2 ? up : 0));
        }
    }
    return filtered;
}

// Chunks in "before" go between the header and the pixels, where a palette has to be. For depths
// below 8, bytesPerPixel is 1, since the filters work on whole bytes.
std::string PNG(int depth, int colorType, const Row& row, int bytesPerPixel, const std::string& before = "",
                bool interlaced = false) {
    std::string data;
    if (!interlaced) {
        std::vector<std::string> rows;
        for (int y = 0; y < H; y++)
            rows.push_back(row(y));
        data = Filtered(rows, bytesPerPixel);
    } else { // Adam7: each pass takes every so many pixels of every so many rows. Here each pixel is whole bytes.
        // The four numbers are the first column, the first row, the step between columns and the
        // step between rows.
        constexpr int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& [x0, y0, dx, dy] : Passes) {
            std::vector<std::string> rows;
            for (int y = y0; y < H; y += dy) {
                const std::string whole = row(y);
                std::string part;
                for (int x = x0; x < W; x += dx)
                    part += whole.substr(x * bytesPerPixel, bytesPerPixel);
                // A pass that starts beyond the right edge has no pixels, as the second would in a
                // picture of 4 columns or fewer. It must not leave a filter byte behind either, so
                // its rows are dropped.
                if (!part.empty())
                    rows.push_back(part);
            }
            // Each pass is filtered as a picture of its own: the row above is the one before it in
            // the same pass, and the choice of filters starts afresh with none.
            data += Filtered(rows, bytesPerPixel);
        }
    }
    const std::string header = Big(W, 4) + Big(H, 4) + static_cast<char>(depth) + static_cast<char>(colorType) +
                               std::string("\0\0", 2) + static_cast<char>(interlaced);
    return "\x89PNG\r\n\x1A\n" + Chunk("IHDR", header) + before + Chunk("IDAT", Compressed(data)) + Chunk("IEND", "");
}

void PNGs(SeedFiles& seeds) {
    const std::string notes = Chunk("gAMA", Big(45455, 4)) + Chunk("pHYs", Big(2835, 4) + Big(2835, 4) + '\1') +
                              Chunk("tIME", Big(2026, 2) + std::string("\x0C\x1E\x0C\x00\x00", 5)) +
                              Chunk("tEXt", std::string("Title\0Quarters", 14));
    seeds["png-rgba"] = PNG(
        8, 6, [](int y) { return Pixels(y, RGBA); }, 4, notes);
    seeds["png-rgb-interlaced"] = PNG(
        8, 2, [](int y) { return Pixels(y, RGB); }, 3, "", true);
    // One alpha byte for each palette entry: the first three colours are opaque and white is half
    // transparent. The palette has to come first, as the alphas refer to its entries.
    const std::string palette = Chunk("PLTE", Palette(RGB, 4)) + Chunk("tRNS", "\xFF\xFF\xFF\x80");
    seeds["png-palette-transparent"] = PNG(
        8, 3, [](int y) { return Indexes(y, 8); }, 1, palette);
    seeds["png-palette-2-bits"] = PNG(
        2, 3, [](int y) { return Indexes(y, 2); }, 1, Chunk("PLTE", Palette(RGB, 4)));
    // Times 257 repeats the byte in both halves, so 255 becomes 65535 and 0 stays 0. Green serves
    // as the gray, and two samples of two bytes make 4 bytes a pixel.
    seeds["png-gray-alpha-16-bits"] = PNG(
        16, 4, [](int y) { return Pixels(y, [](SeedPixel p) { return Big(p.G * 257, 2) + Big(p.A * 257, 2); }); }, 4);
}

// ---- TIFF

// A TIFF file of one strip, low byte first or high byte first, with the pixels that `pixel` writes.
std::string TIFF(bool big, int compression, bool alpha) {
    const auto number = [&](std::uint32_t value, int size) { return big ? Big(value, size) : Little(value, size); };
    std::string strip = TopDown([&](int y) { return Pixels(y, alpha ? RGBA : RGB); });
    // Deflate takes the strip as a whole, but PackBits has to pack row by row, since TIFF allows
    // no run to cross from one row into the next.
    if (compression == 8)
        strip = Compressed(strip);
    else if (compression == 32773)
        strip = TopDown([&](int y) { return PackBits(Pixels(y, alpha ? RGBA : RGB)); });
    const int samples = alpha ? 4 : 3;

    struct Entry {
        int Tag, Type;
        std::uint32_t Count, Value;
    };
    constexpr int Short = 3, Long = 4;
    // The header takes 8 bytes and the bit depths two for each sample, so the strip starts at 14
    // for RGB and at 16 with alpha. The file is put together in this order below, and the offsets
    // are right for no other.
    const std::uint32_t bitsAt = 8, stripAt = bitsAt + 2 * samples;
    // The tags must stay in rising order, which is why 338 can simply be appended. Three or four
    // depths of two bytes do not fit into the four bytes of an entry, so tag 258 holds their
    // offset instead.
    std::vector<Entry> entries = {{256, Long, 1, W},
                                  {257, Long, 1, H},
                                  {258, Short, static_cast<std::uint32_t>(samples), bitsAt},
                                  {259, Short, 1, static_cast<std::uint32_t>(compression)},
                                  {262, Short, 1, 2},
                                  {273, Long, 1, stripAt},
                                  {277, Short, 1, static_cast<std::uint32_t>(samples)},
                                  {278, Long, 1, H},
                                  {279, Long, 1, static_cast<std::uint32_t>(strip.size())},
                                  {284, Short, 1, 1}};
    if (alpha)
        entries.push_back({338, Short, 1, 2});
    std::string bits;
    for (int i = 0; i < samples; i++)
        bits += number(8, 2);
    // A directory has to start at an even offset, so a strip of odd length is followed by one zero
    // byte, which the resize below adds.
    const std::uint32_t directoryAt = stripAt + strip.size() + strip.size() % 2;
    std::string file = std::string(big ? "MM" : "II") + number(42, 2) + number(directoryAt, 4) + bits + strip;
    file.resize(directoryAt, '\0');
    file += number(entries.size(), 2);
    for (const Entry& entry : entries) {
        file += number(entry.Tag, 2) + number(entry.Type, 2) + number(entry.Count, 4);
        // A short value lies in the first two of the four bytes.
        file +=
            entry.Type == Short && entry.Count == 1 ? number(entry.Value, 2) + number(0, 2) : number(entry.Value, 4);
    }
    return file + number(0, 4);
}

// ---- PCX, TGA, PNM, XPM, XV

std::string PCX(int planes) {
    // A line of a plane has an even number of bytes: 13 pixels take 14. The header has to state
    // this length, while its corners give the true width.
    const int bytesPerLine = W + W % 2, width = W;
    // The fields and the 58 zeros at the end make up the 128 bytes of a PCX header. Its corners
    // are inclusive, hence the minus 1.
    const std::string header = std::string("\x0A\x05\x01\x08", 4) + Little(0, 2) + Little(0, 2) + Little(width - 1, 2) +
                               Little(H - 1, 2) + Little(72, 2) + Little(72, 2) + Palette(RGB, 16) + '\0' +
                               static_cast<char>(planes) + Little(bytesPerLine, 2) + Little(1, 2) +
                               std::string(58, '\0');
    const std::string rows = TopDown([&](int y) {
        std::string row;
        if (planes == 1)
            row = Padded(Indexes(y, 8), 2);
        else
            for (const auto channel : {&SeedPixel::R, &SeedPixel::G, &SeedPixel::B})
                row += Padded(Pixels(y, [&](SeedPixel p) { return std::string(1, static_cast<char>(p.*channel)); }), 2);
        // The planes of a row are packed together, so a run may go on from one plane into the
        // next, but none goes beyond the row.
        return PackPCX(row);
    });
    // The 256 colours follow the pixels after a marker byte 0C, so a decoder finds them 769 bytes
    // before the end. Nothing may be appended after them.
    return header + rows + (planes == 1 ? "\x0C" + Palette(RGB, 256) : "");
}

std::string TGA(int type, int bits) {
    const bool mapped = type == 1 || type == 9;
    // The last byte, 0x20, says that the top row comes first, which the loop below relies on; 0x28
    // adds that 8 bits of each pixel are alpha.
    const std::string header = std::string{0, static_cast<char>(mapped), static_cast<char>(type)} + Little(0, 2) +
                               Little(mapped ? 4 : 0, 2) + static_cast<char>(mapped ? 24 : 0) + Little(0, 2) +
                               Little(0, 2) + Little(W, 2) + Little(H, 2) + static_cast<char>(bits) +
                               static_cast<char>(bits == 32 ? 0x28 : 0x20);
    const auto pixel = [&](int x, int y) {
        if (mapped)
            return std::string(1, static_cast<char>(SeedIndex(x, y)));
        SeedPixel color = SeedColor(SeedIndex(x, y));
        color.A = SeedAlpha(x);
        return bits == 32 ? BGRA(color) : BGR(color);
    };
    std::string pixels;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W;) {
            if (type < 9) {
                pixels += pixel(x++, y);
                continue;
            }
            int run = 1; // A packet of one pixel repeated, as the alpha allows, or of one raw pixel.
            while (x + run < W && run < 128 && pixel(x + run, y) == pixel(x, y))
                run++;
            // A repeated packet holds the count minus 1 under the top bit: 7 equal pixels give 86
            // and the pixel. With 32 bits the alpha differs from column to column, so that file
            // has raw packets of one pixel, and it is the colour-mapped one that has real runs.
            pixels += static_cast<char>(run > 1 ? 0x80 | (run - 1) : 0) + pixel(x, y);
            x += run;
        }
    return header + (mapped ? Palette(BGR, 4) : "") + pixels;
}

std::string PNM(int kind) {
    // Kinds 1 to 3 are text and 4 to 6 raw, each in the order bitmap, gray, colour. So 5 % 3 = 2
    // is raw gray and 6 % 3 = 0 raw colour.
    const bool text = kind <= 3, bitmap = kind % 3 == 1, gray = kind % 3 == 2;
    std::string file = "P" + std::to_string(kind) + "\n# quarters\n" + std::to_string(W) + " " + std::to_string(H) +
                       "\n" + (bitmap ? "" : "255\n");
    for (int y = 0; y < H; y++) {
        // Raw bits are packed from the high end, and each row starts a new byte. The other five
        // kinds write pixel by pixel and share the loop further down.
        if (bitmap && !text) {
            std::string row;
            for (int x = 0; x < W; x++) { // 1 is black.
                if (x % 8 == 0)
                    row += '\0';
                row.back() = static_cast<char>(row.back() | (SeedIndex(x, y) == 3 ? 0 : 0x80 >> x % 8));
            }
            file += row;
            continue;
        }
        for (int x = 0; x < W; x++) {
            const SeedPixel p = SeedColor(SeedIndex(x, y));
            if (bitmap)
                file += SeedIndex(x, y) == 3 ? "0 " : "1 ";
            else if (gray && text)
                file += std::to_string(p.G) + " ";
            else if (gray)
                file += static_cast<char>(p.G);
            else if (text)
                file += std::to_string(p.R) + " " + std::to_string(p.G) + " " + std::to_string(p.B) + "  ";
            else
                file += RGB(p);
        }
        if (text)
            file += "\n";
    }
    return file;
}

std::string XPM(int keyLength) {
    constexpr const char* Colors[] = {"#FF0000", "#00FF00", "#0000FF", "None"};
    // A key is one letter repeated, so with two characters index 0 becomes "rr". The table of
    // colours and the rows both go through here and so agree.
    const auto key = [&](int index) { return std::string(keyLength, static_cast<char>("rgbw"[index])); };
    std::string file = "/* XPM */\nstatic char *quarters[] = {\n\"" + std::to_string(W) + " " + std::to_string(H) +
                       " 4 " + std::to_string(keyLength) + "\",\n";
    for (int i = 0; i < 4; i++)
        file += "\"" + key(i) + " c " + Colors[i] + "\",\n";
    for (int y = 0; y < H; y++) {
        file += "\"";
        for (int x = 0; x < W; x++)
            file += key(SeedIndex(x, y));
        file += y + 1 < H ? "\",\n" : "\"\n";
    }
    return file + "};\n";
}

// An XV thumbnail: a header of text, then a byte for each pixel with three bits of red and green and two of blue.
std::string XV() {
    return "P7 332\n#XVVERSION:Version 2.28  Rev: 9/26/92\n#IMGINFO:13x7 RGB\n#END_OF_COMMENTS\n" + std::to_string(W) +
           " " + std::to_string(H) + " 255\n" + TopDown([](int y) {
               // Red stays in the top three bits, green moves down below it and blue keeps its two
               // highest: red gives E0, green 1C, blue 03 and white FF.
               return Pixels(y, [](SeedPixel p) {
                   return std::string(1, static_cast<char>((p.R & 0xE0) | (p.G & 0xE0) >> 3 | p.B >> 6));
               });
           });
}

// ---- IFF: ILBM with planes of bits, PBM with a byte for each pixel

std::string IFFChunk(const std::string& type, const std::string& body) {
    // The size leaves out the byte that pads an odd body, yet the byte is there, so a chunk that
    // contains this one counts it.
    return type + Big(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string LBM(int planes, bool packed, bool chunky) {
    const std::string header = Big(W, 2) + Big(H, 2) + Big(0, 2) + Big(0, 2) + static_cast<char>(planes) + '\0' +
                               static_cast<char>(packed) + '\0' + Big(0, 2) + "\x0A\x0B" + Big(W, 2) + Big(H, 2);
    // Each row of each plane is packed on its own. A chunky row is as long as the planes of 8 bits would be.
    const auto pack = [&](const std::string& line) { return packed ? PackBits(line) : line; };
    const std::string body = TopDown([&](int y) {
        if (chunky)
            return pack(Padded(Indexes(y, 8), 16));
        std::string row;
        for (int plane = 0; plane < planes; plane++) {
            // A row of one plane is rounded up to 16 bits, so 13 pixels take two bytes and 17 take
            // four.
            std::string bits(((W + 15) / 16) * 2, '\0');
            for (int x = 0; x < W; x++) {
                const SeedPixel p = SeedColor(SeedIndex(x, y));
                // With 24 planes the first eight carry red, the next eight green and the last
                // eight blue, low bit first. With fewer planes they carry the bits of the index,
                // and those above the second are empty.
                const std::uint32_t value = planes == 24 ? std::uint32_t{p.R} | p.G << 8 | p.B << 16 : SeedIndex(x, y);
                if (value >> plane & 1)
                    bits[x / 8] = static_cast<char>(bits[x / 8] | 0x80 >> x % 8);
            }
            row += pack(bits);
        }
        return row;
    });
    // True colour has no palette. Otherwise there is an entry for each value that the planes can
    // hold: 16 for 4 planes, 256 for 8.
    const std::string colors = planes == 24 ? "" : IFFChunk("CMAP", Palette(RGB, 1 << std::min(planes, 8)));
    return IFFChunk("FORM",
                    std::string(chunky ? "PBM " : "ILBM") + IFFChunk("BMHD", header) + colors + IFFChunk("BODY", body));
}

// ---- XCF: an image of one layer of one tile, its channels side by side or, packed, one after the other.

std::string XCF(bool packed) {
    const auto property = [](int type, const std::string& body) { return Big(type, 4) + Big(body.size(), 4) + body; };
    std::string tile;
    if (!packed) {
        tile = TopDown([](int y) { return Pixels(y, RGBA); });
    } else {
        for (int channel = 0; channel < 4; channel++) {
            std::string bytes = TopDown([&](int y) {
                return Pixels(y, [&](SeedPixel p) { return std::string(1, static_cast<char>(RGBA(p)[channel])); });
            });
            // Literal runs only: a byte of 256 minus the count, then the bytes.
            for (std::size_t at = 0; at < bytes.size(); at += 100) {
                // Pieces of at most 100 bytes keep the count byte at 156 or more. It must stay
                // above 128, which announces a longer count in two further bytes.
                const std::string run = bytes.substr(at, 100);
                tile += static_cast<char>(256 - run.size()) + run;
            }
        }
    }
    const std::string head = "gimp xcf file" + std::string(1, '\0') + Big(W, 4) + Big(H, 4) + Big(0, 4) +
                             property(17, std::string(1, static_cast<char>(packed))) + property(0, "");
    // The 12 bytes are the offset of the one layer, the zero that ends the list of layers, and the
    // zero that ends the empty list of channels.
    const std::uint32_t layerAt = head.size() + 12; // after the lists of layers and of channels
    const std::string name = "Quarters" + std::string(1, '\0');
    const std::string layerHead = Big(W, 4) + Big(H, 4) + Big(1, 4) + Big(name.size(), 4) + name +
                                  property(8, Big(1, 4)) + property(15, Big(0, 4) + Big(0, 4)) + property(0, "");
    // The offsets are absolute, so each adds up what comes before it: 8 for the hierarchy and mask
    // offsets, then 12 for width, height and bytes per pixel, and 8 for each offset with its
    // closing zero. A field added to the last expression must be added to these sums as well.
    const std::uint32_t hierarchyAt = layerAt + layerHead.size() + 8;
    const std::uint32_t levelAt = hierarchyAt + 12 + 8;
    const std::uint32_t tileAt = levelAt + 8 + 8;
    return head + Big(layerAt, 4) + Big(0, 4) + Big(0, 4) + layerHead + Big(hierarchyAt, 4) + Big(0, 4) + Big(W, 4) +
           Big(H, 4) + Big(4, 4) + Big(levelAt, 4) + Big(0, 4) + Big(W, 4) + Big(H, 4) + Big(tileAt, 4) + Big(0, 4) +
           tile;
}

} // namespace

// Numbers the quarters 0 and 1 above, 2 and 3 below. In an odd size the middle goes to the left or
// the top: of 13 columns, 0 to 6 are left, since 2 * 6 = 12 is less than 13.
int SeedIndex(int x, int y) {
    return (2 * y >= H) * 2 + (2 * x >= W);
}

// The index must be from 0 to 3, as nothing checks it. Palette takes its remainder by 4 for this
// reason.
SeedPixel SeedColor(int index) {
    constexpr SeedPixel Colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    return Colors[index];
}

// Falls by 15 a column, from 255 to 0 at column 17, so up to there no two columns have the same
// alpha.
std::uint8_t SeedAlpha(int x) {
    return static_cast<std::uint8_t>(255 - x * 15);
}

// Writes the low "size" bytes and drops the rest without a word. The size may be 4 at most, since
// a shift by 32 bits is undefined. Little(2835, 2) gives 13 0B.
std::string Little(std::uint32_t number, int size) {
    std::string bytes;
    for (int i = 0; i < size; i++)
        bytes += static_cast<char>(number >> 8 * i);
    return bytes;
}

std::string Big(std::uint32_t number, int size) {
    std::string bytes = Little(number, size);
    return {bytes.rbegin(), bytes.rend()};
}

SeedFiles ImageSeeds() {
    // The names are keys, so a seed that takes a name already used replaces the earlier one.
    SeedFiles seeds;
    BMPs(seeds);
    PNGs(seeds);
    seeds["ico-32-bits"] = Icon(1, 32);
    seeds["ico-4-bits"] = Icon(1, 4);
    seeds["cur-8-bits"] = Icon(2, 8);
    seeds["gif-87a"] = GIF(false, false);
    seeds["gif-89a-interlaced-transparent"] = GIF(true, true);
    seeds["tiff-little-endian"] = TIFF(false, 1, false);
    seeds["tiff-big-endian-packbits"] = TIFF(true, 32773, false);
    seeds["tiff-deflate-alpha"] = TIFF(false, 8, true);
    seeds["pcx-8-bits"] = PCX(1);
    seeds["pcx-24-bits"] = PCX(3);
    seeds["tga-24-bits.tga"] = TGA(2, 24);
    seeds["tga-32-bits-rle.tga"] = TGA(10, 32);
    seeds["tga-color-mapped.tga"] = TGA(1, 8);
    seeds["tga-color-mapped-rle.tga"] = TGA(9, 8);
    for (int kind = 1; kind <= 6; kind++)
        seeds["pnm-p" + std::to_string(kind)] = PNM(kind);
    seeds["xpm"] = XPM(1);
    seeds["xpm-2-characters"] = XPM(2);
    seeds["refused-xv"] = XV();
    seeds["refused-lbm-ilbm-4-planes"] = LBM(4, false, false);
    seeds["refused-lbm-ilbm-8-planes-packed"] = LBM(8, true, false);
    seeds["refused-lbm-ilbm-24-planes"] = LBM(24, true, false);
    seeds["refused-lbm-pbm"] = LBM(8, true, true);
    seeds["refused-xcf"] = XCF(false);
    seeds["refused-xcf-rle"] = XCF(true);
    // The raw colour file is what the encoders below read, and its pixels are used once more under
    // a different header.
    const std::string ppm = PNM(6);
    seeds["jpeg-baseline"] = Encoded("cjpeg -quality 90 -outfile out in.ppm", ppm, "ppm");
    seeds["jpeg-progressive-gray"] = Encoded("cjpeg -progressive -grayscale -outfile out in.ppm", ppm, "ppm");
    // The image library reads only the plain lossy form of WebP.
    seeds["webp-lossy"] = Encoded("cwebp -quiet -q 80 in.ppm -o out", ppm, "ppm");
    // The variants of the simple formats, of a size of their own: depths, palettes, runs, orders of rows, masks, text
    // and raw numbers.
    for (const auto& [name, bytes] : pictures::All())
        seeds["shape-" + name] = bytes;
    // Shapes that a second reading of a file could take otherwise than the decoder: a marker without a length,
    // numbers followed by comments or odd blanks, runs and counts that disagree with what follows them.
    const std::string jpeg = seeds["jpeg-baseline"];
    // FF 01 is a marker with no length after it, put right behind the two bytes that open the
    // file. The FF FF that follows is filling, allowed before any marker. A reader that expects a
    // length after each marker would take it for one and jump astray.
    seeds["jpeg-marker-without-length"] = jpeg.substr(0, 2) + "\xFF\x01\xFF\xFF" + jpeg.substr(2);
    seeds["jpeg-restart-markers"] = Encoded("cjpeg -restart 1 -outfile out in.ppm", ppm, "ppm");
    seeds["jpeg-unsampled-float"] = Encoded("cjpeg -sample 1x1 -dct float -outfile out in.ppm", ppm, "ppm");
    // The last 3 * W * H bytes of the file are its pixels, whatever the length of its header, so
    // they can be put behind a new one. Here comments touch the numbers, and a vertical tab and a
    // form feed serve as blanks.
    seeds["pnm-comments-after-numbers"] =
        "P6\v" + std::to_string(W) + "#w\n" + std::to_string(H) + "#h\n\f255\n" + ppm.substr(ppm.size() - 3 * W * H);
    seeds["pnm-p3-odd-blanks"] = "P3\f" + std::to_string(W) + "\r" + std::to_string(H) + "\t\v2\n" + [] {
        std::string values;
        // Three values for each pixel, 0 and 2 in turn, which is the range that the highest value
        // of 2 in the header allows.
        for (int i = 0; i < 3 * W * H; i++)
            values += i % 2 ? "2\v" : "0\f";
        return values;
    }();
    // The real picture is 2 by 1 with two colours. A reader that gathers quoted strings without
    // skipping comments would take "1 1 1 1" for the header, and "ab" for the row of pixels.
    seeds["shape-xpm-comment-with-quotes"] = "/* XPM */\n/* \"1 1 1 1\" */ static char *x[] = {\"2 1 2 1\",\n"
                                             "\"a c None\", \"b m white c #abc\", /* \"ab\" */ \"ba\"};";
    return seeds;
}

} // namespace skyvale
