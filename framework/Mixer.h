// The sound device, with one stream for music and one channel for sounds. It holds on to what it was last given to
// play, so that this can outlive the object that loaded it.
#pragma once

#include "framework/MusicStream.h"

#include <SDL_mixer.h>
#include <atomic>
#include <memory>

namespace skyvale {

using Track = std::shared_ptr<MusicStream>;
using Chunk = std::shared_ptr<Mix_Chunk>;

class Mixer {
public:
    Mixer(); // Becomes the `ActiveMixer` if there is a device to open.
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    // The music, like the sound, is shared with the audio thread, which mixes it under SDL's audio lock: every call
    // that changes what the stream plays or where takes that lock, and the stream is only ever freed outside it.
    bool PlayMusic(const Track& track, int loops); // Takes the place of the music before, and ends a pause.
    void HaltMusic();
    bool IsCurrent(const Track& track) const; // Playing or paused: not over, halted or replaced.
    void PauseMusic() { musicPaused_ = true; }
    void ResumeMusic() { musicPaused_ = false; }
    bool MusicPaused() const { return musicPaused_; }
    void SetMusicVolume(int volume); // 0 to 128 for every piece from now on; a negative one changes nothing.
    void SeekMusic(double position); // Of whichever piece plays.

    int Rate() const { return rate_; } // Of the device's frames.

    void PlayChunk(const Chunk& chunk); // Cuts off the sound before.
    void HaltChunk();
    bool IsCurrent(const Chunk& chunk) const; // Not halted or replaced.

    // The device's frame for music, as the hook of the mixer calls it.
    static constexpr int Channels = 2;
    static constexpr std::size_t FrameBytes = Channels * sizeof(std::int16_t);

private:
    static void MixMusic(void* mixer, Uint8* stream, int length);

    int rate_ = RenderRate;
    Track track_;
    MusicStream* playing_ = nullptr; // What the audio thread plays: `track_` until it is over. Under the audio lock.
    std::atomic<bool> trackIsOver_ = false;
    std::atomic<bool> musicPaused_ = false;
    std::atomic<int> musicVolume_ = MIX_MAX_VOLUME;
    Chunk chunk_;
};

// The mixer, or null while there is no sound device.
Mixer* ActiveMixer();

} // namespace skyvale
