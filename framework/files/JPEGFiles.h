// Reads JPEG files with libjpeg.
#pragma once

#include "framework/Surfaces.h"

#include <string_view>

namespace skyvale {

// The picture as RGB, or as 8 bits of grey with a palette; null with SDL's error set when the file is damaged or
// too large. The size is judged from the frame that libjpeg itself reads, before anything is made for the pixels.
Surface DecodeJPEG(std::string_view bytes);

} // namespace skyvale
