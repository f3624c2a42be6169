// The names that scripts have for keys and mouse buttons.
#pragma once

#include <span>

namespace skyvale {

struct InputConstant {
    const char* Name;
    int Value; // SDL's number
};

std::span<const InputConstant> InputConstants();

} // namespace skyvale
