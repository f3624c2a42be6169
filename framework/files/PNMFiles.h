// Reads the portable bitmaps, greymaps and pixmaps, P1 to P6.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture: 8 bits with a palette of two colours or of greys, or RGB. Null with SDL's error set when the file is
// damaged or too large.
Surface DecodePNM(std::string_view bytes);

} // namespace skyvale
