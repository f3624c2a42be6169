// Reads XPM files, which are C source with an array of strings.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture; null with SDL's error set when the strings do not hold it whole.
Surface DecodeXPM(std::string_view bytes);

} // namespace skyvale
