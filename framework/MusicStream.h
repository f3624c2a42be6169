// A piece of music as the sound device plays it: decoded and converted a buffer at a time, on the audio thread while
// it plays. What it keeps in memory counts against the bound for as long as it lives.
#pragma once

#include "framework/AudioConverter.h"
#include "platform/Memory.h"

#include <memory>
#include <string>

namespace skyvale {

class MusicStream {
public:
    // Null, with SDL's error set, for a file that cannot be played or does not fit the memory that is left.
    static std::shared_ptr<MusicStream> Load(const char* path, int deviceRate);

    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // From the beginning, played `loops` times as the mixer has always counted them: -1 for ever, 0 or 1 once, and
    // any other number once more than that.
    bool Start(int loops);
    // Fills the buffer with stereo frames; after the end, with silence. False once the piece is over.
    bool Render(std::int16_t* out, std::size_t frames);
    void Seek(double position);

private:
    explicit MusicStream(int deviceRate) : converter_(deviceRate) {}

    bool Decode(); // The next block; false at the end of the piece.

    platform::MemoryClaim kept_;
    std::shared_ptr<const std::string> bytes_;
    std::unique_ptr<AudioDecoder> decoder_;
    AudioConverter converter_;
    std::vector<std::int16_t> block_;
    int loopsLeft_ = 0;
    bool ending_ = false; // The decoder is done, and the converter gives its last frame.
    bool over_ = true;
    std::uint64_t madeSinceStart_ = 0; // A piece that makes no sound at all is not looped.
};

} // namespace skyvale
