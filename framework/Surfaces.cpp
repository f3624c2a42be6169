#include "framework/Surfaces.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace skyvale {

static_assert(std::endian::native == std::endian::little, "Pixel masks and values assume that the low byte is first.");

Surface CopyAsRGBA(SDL_Surface& source) {
    Surface copy(
        SDL_CreateRGBSurface(SDL_SWSURFACE, source.w, source.h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000));
    if (!copy)
        throw std::runtime_error("SDLTextures: Could not create RGB Surface");

    // While SDL_SRCALPHA is set, a blit blends with the alpha instead of copying it.
    const std::uint32_t alphaFlags = source.flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
    const std::uint8_t alpha = source.format->alpha;
    SDL_SetAlpha(&source, 0, SDL_ALPHA_OPAQUE);
    SDL_BlitSurface(&source, nullptr, copy.get(), nullptr);
    SDL_SetAlpha(&source, alphaFlags, alpha);
    return copy;
}

std::uint32_t GetSurfacePixel(const SDL_Surface& surface, int x, int y) {
    const std::size_t size = surface.format->BytesPerPixel;
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + static_cast<std::size_t>(y) * surface.pitch;
    std::uint32_t pixel = 0;
    if (size <= sizeof pixel)
        std::memcpy(&pixel, row + x * size, size);
    return pixel;
}

SDL_Color ToSDLColor(std::uint32_t packed) {
    return std::bit_cast<SDL_Color>(packed & 0x00FFFFFF);
}

} // namespace skyvale
