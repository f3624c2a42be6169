#include "framework/AudioConverter.h"

#include <algorithm>
#include <cmath>

namespace skyvale {

namespace {

// Rounded to the nearest and clamped; a value that is not a number, as a floating-point file may hold, is silence.
std::int16_t ToSample(float value) {
    float scaled = value * 32768.0f;
    scaled = scaled == scaled ? scaled : 0.0f;
    scaled = std::min(std::max(scaled, -32768.0f), 32767.0f);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

} // namespace

void AudioConverter::Feed(const AudioFormat& format, std::span<const float> samples) {
    const auto channels = static_cast<std::size_t>(format.Channels);
    frames_ = samples.size() / channels;
    stereo_.resize(2 * frames_);
    for (std::size_t frame = 0; frame < frames_; frame++) {
        const float* in = samples.data() + frame * channels;
        float* out = stereo_.data() + 2 * frame;
        if (channels <= 2) {
            out[0] = in[0];
            out[1] = in[channels - 1];
            continue;
        }
        float sums[2] = {0, 0};
        for (std::size_t channel = 0; channel < channels; channel++)
            sums[channel % 2] += in[channel];
        out[0] = sums[0] / static_cast<float>((channels + 1) / 2);
        out[1] = sums[1] / static_cast<float>(channels / 2);
    }
    step_ = (static_cast<std::uint64_t>(format.Rate) << FractionBits) / static_cast<std::uint64_t>(deviceRate_);
    if (!started_ && frames_ > 0) {
        last_[0] = stereo_[0];
        last_[1] = stereo_[1];
        position_ = One;
        started_ = true;
    }
}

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
            const float fraction = static_cast<float>(position_) / static_cast<float>(One);
            for (int channel = 0; channel < 2; channel++)
                out[2 * made + channel] = ToSample(last_[channel] + (stereo_[channel] - last_[channel]) * fraction);
            made++;
            position_ += step_;
            continue;
        }
        // As many as are taken from within the block: each from the frame before its position and the one after.
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>((end - position_ + step_ - 1) / step_, frames - made));
        const float* frame = stereo_.data() - 2; // the frame before each whole position
        std::int16_t* to = out + 2 * made;
        if (((position_ | step_) & (One - 1)) == 0) { // on frames, as at the device's rate or a whole multiple of it
            const std::uint64_t first = position_ >> FractionBits, stride = step_ >> FractionBits;
            for (std::size_t i = 0; i < count; i++) {
                const float* at = frame + 2 * (first + i * stride);
                to[2 * i] = ToSample(at[0]);
                to[2 * i + 1] = ToSample(at[1]);
            }
        } else {
            std::uint64_t position = position_;
            for (std::size_t i = 0; i < count; i++, position += step_) {
                const float* at = frame + 2 * (position >> FractionBits);
                const float fraction = static_cast<float>(position & (One - 1)) / static_cast<float>(One);
                to[2 * i] = ToSample(at[0] + (at[2] - at[0]) * fraction);
                to[2 * i + 1] = ToSample(at[1] + (at[3] - at[1]) * fraction);
            }
        }
        made += count;
        position_ += count * step_;
    }
    return made;
}

std::size_t AudioConverter::Finish(std::int16_t* out, std::size_t frames) {
    std::size_t made = 0;
    for (; started_ && frames_ == 0 && made < frames && position_ < One; made++, position_ += step_) {
        out[2 * made] = ToSample(last_[0]);
        out[2 * made + 1] = ToSample(last_[1]);
    }
    return made;
}

std::uint64_t AudioConverter::DeviceFrames(std::uint64_t frames, int rate) const {
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(frames) * static_cast<unsigned>(deviceRate_) / static_cast<unsigned>(rate);
    return scaled >= UINT64_MAX / 2 ? UINT64_MAX / 2 : static_cast<std::uint64_t>(scaled) + 2;
}

} // namespace skyvale
