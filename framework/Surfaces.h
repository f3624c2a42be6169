// Images in memory, as SDL surfaces.
#pragma once

#include "framework/Owned.h"

#include <SDL.h>
#include <cstdint>

namespace skyvale {

using Surface = Owned<SDL_Surface, SDL_FreeSurface>;

// SDL makes no wider surface, because it counts the bytes of a row in 16 bits, and no higher one.
constexpr int MaxSurfaceWidth = 16383, MaxSurfaceHeight = 65535;

// The most that one picture takes as RGBA, 8,192 by 8,192 pixels. A texture is made from the decoded image, a copy of
// it and a copy scaled to what the driver takes, so a small damaged file that claims more could take gigabytes.
constexpr std::int64_t MaxPictureBytes = std::int64_t{256} << 20;

// Whether SDL can make an RGBA surface of that size, which every texture needs, within the bound of one picture.
constexpr bool FitsRGBASurface(std::int64_t width, std::int64_t height) {
    return width >= 1 && width <= MaxSurfaceWidth && height >= 1 && height <= MaxSurfaceHeight &&
           4 * width * height <= MaxPictureBytes;
}

// A copy with the bytes R, G, B, A in each pixel, transparent where the source has its colour key. Throws
// std::bad_alloc when it would take the memory past its bound (platform/Memory.h), which a caller that keeps it counts;
// null, with a line in the log, when SDL makes no surface.
Surface CopyAsRGBA(SDL_Surface& source);

// What the pixels of a surface take; 0 for none.
std::size_t PixelBytes(const SDL_Surface* surface);

// The pixel at a point inside the surface, in the surface's own format.
std::uint32_t GetSurfacePixel(const SDL_Surface& surface, int x, int y);

// The colour of a value with R, G and B in its three low bytes, R the lowest.
SDL_Color ToSDLColor(std::uint32_t packed);

} // namespace skyvale
