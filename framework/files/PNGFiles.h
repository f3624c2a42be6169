// Reads PNG files with libpng, so that a file that ends too soon is an error rather than a wait for more.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture as an 8-bit palette of colours or greys, or as RGB or RGBA bytes; null with SDL's error set when the
// file is damaged or too large for a texture.
Surface DecodePNG(std::string_view bytes);

} // namespace skyvale
