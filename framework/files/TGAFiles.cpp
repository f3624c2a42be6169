// A header of 18 bytes, an identifying text, a colour map, and the pixels, the lowest row first unless the
// descriptor says otherwise; in packets when the type is 9 or more: a byte whose high bit makes the rest of it a count
// of repeats of the pixel that follows, and otherwise a count of pixels that follow, each less one.
#include "framework/files/TGAFiles.h"

#include "framework/files/ByteReader.h"
#include "framework/files/NewSurfaces.h"

#include <cstring>

namespace skyvale {

namespace {

constexpr std::uint32_t Mapped = 1, TrueColor = 2, Grey = 3, Packed = 8;

// A 16-bit colour, five bits each of red, green and blue from the top.
SDL_Color Color15(std::uint32_t value) {
    const auto channel = [&](int shift) { return static_cast<Uint8>((value >> shift & 31) << 3); };
    return {channel(10), channel(5), channel(0), 0};
}

} // namespace

Surface DecodeTGA(std::string_view bytes) {
    ByteReader file(bytes);
    const std::uint32_t idLength = file.Byte(), mapType = file.Byte(), type = file.Byte();
    const std::uint32_t mapFirst = file.LE(2), mapLength = file.LE(2), mapBits = file.Byte();
    file.Skip(4);
    const std::uint32_t width = file.LE(2), height = file.LE(2), bits = file.Byte(), descriptor = file.Byte();
    file.Skip(idLength);
    const std::uint32_t kind = type & ~Packed;
    const bool mapped = kind == Mapped;
    if (!file.Ok() || mapType > 1 || (type & ~(Packed | 3)) != 0 || kind == 0 || (mapped != (mapType == 1)) ||
        (mapped || kind == Grey ? bits != 8 : bits != 15 && bits != 16 && bits != 24 && bits != 32))
        return Damaged("TGA");

    Surface image;
    if (mapped) {
        if (mapFirst + mapLength > 256 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))
            return Damaged("TGA");
        image = NewSurface(width, height, 8, 0, 0, 0, 0, mapFirst + mapLength);
        if (!image)
            return nullptr;
        SDL_Color* colors = image->format->palette->colors;
        for (std::uint32_t i = 0; i < mapLength; i++) {
            const std::string_view entry = file.Take((mapBits + 7) / 8);
            if (!file.Ok())
                return Damaged("TGA");
            const auto byte = [&](int at) { return static_cast<Uint8>(entry[at]); };
            colors[mapFirst + i] =
                mapBits <= 16 ? Color15(byte(0) | byte(1) << 8) : SDL_Color{byte(2), byte(1), byte(0), 0};
        }
    } else {
        if (mapType == 1)
            file.Skip(std::size_t{mapLength} * ((mapBits + 7) / 8));
        if (kind == Grey) {
            image = NewSurface(width, height, 8);
            if (image)
                for (int i = 0; i < 256; i++)
                    image->format->palette->colors[i] = {Uint8(i), Uint8(i), Uint8(i), 0};
        } else if (bits == 24) {
            image = NewSurface(width, height, 24, 0xFF0000, 0x00FF00, 0x0000FF);
        } else if (bits == 32) {
            image = NewSurface(width, height, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000);
        } else {
            image = NewSurface(width, height, 16, 0x7C00, 0x03E0, 0x001F);
        }
        if (!image)
            return nullptr;
    }

    const std::size_t size = (bits + 7) / 8, rowBytes = size * width;
    const bool topDown = descriptor & 0x20;
    std::string_view pixel; // What a run repeats.
    std::uint32_t repeats = 0, literals = 0;
    for (std::uint32_t y = 0; y < height; y++) {
        auto* row =
            static_cast<std::uint8_t*>(image->pixels) + std::size_t{image->pitch} * (topDown ? y : height - 1 - y);
        if (!(type & Packed)) {
            const std::string_view data = file.Take(rowBytes);
            if (!file.Ok())
                return Damaged("TGA");
            std::memcpy(row, data.data(), rowBytes);
            continue;
        }
        for (std::size_t x = 0; x < rowBytes; x += size) {
            if (repeats == 0 && literals == 0) {
                const std::uint32_t head = file.Byte();
                (head & 0x80 ? repeats : literals) = (head & 0x7F) + 1;
                if (head & 0x80)
                    pixel = file.Take(size);
            }
            if (literals > 0) {
                literals--;
                pixel = file.Take(size);
            } else {
                repeats--;
            }
            if (!file.Ok())
                return Damaged("TGA");
            std::memcpy(row + x, pixel.data(), size);
        }
    }
    return image;
}

} // namespace skyvale
