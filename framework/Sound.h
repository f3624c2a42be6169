// A sound effect, decoded whole and held in memory in the device's own format. One plays at a time: a new one cuts off
// the one before.
#pragma once

#include "framework/Mixer.h"

#include <cstddef>
#include <string>

namespace skyvale {

class TsvSound {
public:
    TsvSound() = default;
    TsvSound(const TsvSound&) = delete;
    TsvSound& operator=(const TsvSound&) = delete;
    ~TsvSound(); // Stops its own sound.

    bool LoadFromFile(const std::string& fileName); // A failure keeps the sound loaded before.
    void Play();                                    // Once, from its beginning.
    void Stop();                                    // Whichever sound is playing.
    void Detach() { chunk_.reset(); }               // Gives the sound up, so that it plays on after this object's end.
    std::size_t Bytes() const { return chunk_ ? chunk_->alen : 0; } // Of its samples, which count against the bound.

private:
    Chunk chunk_;
};

} // namespace skyvale
