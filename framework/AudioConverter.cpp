/*
 * Resamples blocks of 16-bit audio to stereo at the device's rate. `Feed` folds a block into
 * `stereo_` and sets the step; `Pull` walks `position_`, a fixed-point count of source frames with
 * 32 fraction bits, through it. When the block is used up, its last frame moves to `last_` and the
 * rest of the position carries over, so the sound runs on across blocks. `Feed` overwrites the
 * block, so it belongs after a `Pull` that came up short, and `Finish` after the last such `Pull`.
 */
#include "framework/AudioConverter.h"

#include <algorithm>
#include <cstring>

namespace skyvale {

void AudioConverter::Feed(const AudioFormat& format, std::span<const std::int16_t> samples) {
    const auto channels = static_cast<std::size_t>(format.Channels);
    // The number of channels must not be zero; samples beyond the last whole frame are dropped.
    frames_ = samples.size() / channels;
    stereo_.resize(2 * frames_);
    if (channels == 2) {
        std::memcpy(stereo_.data(), samples.data(), 2 * frames_ * sizeof(std::int16_t));
    } else {
        // With three channels, left averages the first and third and right has the second alone.
        // Dividing by these counts keeps the result within 16 bits.
        const auto left = static_cast<std::int32_t>((channels + 1) / 2),
                   right = static_cast<std::int32_t>(channels / 2);
        for (std::size_t frame = 0; frame < frames_; frame++) {
            const std::int16_t* in = samples.data() + frame * channels;
            std::int16_t* out = stereo_.data() + 2 * frame;
            if (channels == 1) {
                out[0] = out[1] = in[0];
                continue;
            }
            std::int32_t sums[2] = {0, 0};
            for (std::size_t channel = 0; channel < channels; channel++)
                sums[channel % 2] += in[channel];
            out[0] = static_cast<std::int16_t>(sums[0] / left);
            out[1] = static_cast<std::int16_t>(sums[1] / right);
        }
    }
    step_ = (static_cast<std::uint64_t>(format.Rate) << FractionBits) / static_cast<std::uint64_t>(deviceRate_);
    // The first frame has none before it, so it stands in for one, and starting at `One` yields it
    // unblended.
    if (!started_ && frames_ > 0) {
        last_[0] = stereo_[0];
        last_[1] = stereo_[1];
        position_ = One;
        started_ = true;
    }
}

namespace {

// Between two samples, `fraction` of the way from the first, in 32 bits.
std::int16_t Between(std::int32_t from, std::int32_t to, std::uint64_t fraction) {
    // The product needs 64 bits, as the difference can reach 65535 and the fraction almost 2^32.
    // From 100 to 200, a fraction of 2^31 gives 150.
    return static_cast<std::int16_t>(from + ((to - from) * static_cast<std::int64_t>(fraction) >> 32));
}

} // namespace

std::size_t AudioConverter::Pull(std::int16_t* out, std::size_t frames) {
    std::size_t made = 0;
    while (made < frames && frames_ > 0) {
        const std::uint64_t end = static_cast<std::uint64_t>(frames_) << FractionBits;
        if (position_ >= end) {
            // The block is used up: its last frame leads into the next one.
            position_ -= end;
            last_[0] = stereo_[2 * frames_ - 2];
            last_[1] = stereo_[2 * frames_ - 1];
            frames_ = 0;
            break;
        }
        if (position_ < One) { // between the frame before the block and its first
            for (int channel = 0; channel < 2; channel++)
                out[2 * made + channel] = Between(last_[channel], stereo_[channel], position_);
            made++;
            position_ += step_;
            continue;
        }
        // As many as are taken from within the block: each from the frame before its position and the one after.
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>((end - position_ + step_ - 1) / step_, frames - made));
        // `count` rounds up: from position 1 to an end of 4 in steps of 1.5 it is 2, for 1 and
        // 2.5.
        std::int16_t* to = out + 2 * made;
        const std::int16_t* first = stereo_.data() + 2 * ((position_ >> FractionBits) - 1); // before the position
        if (step_ == One && (position_ & (One - 1)) == 0) { // frames at the device's own rate
            std::memcpy(to, first, 2 * count * sizeof(std::int16_t));
        } else if (((position_ | step_) & (One - 1)) == 0) { // a whole multiple of it
            const std::uint64_t stride = step_ >> FractionBits;
            for (std::size_t i = 0; i < count; i++) {
                const std::int16_t* at = first + 2 * i * stride;
                to[2 * i] = at[0];
                to[2 * i + 1] = at[1];
            }
        } else {
            std::uint64_t position = position_;
            for (std::size_t i = 0; i < count; i++, position += step_) {
                const std::int16_t* at = stereo_.data() + 2 * ((position >> FractionBits) - 1);
                const std::uint64_t fraction = position & (One - 1);
                to[2 * i] = Between(at[0], at[2], fraction);
                to[2 * i + 1] = Between(at[1], at[3], fraction);
            }
        }
        made += count;
        position_ += count * step_;
    }
    return made;
}

// A block that runs out just as `Pull` fills its request still counts as present, so this writes
// nothing until another `Pull` retires it.
std::size_t AudioConverter::Finish(std::int16_t* out, std::size_t frames) {
    std::size_t made = 0;
    for (; started_ && frames_ == 0 && made < frames && position_ < One; made++, position_ += step_) {
        out[2 * made] = last_[0];
        out[2 * made + 1] = last_[1];
    }
    return made;
}

std::uint64_t AudioConverter::DeviceFrames(std::uint64_t frames, int rate) const {
    if (rate <= 0)
        return 0;
    // The product can pass 64 bits. On a 44100 Hz device, 1000 frames at 22050 Hz give 2002.
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(frames) * static_cast<unsigned>(deviceRate_) / static_cast<unsigned>(rate);
    return scaled >= UINT64_MAX / 2 ? UINT64_MAX / 2 : static_cast<std::uint64_t>(scaled) + 2;
}

} // namespace skyvale
