// A file's format is told as SDL_image tells it, by its first bytes, and a TGA file, which has none, by its name.
// SDL_image's own decoders trust what a file says of itself, so each format that one of them reads is checked whole
// before it sees the file. Where a check would have to decode, or where SDL_image's glue to a library is the fault, the
// format's own library decodes instead: libpng, since SDL_image waits for ever on a PNG file that ends too soon;
// giflib, since only decoding finds a GIF file's circular codes; libtiff, to learn the size before SDL is asked for a
// surface; and libwebp, since SDL_image keeps the bytes of every WebP file and frees a pointer that it never set.
#include "framework/files/ImageFiles.h"

#include "framework/Assets.h"
#include "framework/files/GIFFiles.h"
#include "framework/files/ImageChecks.h"
#include "framework/files/PNGFiles.h"
#include "framework/files/TIFFFiles.h"
#include "framework/files/WebPFiles.h"
#include "framework/files/XPMFiles.h"
#include "platform/Files.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstring>

namespace skyvale {

namespace {

using Stream = Owned<SDL_RWops, SDL_FreeRW>;
using Bytes = std::string_view;

// A decoder that SDL_image is to run, on a file that has passed `check`.
template <bool (*check)(Bytes), SDL_Surface* (*decode)(SDL_RWops*)>
Surface Checked(Bytes bytes, SDL_RWops& stream) {
    if (!check(bytes)) {
        SDL_SetError("The image is damaged");
        return nullptr;
    }
    return Surface(decode(&stream));
}

template <Surface (*decode)(Bytes)>
Surface Own(Bytes bytes, SDL_RWops&) {
    return decode(bytes);
}

// Every format, in the order in which SDL_image looks for them.
struct Format {
    int (*Is)(SDL_RWops*);
    Surface (*Decode)(Bytes, SDL_RWops&);
};
constexpr Format Formats[] = {
    {IMG_isCUR, Checked<CheckICO, IMG_LoadCUR_RW>},  {IMG_isICO, Checked<CheckICO, IMG_LoadICO_RW>},
    {IMG_isBMP, Checked<CheckBMP, IMG_LoadBMP_RW>},  {IMG_isGIF, Own<DecodeGIF>},
    {IMG_isJPG, Checked<CheckJPEG, IMG_LoadJPG_RW>}, {IMG_isLBM, Checked<CheckLBM, IMG_LoadLBM_RW>},
    {IMG_isPCX, Checked<CheckPCX, IMG_LoadPCX_RW>},  {IMG_isPNG, Own<DecodePNG>},
    {IMG_isPNM, Checked<CheckPNM, IMG_LoadPNM_RW>},  {IMG_isTIF, Own<DecodeTIFF>},
    {IMG_isXCF, Checked<CheckXCF, IMG_LoadXCF_RW>},  {IMG_isXPM, Own<DecodeXPM>},
    {IMG_isXV, Checked<CheckXV, IMG_LoadXV_RW>},     {IMG_isWEBP, Own<DecodeWebP>},
};

bool HasTGAName(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && SDL_strcasecmp(dot, ".tga") == 0;
}

Surface Decode(const char* path, Bytes bytes) {
    const Stream stream(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!stream)
        return nullptr;
    if (HasTGAName(path))
        return Checked<CheckTGA, IMG_LoadTGA_RW>(bytes, *stream);
    for (const Format& format : Formats)
        if (format.Is(stream.get()))
            return format.Decode(bytes, *stream);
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
    for (int y = 0; y < image.h && palette->ncolors < 256; y++) {
        const auto* row = static_cast<const std::uint8_t*>(image.pixels) + std::size_t{image.pitch} * y;
        const int highest = *std::max_element(row, row + image.w);
        for (int i = palette->ncolors; i <= highest; i++)
            palette->colors[i] = {0, 0, 0, 0};
        palette->ncolors = std::max(palette->ncolors, highest + 1);
    }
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
