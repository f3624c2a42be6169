// Reads TIFF files with libtiff.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The first picture as RGBA bytes; null with SDL's error set when the file is damaged or too large for a texture.
Surface DecodeTIFF(std::string_view bytes);

} // namespace skyvale
