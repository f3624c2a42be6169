// Reads GIF files with giflib.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The first picture, with a palette of 256 colours; null with SDL's error set when the file holds none, or one that
// is too large for a texture.
Surface DecodeGIF(std::string_view bytes);

} // namespace skyvale
