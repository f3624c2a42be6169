/*
 * Takes the size and the alpha flag from the file's header, makes a surface to match and lets
 * libwebp decode straight into its pixels, so no second buffer is needed.
 */
#include "framework/files/WebPFiles.h"

#include "framework/files/NewSurfaces.h"

#include <webp/decode.h>

namespace skyvale {

Surface DecodeWebP(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK ||
        !FitsRGBASurface(features.width, features.height)) {
        SDL_SetError("The WebP file is damaged");
        return nullptr;
    }
    const bool alpha = features.has_alpha;
    Surface image =
        alpha ? NewRGBASurface(features.width, features.height) : NewRGBSurface(features.width, features.height);
    if (!image)
        return nullptr;
    auto* pixels = static_cast<std::uint8_t*>(image->pixels);
    // libwebp writes the rows a whole pitch apart, so the size counts whole rows: a pitch of 12
    // and 5 rows give 60 bytes.
    const std::size_t size = std::size_t{image->pitch} * image->h;
    if (!(alpha ? WebPDecodeRGBAInto : WebPDecodeRGBInto)(data, bytes.size(), pixels, size, image->pitch)) {
        SDL_SetError("The WebP file is damaged");
        return nullptr;
    }
    return image;
}

} // namespace skyvale
