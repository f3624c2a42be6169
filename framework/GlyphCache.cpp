#include "framework/GlyphCache.h"

#include <algorithm>
#include <cstdint>

namespace skyvale {

// FreeType makes the picture of the outline at most a pixel larger than the box on each side, with rows of whole
// 16 pixels for solid text. SDL_ttf adds the overhang of bold and italic glyphs to the rows, and that is in the box;
// slanting the outline for italics moves its top by at most a quarter of its height.
std::size_t GlyphCache::PictureBytes(int minX, int maxX, int minY, int maxY, bool italic) {
    const std::int64_t height = std::max<std::int64_t>(std::int64_t{maxY} - minY, 0) + 2;
    const std::int64_t width =
        std::max<std::int64_t>(std::int64_t{maxX} - minX, 0) + (italic ? height / 4 + 1 : 0) + 2 + 15;
    return static_cast<std::size_t>(width * height);
}

void GlyphCache::Empty(TTF_Font* font) {
    TTF_SetFontOutline(font, TTF_GetFontOutline(font)); // which lets go of every glyph
    slots_ = {};
    largest_ = 0;
    claim_.Set(0);
}

std::size_t GlyphCache::Total(const Slots& slots) {
    std::size_t total = 0;
    for (const Slot& slot : slots)
        total += slot.Pictures[0] + slot.Pictures[1];
    return total;
}

} // namespace skyvale
