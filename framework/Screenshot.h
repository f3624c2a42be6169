// Saves what OpenGL has drawn.
#pragma once

#include <string>

namespace skyvale {

// Writes the back buffer, which has the given size, as an opaque BMP file; false when it cannot.
bool SaveBackBuffer(const std::string& path, int width, int height);

} // namespace skyvale
