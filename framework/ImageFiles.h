// Reads BMP, JPEG, PNG, GIF, TGA, PNM, PCX and XPM files.
#pragma once

#include "framework/Surfaces.h"

namespace skyvale {

// The decoded image; null when there is none, and then SDL's error may say why.
Surface LoadSurface(const char* path);

} // namespace skyvale
