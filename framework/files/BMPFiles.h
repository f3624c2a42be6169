// Reads Windows bitmaps, and icons and cursors, which hold the same bitmaps with a mask of transparency.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture: 8 bits with a palette, or the file's own 16, 24 or 32 bits. Null with SDL's error set when the file
// is damaged or too large.
Surface DecodeBMP(std::string_view bytes);

// The picture of an icon or cursor with the most colours, as RGBA: opaque but where its mask hides it, whatever the
// fourth byte of 32 bits says.
Surface DecodeIcon(std::string_view bytes);

} // namespace skyvale
