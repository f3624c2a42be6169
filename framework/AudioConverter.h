// Turns decoded frames of any playable rate and number of channels into the sound device's: 16-bit stereo frames at
// its rate. Channels beyond two fold into the left and right speakers in turn; rates change by linear
// interpolation, which leaves frames at the device's own rate as they are. The work is a few steps for each frame
// that goes in or comes out, and what it holds is the block that it was last given.
#pragma once

#include "framework/files/AudioFiles.h"

#include <cstdint>
#include <span>
#include <vector>

namespace skyvale {

class AudioConverter {
public:
    explicit AudioConverter(int deviceRate) : deviceRate_(deviceRate) {}

    // The next block of the piece, after the block before is used up. Its format may differ from the one before.
    void Feed(const AudioFormat& format, std::span<const std::int16_t> samples);
    // Writes up to `frames` frames; fewer once the block is used up.
    std::size_t Pull(std::int16_t* out, std::size_t frames);
    // At the end of the piece: the last frame for as long as it lasts, which `Pull` holds back to reach the block
    // after it. Writes up to `frames` frames, and none once it is over.
    std::size_t Finish(std::int16_t* out, std::size_t frames);
    void Reset() { *this = AudioConverter(deviceRate_); }

    // How many frames a piece of that many frames at that rate becomes, at most.
    std::uint64_t DeviceFrames(std::uint64_t frames, int rate) const;

private:
    static constexpr int FractionBits = 32;
    static constexpr std::uint64_t One = std::uint64_t{1} << FractionBits;

    int deviceRate_;
    std::vector<std::int16_t> stereo_; // The block's frames, folded into two channels.
    std::size_t frames_ = 0;
    std::int16_t last_[2] = {0, 0}; // The frame before the block.
    bool started_ = false;
    // Where the next frame is taken, with the frame before the block at 0 and the block's first at `One`.
    std::uint64_t position_ = 0;
    std::uint64_t step_ = One;
};

} // namespace skyvale
