// A bitmap is a header, a palette for 8 bits or fewer, and rows of pixels padded to four bytes, the lowest row first
// unless the height is negative. Rows of 4 or 8 bits may be packed in runs.
#include "framework/files/BMPFiles.h"

#include "framework/files/ByteReader.h"
#include "framework/files/NewSurfaces.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace skyvale {

namespace {

constexpr std::uint32_t RGB = 0, RLE8 = 1, RLE4 = 2, BitFields = 3, AlphaBitFields = 6;

struct Header {
    std::uint32_t Size = 0;
    std::int64_t Width = 0, Height = 0;
    std::uint32_t Bits = 0, Compression = RGB, Colors = 0;
    std::uint32_t Masks[4] = {};
    bool TopDown = false;
};

// The header, and after it the masks of a 16-bit or 32-bit picture; the reader stops at the palette.
Header ReadHeader(ByteReader& file) {
    Header header;
    const std::size_t start = file.At();
    header.Size = file.LE(4);
    if (header.Size == 12) {
        header.Width = file.LE(2);
        header.Height = file.LE(2);
        file.LE(2);
        header.Bits = file.LE(2);
    } else if (header.Size >= 40) {
        header.Width = static_cast<std::int32_t>(file.LE(4));
        header.Height = static_cast<std::int32_t>(file.LE(4));
        file.LE(2);
        header.Bits = file.LE(2);
        header.Compression = file.LE(4);
        file.Skip(12);
        header.Colors = file.LE(4);
        file.LE(4);
        // Masks follow a header that has no room for them.
        const int masks = header.Compression == BitFields ? 3 : header.Compression == AlphaBitFields ? 4 : 0;
        const int inside = header.Size >= 56 ? 4 : header.Size >= 52 ? 3 : 0;
        for (int i = 0; i < std::max(masks, inside); i++)
            header.Masks[i] = file.LE(4);
        if (masks == 0 || inside > 0)
            file.Seek(start + header.Size);
        if (masks == 0)
            std::fill(std::begin(header.Masks), std::end(header.Masks), 0);
    } else {
        file.Skip(file.Left() + 1);
    }
    header.TopDown = header.Height < 0;
    header.Height = header.TopDown ? -header.Height : header.Height;
    return header;
}

// SDL counts each mask's bits as one run of at most eight.
bool UsableMasks(const std::uint32_t (&masks)[4], std::uint32_t bits) {
    std::uint32_t all = 0;
    for (const std::uint32_t mask : masks) {
        const std::uint32_t run = mask >> std::countr_zero(mask | (mask == 0));
        if ((mask & all) != 0 || (run & (run + 1)) != 0 || std::popcount(mask) > 8)
            return false;
        all |= mask;
    }
    return bits == 32 || all >> bits == 0;
}

// Reads `count` colours of `size` bytes, blue first, into an 8-bit surface's palette.
bool ReadPalette(ByteReader& file, SDL_Surface& image, std::uint32_t count, int size) {
    SDL_Color* colors = image.format->palette->colors;
    for (std::uint32_t i = 0; i < count; i++) {
        const std::string_view entry = file.Take(size);
        if (!file.Ok())
            return false;
        colors[i] = {static_cast<Uint8>(entry[2]), static_cast<Uint8>(entry[1]), static_cast<Uint8>(entry[0]), 0};
    }
    return true;
}

std::uint8_t* Row(SDL_Surface& image, std::int64_t y, bool topDown) {
    return static_cast<std::uint8_t*>(image.pixels) + std::size_t{image.pitch} * (topDown ? y : image.h - 1 - y);
}

// Rows of 1, 4 or 8 bits become a byte for each pixel.
bool ReadIndexes(ByteReader& file, SDL_Surface& image, std::uint32_t bits, bool topDown) {
    const std::size_t stride = (std::size_t{bits} * image.w + 31) / 32 * 4;
    const std::uint32_t perByte = 8 / bits, mask = (1u << bits) - 1;
    for (int y = 0; y < image.h; y++) {
        const std::string_view row = file.Take(stride);
        if (!file.Ok())
            return false;
        std::uint8_t* out = Row(image, y, topDown);
        for (int x = 0; x < image.w; x++) {
            const std::uint32_t byte = static_cast<std::uint8_t>(row[x / perByte]);
            out[x] = byte >> (bits * (perByte - 1 - x % perByte)) & mask;
        }
    }
    return true;
}

// Runs: a count and a value (two alternating values of 4 bits), or a 0 and then the end of a row, the end of the
// picture, a move, or a count of values that follow, padded to two bytes. What lies outside the picture is dropped,
// and what no run reaches stays at the first colour. False when the file ends before the picture does: a few bytes
// could otherwise claim the largest one.
bool ReadRuns(ByteReader& file, SDL_Surface& image, std::uint32_t bits, bool topDown) {
    std::int64_t x = 0, y = 0;
    const auto put = [&](std::uint32_t value) {
        if (x < image.w && y < image.h)
            Row(image, y, topDown)[x] = static_cast<std::uint8_t>(value);
        x++;
    };
    const auto nibble = [&](std::uint32_t byte, std::uint32_t i) {
        return bits == 8 ? byte : i % 2 == 0 ? byte >> 4 : byte & 15;
    };
    while (y < image.h) {
        const std::uint32_t count = file.Byte(), value = file.Byte();
        if (!file.Ok())
            return false;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count && x < image.w; i++)
                put(nibble(value, i));
        } else if (value == 0) {
            x = 0, y++;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            x += file.Byte();
            y += file.Byte();
        } else {
            const std::size_t size = bits == 8 ? value : (value + 1) / 2;
            const std::string_view values = file.Take(size + size % 2);
            if (!file.Ok())
                return false;
            for (std::uint32_t i = 0; i < value && x < image.w; i++)
                put(nibble(static_cast<std::uint8_t>(values[bits == 8 ? i : i / 2]), i));
        }
    }
    return true;
}

