// What SDL_ttf keeps of the glyphs that it has drawn with one font, counted against the bound of memory by its size.
//
// SDL_ttf keeps the pictures of a glyph, one for solid and one for blended text, in a slot chosen by the character,
// of 257 slots; a glyph of another character in the same slot, and a change of the style, take their place. A glyph
// picture is as large as the glyph, so a font of large glyphs at a large size would keep gigabytes. This follows
// those slots, counts their pictures before SDL_ttf makes them and empties SDL_ttf's slots when what a font keeps
// would pass its share.
#pragma once

#include "framework/Owned.h"
#include "platform/Memory.h"

#include <SDL_ttf.h>
#include <array>
#include <cstddef>
#include <string>

namespace skyvale {

class GlyphCache {
public:
    // The most that SDL_ttf may keep of the glyph pictures of one font.
    static constexpr std::size_t Share = std::size_t{32} << 20;

    // The bytes of the picture of a glyph of this box, in pixels as SDL_ttf gives it, at most.
    static std::size_t PictureBytes(int minX, int maxX, int minY, int maxY, bool italic);

    // Counts the pictures that drawing these characters makes, as measured by `bytesOf`, before they are drawn:
    // false, counting nothing, where they alone are more than the share. Throws std::bad_alloc where they do not fit
    // into the bound, even after what the font kept was let go of.
    template <typename BytesOf>
    bool Prepare(TTF_Font* font, const std::u16string& drawn, bool blended, BytesOf bytesOf) {
        std::size_t largest = 0;
        Slots after = slots_;
        std::size_t added = Add(after, drawn, blended, bytesOf, largest);
        if (added > Share)
            return false;
        if (Total(slots_) + added > Share || !claim_.TrySet(Total(slots_) + added + largest)) {
            Empty(font);
            after = slots_;
            added = Add(after, drawn, blended, bytesOf, largest);
            claim_.Set(added + largest);
        }
        slots_ = after;
        largest_ = largest;
        return true;
    }

    // After drawing what was prepared, only what SDL_ttf keeps stays counted.
    void Drawn() { claim_.Set(Total(slots_) + largest_); }

    // Lets go of every glyph that SDL_ttf keeps of the font.
    void Empty(TTF_Font* font);

    std::size_t Bytes() const { return claim_.Bytes(); }

private:
    struct Slot {
        char16_t Character = 0;
        std::array<std::size_t, 2> Pictures{}; // solid, blended
    };
    using Slots = std::array<Slot, 257>;

    // What SDL_ttf does to its slots as it draws the characters, and the bytes of the pictures that it makes then.
    template <typename BytesOf>
    static std::size_t Add(Slots& slots, const std::u16string& drawn, bool blended, BytesOf bytesOf,
                           std::size_t& largest) {
        std::size_t added = 0;
        largest = 0;
        for (const char16_t character : drawn) {
            Slot& slot = slots[character % slots.size()];
            if (slot.Character != character)
                slot = {character, {}};
            if (slot.Pictures[blended] == 0) {
                slot.Pictures[blended] = bytesOf(character);
                added += slot.Pictures[blended];
            }
            largest = std::max(largest, slot.Pictures[blended]);
        }
        return added;
    }
    static std::size_t Total(const Slots& slots);

    Slots slots_;
    // FreeType's own picture of the glyph that was drawn last, which it keeps until it loads another.
    std::size_t largest_ = 0;
    platform::MemoryClaim claim_;
};

} // namespace skyvale
