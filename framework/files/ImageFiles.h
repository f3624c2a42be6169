// Reads BMP, GIF, PNG, JPEG, TIFF, WebP, PCX, TGA, PNM, XPM, XCF, LBM, ICO, CUR and XV files.
#pragma once

#include "framework/Surfaces.h"

namespace skyvale {

// The decoded image; null when there is none, or when it could not become a texture, and then SDL's error may say
// why.
Surface LoadSurface(const char* path);

} // namespace skyvale
