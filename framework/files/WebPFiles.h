// Reads WebP files with libwebp.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture as RGB bytes, or RGBA where it has alpha; null with SDL's error set when the file is damaged.
Surface DecodeWebP(std::string_view bytes);

} // namespace skyvale
