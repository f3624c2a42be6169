// Reads PCX files.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture: 8 bits with a palette, or RGB when it has three planes of 8 bits. Null with SDL's error set when the
// file is damaged or too large.
Surface DecodePCX(std::string_view bytes);

} // namespace skyvale
