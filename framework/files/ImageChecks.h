// Whole-file checks of the formats that SDL_image decodes by itself. SDL_image reads what a file says of itself
// without asking whether the file holds it, and asks SDL for a surface of any size that it gives, for which SDL sums
// the bytes in 32 bits. Each check is true when the decoder stays inside the file and inside its surfaces, and when
// that surface can become a texture.
#pragma once

#include <string_view>

namespace skyvale {

bool CheckBMP(std::string_view bytes);
bool CheckICO(std::string_view bytes); // Also cursors, which differ only in their type.
bool CheckJPEG(std::string_view bytes);
bool CheckLBM(std::string_view bytes);
bool CheckPCX(std::string_view bytes);
bool CheckPNM(std::string_view bytes);
bool CheckTGA(std::string_view bytes);
bool CheckXCF(std::string_view bytes);
bool CheckXV(std::string_view bytes);

} // namespace skyvale
