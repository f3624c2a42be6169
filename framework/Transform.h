// Where a shape goes: it is scaled, then rotated, then moved.
#pragma once

#include "framework/Records.h"

#include <array>

namespace skyvale {

class Transform {
public:
    Transform() = default; // Leaves every point where it is.
    // Rotates clockwise on the screen for the axis (0, 0, 1), and not at all for an axis without a length.
    Transform(TsvFloatPoint scale, float degrees, TsvFloatVector axis, TsvFloatPoint translation);

    TsvFloatVector Apply(float x, float y, float z) const {
        const auto times = [=](TsvFloatVector row) { return row.X * x + row.Y * y + row.Z * z; };
        return {times(rows_[0]) + translation_.X, times(rows_[1]) + translation_.Y, times(rows_[2])};
    }

private:
    std::array<TsvFloatVector, 3> rows_ = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    TsvFloatPoint translation_;
};

} // namespace skyvale
