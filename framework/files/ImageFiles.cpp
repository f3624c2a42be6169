// A file's format is told by its first bytes, and a TGA file, which has none, by its name. Each format is read by
// one decoder, which judges every size from what it has itself read before it allocates: libpng, giflib, libjpeg,
// libtiff and libwebp for theirs, and decoders of this program for the simple formats.
#include "framework/files/ImageFiles.h"

#include "framework/Assets.h"
#include "framework/files/BMPFiles.h"
#include "framework/files/GIFFiles.h"
#include "framework/files/JPEGFiles.h"
#include "framework/files/PCXFiles.h"
#include "framework/files/PNGFiles.h"
#include "framework/files/PNMFiles.h"
#include "framework/files/TGAFiles.h"
#include "framework/files/TIFFFiles.h"
#include "framework/files/WebPFiles.h"
#include "framework/files/XPMFiles.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>

namespace skyvale {

namespace {

using Bytes = std::string_view;

bool Starts(Bytes bytes, Bytes mark, std::size_t at = 0) {
    return bytes.size() >= at + mark.size() && bytes.substr(at, mark.size()) == mark;
}

bool IsIcon(Bytes bytes, char type) {
    return Starts(bytes, {"\0\0", 2}) && bytes.size() > 3 && bytes[2] == type && bytes[3] == 0 && bytes.size() > 4 &&
           (bytes[4] != 0 || (bytes.size() > 5 && bytes[5] != 0));
}
bool IsCUR(Bytes bytes) {
    return IsIcon(bytes, 2);
}
bool IsICO(Bytes bytes) {
    return IsIcon(bytes, 1);
}
bool IsBMP(Bytes bytes) {
    return Starts(bytes, "BM");
}
bool IsGIF(Bytes bytes) {
    return Starts(bytes, "GIF87a") || Starts(bytes, "GIF89a");
}
bool IsJPEG(Bytes bytes) {
    return Starts(bytes, "\xFF\xD8\xFF");
}
bool IsPCX(Bytes bytes) {
    return bytes.size() >= 3 && bytes[0] == 10 && static_cast<std::uint8_t>(bytes[1]) <= 5 &&
           (bytes[2] == 0 || bytes[2] == 1);
}
bool IsPNG(Bytes bytes) {
    return Starts(bytes, "\x89PNG\r\n\x1A\n");
}
bool IsPNM(Bytes bytes) {
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
           std::strchr(" \t\r\n\v\f#", bytes[2]) && bytes[2] != 0;
}
bool IsTIFF(Bytes bytes) {
    return Starts(bytes, {"II*\0", 4}) || Starts(bytes, {"MM\0*", 4});
}
bool IsXPM(Bytes bytes) {
    return Starts(bytes, "/* XPM */");
}
bool IsWebP(Bytes bytes) {
    return Starts(bytes, "RIFF") && Starts(bytes, "WEBP", 8);
}
bool IsXCF(Bytes bytes) {
    return Starts(bytes, "gimp xcf");
}
bool IsILBM(Bytes bytes) {
    return Starts(bytes, "FORM") && (Starts(bytes, "ILBM", 8) || Starts(bytes, "PBM ", 8));
}
bool IsXV(Bytes bytes) {
    return Starts(bytes, "P7 332");
}

// GIMP's pictures need all of a layered editor's drawing to be shown, Amiga's have no library that is kept up, and
// thumbnails of an old viewer are not worth a decoder of their own.
template <const char* name>
Surface Refuse(Bytes) {
    SDL_SetError("%s pictures are not read", name);
    return nullptr;
}
constexpr char XCF[] = "XCF", ILBM[] = "ILBM", XV[] = "XV";

struct Format {
    bool (*Is)(Bytes);
    Surface (*Decode)(Bytes);
};
constexpr Format Formats[] = {
    {IsCUR, DecodeIcon}, {IsICO, DecodeIcon},  {IsBMP, DecodeBMP},     {IsGIF, DecodeGIF}, {IsJPEG, DecodeJPEG},
    {IsPNG, DecodePNG},  {IsTIFF, DecodeTIFF}, {IsWebP, DecodeWebP},   {IsXPM, DecodeXPM}, {IsPNM, DecodePNM},
    {IsPCX, DecodePCX},  {IsXCF, Refuse<XCF>}, {IsILBM, Refuse<ILBM>}, {IsXV, Refuse<XV>},
};

bool HasTGAName(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && SDL_strcasecmp(dot, ".tga") == 0;
}

Surface Decode(const char* path, Bytes bytes) {
    if (HasTGAName(path))
        return DecodeTGA(bytes);
    for (const Format& format : Formats)
        if (format.Is(bytes))
            return format.Decode(bytes);
    SDL_SetError("Unsupported image format");
    return nullptr;
}

// SDL's blits look a palette's colour up for each pixel without asking whether the palette has so many. A damaged
// file may have pixels past the end of its palette; they show black.
bool CoverEveryPixel(SDL_Surface& image) {
    SDL_Palette* palette = image.format->palette;
    if (!palette)
        return image.format->BytesPerPixel >= 2 && image.format->BytesPerPixel <= 4;
    if (image.format->BitsPerPixel != 8) // Then the palette's room is less than a byte can count.
        return false;
    if (palette->ncolors >= 256)
        return true;
    // No byte is larger than all of them ORed together, which is quick to find, eight at a time.
    std::uint64_t all = 0;
    for (int y = 0; y < image.h; y++) {
        const auto* row = static_cast<const std::uint8_t*>(image.pixels) + std::size_t{image.pitch} * y;
        int x = 0;
        for (std::uint64_t eight; x + 8 <= image.w; x += 8)
            all |= (std::memcpy(&eight, row + x, 8), eight);
        for (; x < image.w; x++)
            all |= row[x];
    }
    for (int shift = 32; shift >= 8; shift /= 2)
        all |= all >> shift;
    if ((all & 0xFF) < static_cast<unsigned>(palette->ncolors))
        return true;
    std::uint8_t highest = 0;
    for (int y = 0; y < image.h; y++) {
        const auto* row = static_cast<const std::uint8_t*>(image.pixels) + std::size_t{image.pitch} * y;
        for (int x = 0; x < image.w; x++)
            highest = std::max(highest, row[x]);
    }
    for (int i = palette->ncolors; i <= highest; i++)
        palette->colors[i] = {0, 0, 0, 0};
    palette->ncolors = std::max(palette->ncolors, highest + 1);
    return true;
}

} // namespace

Surface LoadSurface(const char* path) {
    std::string refusal;
    const std::optional<std::string> bytes = platform::ReadFile(path, MaxAssetFileSize, &refusal);
    if (!bytes) {
        SDL_SetError("%s", refusal.c_str());
        return nullptr;
    }
    Surface image = Decode(path, *bytes);
    if (!image)
        return nullptr;
    if (!FitsRGBASurface(image->w, image->h) || !CoverEveryPixel(*image)) {
        SDL_SetError("The image is %dx%d, and cannot become a texture", image->w, image->h);
        return nullptr;
    }
    // A surface has one colour key. The file's own becomes alpha, so that it is not lost when the game sets another.
    return image->flags & SDL_SRCCOLORKEY ? CopyAsRGBA(*image) : std::move(image);
}

} // namespace skyvale
