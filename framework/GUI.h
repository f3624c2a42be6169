// Plain shapes, drawn at once.
#pragma once

#include "framework/Records.h"

namespace skyvale {

struct TsvGUI {
    void Box(TsvRect rect, TsvColorRGBA color) const; // A filled rectangle, blended over what is there.
};

inline constexpr TsvGUI GUIInstance;

} // namespace skyvale
