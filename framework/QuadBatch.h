// Collects quads and hands each run with the same texture to OpenGL in one call, in the order in which they came.
// Calls and changes of state cost a driver far more than small quads do.
#pragma once

#include "framework/Records.h"
#include "framework/SDLTextures.h"

#include <array>
#include <vector>

namespace skyvale {

struct Vertex {
    TsvFloatVector Position;
    TsvFloatPoint TexturePoint;
    TsvColorRGBA Color;
};

class QuadBatch {
public:
    void Add(const std::array<Vertex, 4>& corners, const Texture& texture, bool alphaTest);
    void Flush(); // Draws what has been collected, blended over what is there.

private:
    std::vector<Vertex> vertices_;
    Texture texture_; // Held, because its sprite may be gone before the run is drawn.
    bool alphaTest_ = false;
};

} // namespace skyvale
