// Draws rectangles into the window, each over those before it. Z is the depth, visible from 0 to 128.
#pragma once

#include "framework/Records.h"
#include "framework/SDLTextures.h"
#include "framework/Transform.h"

namespace skyvale {

// What a quad is filled with.
struct Brush {
    const Texture& Image;                      // Null for a plain colour.
    TsvColorRGBA Color = {255, 255, 255, 255}; // Multiplies the image.
    bool AlphaTest = false;                    // Leaves out the pixels that are at most a tenth opaque.
};

// Shows the whole image.
void DrawQuad(float x, float y, float w, float h, float z, const Brush& brush);

// Shows the part `clip` of an image of the given size. The image repeats to the right and downwards.
void DrawQuadClipped(TsvPoint size, TsvRect clip, TsvRect destination, float z, const Brush& brush,
                     const Transform& transform = {});

} // namespace skyvale
