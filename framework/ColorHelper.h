// Colours by name.
#pragma once

#include "framework/Records.h"

namespace skyvale {

struct TsvColorHelper {
    constexpr TsvColor Black() const { return MakeColor(0, 0, 0); }
};

inline constexpr TsvColorHelper ColorHelper;

} // namespace skyvale
