#include "framework/Transform.h"

#include <cmath>
#include <numbers>

namespace skyvale {

Transform::Transform(TsvFloatPoint scale, float degrees, TsvFloatVector axis, TsvFloatPoint translation)
    : translation_(translation) {
    const float length = degrees == 0 ? 0 : std::hypot(axis.X, axis.Y, axis.Z);
    if (length > 0) {
        const float x = axis.X / length, y = axis.Y / length, z = axis.Z / length;
        const float radians = degrees * std::numbers::pi_v<float> / 180;
        const float s = std::sin(radians), t = 1 - std::cos(radians);
        // The diagonal is written so that rounding cannot move a point along the axis, out of the visible depths.
        rows_ = {{{1 - t * (1 - x * x), t * x * y - s * z, t * x * z + s * y},
                  {t * x * y + s * z, 1 - t * (1 - y * y), t * y * z - s * x},
                  {t * x * z - s * y, t * y * z + s * x, 1 - t * (1 - z * z)}}};
    }
    for (TsvFloatVector& row : rows_) {
        row.X *= scale.X;
        row.Y *= scale.Y;
    }
}

} // namespace skyvale
