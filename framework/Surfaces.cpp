/*
 * Makes RGBA copies of SDL surfaces and reads sizes, pixels and colours from them. Pixels are
 * handled as little-endian numbers, so the lowest byte of a value is the first in memory.
 */
#include "framework/Surfaces.h"

#include "framework/Logger.h"
#include "platform/Memory.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace skyvale {

static_assert(std::endian::native == std::endian::little, "Pixel masks and values assume that the low byte is first.");

Surface CopyAsRGBA(SDL_Surface& source) {
    // Checked before SDL allocates anything; a negative side counts as 0.
    platform::Memory::Check(std::size_t{4} * std::max(source.w, 0) * std::max(source.h, 0));
    Surface copy(
        SDL_CreateRGBSurface(SDL_SWSURFACE, source.w, source.h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000));
    if (!copy) {
        LogError("SDLTextures: Could not create RGB Surface");
        return nullptr;
    }

    // While SDL_SRCALPHA is set, a blit blends with the alpha instead of copying it.
    const std::uint32_t alphaFlags = source.flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
    const std::uint8_t alpha = source.format->alpha;
    SDL_SetAlpha(&source, 0, SDL_ALPHA_OPAQUE);
    // Pixels with the colour key are skipped and keep the zeros of the new surface, hence
    // transparent.
    SDL_BlitSurface(&source, nullptr, copy.get(), nullptr);
    SDL_SetAlpha(&source, alphaFlags, alpha);
    return copy;
}

std::size_t PixelBytes(const SDL_Surface* surface) {
    // The pitch includes the padding at the end of a row, which width times pixel size would miss.
    return surface ? static_cast<std::size_t>(surface->pitch) * surface->h : 0;
}

std::uint32_t GetSurfacePixel(const SDL_Surface& surface, int x, int y) {
    const std::size_t size = surface.format->BytesPerPixel;
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + static_cast<std::size_t>(y) * surface.pitch;
    std::uint32_t pixel = 0;
    // Three bytes 10, 20, 30 (hexadecimal) give 0x302010, with the top byte left 0.
    if (size <= sizeof pixel)
        std::memcpy(&pixel, row + x * size, size);
    return pixel;
}

SDL_Color ToSDLColor(std::uint32_t packed) {
    return std::bit_cast<SDL_Color>(packed & 0x00FFFFFF);
}

} // namespace skyvale
