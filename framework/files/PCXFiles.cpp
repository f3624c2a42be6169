// A header of 128 bytes, then each row as a line of bytes for each plane, packed in runs: a byte whose two high bits
// are set repeats the next byte as many times as its low six bits say, and any other byte stands for itself. Runs may
// cross from one line into the next. Up to 16 colours are in the header; 256 are at the end of the file, after a 12.
#include "framework/files/PCXFiles.h"

#include "framework/files/ByteReader.h"
#include "framework/files/NewSurfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace skyvale {

Surface DecodePCX(std::string_view bytes) {
    ByteReader file(bytes);
    const std::uint32_t maker = file.Byte(), version = file.Byte(), encoding = file.Byte(), bits = file.Byte();
    const std::int64_t left = file.LE(2), top = file.LE(2), right = file.LE(2), bottom = file.LE(2);
    file.Seek(16);
    const std::string_view headerColors = file.Take(48);
    file.Seek(65);
    const std::uint32_t planes = file.Byte(), lineBytes = file.LE(2);
    file.Seek(128);
    const std::int64_t width = right - left + 1, height = bottom - top + 1;
    const bool planar = bits == 1 && planes >= 1 && planes <= 4, rgb = bits == 8 && planes == 3;
    if (!file.Ok() || maker != 10 || version > 5 || encoding > 1 || !(planar || rgb || (bits == 8 && planes == 1)) ||
        width < 1 || height < 1 || lineBytes < (width * bits + 7) / 8)
        return Damaged("PCX");

    Surface image =
        rgb ? NewRGBSurface(width, height) : NewSurface(width, height, 8, 0, 0, 0, 0, planar ? 1 << planes : 256);
    if (!image)
        return nullptr;
    if (!rgb) {
        SDL_Color* colors = image->format->palette->colors;
        const std::size_t tail = bytes.size() - 769;
        std::string_view table = planar ? headerColors : std::string_view();
        if (!planar && bytes.size() >= 128 + 769 && bytes[tail] == 12)
            table = bytes.substr(tail + 1);
        for (int i = 0; i < image->format->palette->ncolors; i++)
            colors[i] = 3 * i + 2 < std::ssize(table)
                            ? SDL_Color{static_cast<Uint8>(table[3 * i]), static_cast<Uint8>(table[3 * i + 1]),
                                        static_cast<Uint8>(table[3 * i + 2]), 0}
                            : SDL_Color{Uint8(i), Uint8(i), Uint8(i), 0};
    }

    // One row of lines at a time, then spread into the surface's row. A file that ends before its last row is refused:
    // a few bytes could otherwise claim the largest picture.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 128;
    const auto* end = reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size();
    std::vector<std::uint8_t> line(std::size_t{planes} * lineBytes);
    std::size_t repeats = 0;
    std::uint8_t value = 0;
    for (int y = 0; y < image->h; y++) {
        std::size_t i = 0;
        while (i < line.size()) {
            if (repeats == 0) {
                if (data == end)
                    return Damaged("PCX");
                value = *data++;
                repeats = 1;
                if (encoding == 1 && (value & 0xC0) == 0xC0) {
                    if (data == end)
                        return Damaged("PCX");
                    repeats = value & 0x3F;
                    value = *data++;
                }
            }
            const std::size_t count = std::min(repeats, line.size() - i);
            std::memset(line.data() + i, value, count);
            i += count;
            repeats -= count;
        }
        auto* row = static_cast<std::uint8_t*>(image->pixels) + std::size_t{image->pitch} * y;
        const std::uint8_t* in = line.data();
        if (bits == 8 && !rgb) {
            std::memcpy(row, in, image->w);
            continue;
        }
        for (int x = 0; x < image->w; x++) {
            if (rgb) {
                for (std::uint32_t p = 0; p < 3; p++)
                    row[3 * x + p] = in[p * lineBytes + x];
            } else {
                std::uint8_t index = 0;
                for (std::uint32_t p = 0; p < planes; p++)
                    index |= (in[p * lineBytes + x / 8] >> (7 - x % 8) & 1) << p;
                row[x] = index;
            }
        }
    }
    return image;
}

} // namespace skyvale
