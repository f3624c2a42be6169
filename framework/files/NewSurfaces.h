// The surfaces into which the decoders write. Each size is judged before anything is allocated for it: against what
// a texture can be, and against the room left under the program's bound of memory. The surface is not counted here;
// whoever keeps it counts it.
#pragma once

#include "framework/Surfaces.h"

namespace skyvale {

// A surface of `bits` 8, 16, 24 or 32 with those masks; an 8-bit one has a palette of 256 colours, all black, of which
// `colors` count. Null with SDL's error set when it is too large or there is no room.
Surface NewSurface(std::int64_t width, std::int64_t height, int bits, std::uint32_t red = 0, std::uint32_t green = 0,
                   std::uint32_t blue = 0, std::uint32_t alpha = 0, int colors = 256);

// Bytes R, G, B in that order, or R, G, B, A.
Surface NewRGBSurface(std::int64_t width, std::int64_t height);
Surface NewRGBASurface(std::int64_t width, std::int64_t height);

// Null, with SDL's error saying that a file of that format is damaged.
std::nullptr_t Damaged(const char* format);

} // namespace skyvale
