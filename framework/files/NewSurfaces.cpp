/*
 * Makes the surfaces that the decoders fill and sets SDL's error when a file is damaged. Both
 * fixed layouts go through NewSurface, so the checks of dimensions and memory come before SDL
 * allocates, and a refusal comes back as null.
 */
#include "framework/files/NewSurfaces.h"

#include "platform/Memory.h"

#include <string>

namespace skyvale {

Surface NewSurface(std::int64_t width, std::int64_t height, int bits, std::uint32_t red, std::uint32_t green,
                   std::uint32_t blue, std::uint32_t alpha, int colors) {
    if (!FitsRGBASurface(width, height)) {
        SDL_SetError("The image claims %sx%s pixels, too many for a texture", std::to_string(width).c_str(),
                     std::to_string(height).c_str());
        return nullptr;
    }
    // Rows are padded to four bytes.
    const std::int64_t bytes = (width * (bits / 8) + 3) / 4 * 4 * height;
    // A 24-bit image 5 pixels wide has 15 bytes in a row, counted as 16.
    if (!platform::Memory::Fits(bytes)) {
        SDL_SetError("There is no room for an image of %sx%s pixels", std::to_string(width).c_str(),
                     std::to_string(height).c_str());
        return nullptr;
    }
    Surface image(SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(width), static_cast<int>(height), bits, red,
                                       green, blue, alpha));
    if (image && image->format->palette) {
        SDL_Palette& palette = *image->format->palette;
        for (int i = 0; i < palette.ncolors; i++)
            palette.colors[i] = {0, 0, 0, 0};
        // Lowered only after the loop, which runs to the old count, so that the entries past
        // `colors` are black too.
        palette.ncolors = colors;
    }
    return image;
}

Surface NewRGBSurface(std::int64_t width, std::int64_t height) {
    return NewSurface(width, height, 24, 0x0000FF, 0x00FF00, 0xFF0000);
}

Surface NewRGBASurface(std::int64_t width, std::int64_t height) {
    return NewSurface(width, height, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
}

// The null converts to a Surface, so a decoder can refuse in one return statement.
std::nullptr_t Damaged(const char* format) {
    SDL_SetError("The %s file is damaged", format);
    return nullptr;
}

} // namespace skyvale
