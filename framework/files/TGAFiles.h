// Reads Truevision TGA files, which have no mark of their own, so they are known by their name.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture: 8 bits with a palette of colours or greys, or the file's own 16, 24 or 32 bits. Null with SDL's
// error set when the file is damaged or too large.
Surface DecodeTGA(std::string_view bytes);

} // namespace skyvale
