// libpng leaves a failed read by a jump, which skips C++ destructors. So everything that must be freed lives in
// `Reading`, outside the one function that can be jumped back to, and that function holds nothing that needs one.
#include "framework/files/PNGFiles.h"

#include "framework/files/NewSurfaces.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace skyvale {

namespace {

struct Reading {
    std::string_view Rest;
    Surface Image;
    std::vector<png_bytep> Rows;
};

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
    SDL_SetError("The PNG file is damaged: %s", message);
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep area, png_size_t size) {
    Reading& reading = *static_cast<Reading*>(png_get_io_ptr(png));
    if (size > reading.Rest.size())
        png_error(png, "it ends too soon");
    std::memcpy(area, reading.Rest.data(), size);
    reading.Rest.remove_prefix(size);
}

// The transformations leave one byte for each channel: greys and palettes as indexes into a palette, other images as
// RGB or RGBA. Transparency of any kind becomes an alpha channel.
bool Decode(png_structp png, png_infop info, Reading& reading) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reading, ReadBytes);
    png_set_user_limits(png, MaxSurfaceWidth, MaxSurfaceHeight);
    png_read_info(png, info);
    if (!FitsRGBASurface(png_get_image_width(png, info), png_get_image_height(png, info)))
        png_error(png, "the image is too large for a texture");

    const int type = png_get_color_type(png, info);
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_strip_16(png);
    png_set_packing(png);
    if (type == PNG_COLOR_TYPE_GRAY || transparent)
        png_set_expand(png);
    if ((type == PNG_COLOR_TYPE_GRAY && transparent) || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    if (channels == 1)
        reading.Image = NewSurface(width, height, 8);
    else
        reading.Image =
            NewSurface(width, height, 8 * channels, 0x0000FF, 0x00FF00, 0xFF0000, channels == 4 ? 0xFF000000 : 0);
    if (!reading.Image)
        png_error(png, "there is no room for it");
    SDL_Surface& image = *reading.Image;

    if (SDL_Palette* palette = image.format->palette) {
        png_colorp colors = nullptr;
        int count = 0;
        if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &colors, &count)) {
            palette->ncolors = count;
            for (int i = 0; i < count; i++)
                palette->colors[i] = {colors[i].red, colors[i].green, colors[i].blue, 0};
        } else {
            for (int i = 0; i < palette->ncolors; i++) {
                const auto grey = static_cast<Uint8>(i);
                palette->colors[i] = {grey, grey, grey, 0};
            }
        }
    }

    reading.Rows.resize(height);
    for (int y = 0; y < height; y++)
        reading.Rows[y] = static_cast<png_bytep>(image.pixels) + std::size_t{image.pitch} * y;
    png_read_image(png, reading.Rows.data());
    return true;
}

} // namespace

Surface DecodePNG(std::string_view bytes) {
    Reading reading{bytes, nullptr, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool decoded = info && Decode(png, info, reading);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded ? std::move(reading.Image) : nullptr;
}

} // namespace skyvale
