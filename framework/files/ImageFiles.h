// Reads BMP, ICO, CUR, GIF, PNG, JPEG, TIFF, WebP, PCX, TGA, PNM and XPM files, and refuses XCF, ILBM and XV ones.
#pragma once

#include "framework/Surfaces.h"

namespace skyvale {

// The decoded image; null when there is none, or when it could not become a texture, and then SDL's error says why.
Surface LoadSurface(const char* path);

} // namespace skyvale
