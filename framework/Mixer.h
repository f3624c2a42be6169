// The sound device, with one stream for music and one channel for sounds. It holds on to what it was last given to
// play, so that this can outlive the object that loaded it.
#pragma once

#include <SDL_mixer.h>
#include <memory>

namespace skyvale {

using Track = std::shared_ptr<Mix_Music>;
using Chunk = std::shared_ptr<Mix_Chunk>;

class Mixer {
public:
    Mixer(); // Becomes the `ActiveMixer` if there is a device to open.
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    bool PlayMusic(const Track& track, int loops); // Takes the place of the music before.
    void HaltMusic();
    bool IsCurrent(const Track& track) const; // Playing or paused: not over, halted or replaced.

    void PlayChunk(const Chunk& chunk); // Cuts off the sound before.
    void HaltChunk();
    bool IsCurrent(const Chunk& chunk) const; // Not halted or replaced.

private:
    Track track_;
    Chunk chunk_;
};

// The mixer, or null while there is no sound device.
Mixer* ActiveMixer();

} // namespace skyvale