// The pixels of a bitmap whose header has been read, in the palette, if any, and the rows that follow.
Surface ReadBitmap(ByteReader& file, const Header& header, int paletteEntrySize, std::size_t pixelsAt) {
    const std::uint32_t bits = header.Bits, compression = header.Compression;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    const bool fits =
        indexed
            ? compression == RGB || (compression == RLE8 && bits == 8) || (compression == RLE4 && bits == 4)
            : (bits == 16 || bits == 24 || bits == 32) &&
                  (compression == RGB || (bits != 24 && (compression == BitFields || compression == AlphaBitFields)));
    if (!file.Ok() || !fits || (header.Compression != RGB && header.TopDown))
        return Damaged("BMP");
    Surface image;
    if (indexed) {
        const std::uint32_t most = 1u << bits, colors = header.Colors == 0 ? most : header.Colors;
        if (colors > most)
            return Damaged("BMP");
        image = NewSurface(header.Width, header.Height, 8, 0, 0, 0, 0, colors);
        if (image && !ReadPalette(file, *image, colors, paletteEntrySize))
            return Damaged("BMP");
    } else if (bits == 24) {
        image = NewSurface(header.Width, header.Height, 24, 0xFF0000, 0x00FF00, 0x0000FF);
    } else {
        std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
        // The fourth byte of 32 is alpha.
        if (bits == 32)
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
        if (compression != RGB)
            std::copy(std::begin(header.Masks), std::end(header.Masks), masks);
        if (!UsableMasks(masks, bits))
            return Damaged("BMP");
        image = NewSurface(header.Width, header.Height, bits, masks[0], masks[1], masks[2], masks[3]);
    }
    if (!image)
        return nullptr;
    file.Seek(pixelsAt);
    if (compression == RLE8 || compression == RLE4) {
        return ReadRuns(file, *image, bits, header.TopDown) ? std::move(image) : Damaged("BMP");
    }
    if (indexed)
        return ReadIndexes(file, *image, bits, header.TopDown) ? std::move(image) : Damaged("BMP");
    const std::size_t size = std::size_t{bits / 8} * image->w, stride = (size + 3) / 4 * 4;
    for (int y = 0; y < image->h; y++) {
        const std::string_view row = file.Take(stride);
        if (!file.Ok())
            return Damaged("BMP");
        std::memcpy(Row(*image, y, header.TopDown), row.data(), size);
    }
    return image;
}

} // namespace

