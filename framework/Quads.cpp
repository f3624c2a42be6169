/*
 * Turns rectangles into four textured corners and queues them in the active window's batch, or
 * drops them when no window is open. Both public functions express the source as fractions of the
 * image and leave the rest to `Draw`.
 */
#include "framework/Quads.h"

#include "framework/Window.h"

#include <algorithm>
#include <cmath>

namespace skyvale {

namespace {

struct Area {
    float X, Y, W, H;
};

Area ToArea(TsvRect rect) {
    return {float(rect.X), float(rect.Y), float(rect.W), float(rect.H)};
}

bool IsFinite(const Vertex& vertex) {
    // One corner value that is infinite or not a number spoils the whole sum, so one test covers
    // all three.
    return std::isfinite(vertex.Position.X + vertex.Position.Y + vertex.Position.Z);
}

void Draw(Area source, Area destination, float z, const Brush& brush, const Transform& transform) {
    TsvWindow* window = ActiveWindow();
    if (!window || !window->IsOpen())
        return;
    const auto corner = [&](float right, float down) {
        return Vertex{transform.Apply(destination.X + right * destination.W, destination.Y + down * destination.H, -z),
                      {source.X + right * source.W, source.Y + down * source.H},
                      brush.Color};
    };
    // The corners go round the edge, as `GL_QUADS` needs; row by row they would cross.
    const std::array corners = {corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0)};
    // OpenGL does not say what it draws for a corner that is not a number.
    if (std::all_of(corners.begin(), corners.end(), IsFinite))
        window->Quads.Add(corners, brush.Image, brush.AlphaTest);
}

} // namespace

void DrawQuad(float x, float y, float w, float h, float z, const Brush& brush) {
    Draw({0, 0, 1, 1}, {x, y, w, h}, z, brush, {});
}

void DrawQuadClipped(TsvPoint size, TsvRect clip, TsvRect destination, float z, const Brush& brush,
                     const Transform& transform) {
    if (size.X < 1 || size.Y < 1)
        return;
    // A negative start moves to 0 but the size stays: X = -8 with W = 32 shows 0 to 32.
    const Area part = ToArea({std::max(clip.X, 0), std::max(clip.Y, 0), clip.W, clip.H});
    // In an image 64 wide, X = 16 and W = 32 become 0.25 and 0.5.
    Draw({part.X / size.X, part.Y / size.Y, part.W / size.X, part.H / size.Y}, ToArea(destination), z, brush,
         transform);
}

} // namespace skyvale
