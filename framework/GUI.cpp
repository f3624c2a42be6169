/*
 * Passes a rectangle's position, size and colour to `DrawQuad`.
 */
#include "framework/GUI.h"

#include "framework/Quads.h"

namespace skyvale {

void TsvGUI::Box(TsvRect rect, TsvColorRGBA color) const {
    DrawQuad(rect.X, rect.Y, rect.W, rect.H, 0, {nullptr, color});
}

} // namespace skyvale