Surface DecodeBMP(std::string_view bytes) {
    ByteReader file(bytes);
    if (file.Take(2) != "BM")
        return Damaged("BMP");
    file.Skip(8);
    const std::uint32_t pixelsAt = file.LE(4);
    const Header header = ReadHeader(file);
    return ReadBitmap(file, header, header.Size == 12 ? 3 : 4, pixelsAt);
}

Surface DecodeIcon(std::string_view bytes) {
    // A directory of pictures, of which the first with the most colours is taken; a count of 0 means 256.
    ByteReader file(bytes, 4);
    const std::uint32_t count = file.LE(2);
    std::uint32_t mostColors = 0, offset = 0;
    for (std::uint32_t i = 0; i < count && file.Ok(); i++) {
        file.Skip(2);
        const std::uint32_t colors = file.Byte();
        file.Skip(9);
        const std::uint32_t at = file.LE(4);
        if ((colors == 0 ? 256 : colors) > mostColors)
            mostColors = colors == 0 ? 256 : colors, offset = at;
    }
    if (!file.Ok() || count == 0)
        return Damaged("icon");
    file.Seek(offset);
    Header header = ReadHeader(file);
    // The height counts the colours' rows and the mask's, which follow them.
    header.Height /= 2;
    if (header.Size < 40 || header.Compression != RGB || header.TopDown || header.Bits == 16)
        return Damaged("icon");
    const std::uint32_t colors = header.Bits > 8 ? 0 : header.Colors == 0 ? 1u << header.Bits : header.Colors;
    const std::size_t pixelsAt = file.At() + 4 * std::size_t{colors};
    const Surface bitmap = ReadBitmap(file, header, 4, pixelsAt);
    if (!bitmap)
        return nullptr;
    Surface image = NewRGBASurface(bitmap->w, bitmap->h);
    if (!image)
        return nullptr;
    const std::size_t maskStride = (static_cast<std::size_t>(bitmap->w) + 31) / 32 * 4;
    const std::string_view mask = file.Take(maskStride * bitmap->h);
    for (int y = 0; y < bitmap->h; y++) {
        const auto* in = static_cast<const std::uint8_t*>(bitmap->pixels) + std::size_t{bitmap->pitch} * y;
        auto* out =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(image->pixels) + std::size_t{image->pitch} * y);
        const std::string_view maskRow = mask.empty() ? mask : mask.substr(maskStride * (bitmap->h - 1 - y));
        for (int x = 0; x < bitmap->w; x++) {
            std::uint32_t pixel = 0;
            if (bitmap->format->palette) {
                const SDL_Color color = bitmap->format->palette->colors[in[x]];
                pixel = color.r | color.g << 8 | color.b << 16 | 0xFF000000;
            } else {
                const std::uint8_t* p = in + std::size_t{bitmap->format->BytesPerPixel} * x;
                pixel = p[2] | p[1] << 8 | p[0] << 16 | 0xFF000000;
            }
            const bool hidden = !maskRow.empty() && (static_cast<std::uint8_t>(maskRow[x / 8]) >> (7 - x % 8) & 1);
            out[x] = hidden ? pixel & 0x00FFFFFF : pixel;
        }
    }
    return image;
}

} // namespace skyvale
