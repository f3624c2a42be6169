#include "framework/AudioConverter.h"

#include <cmath>

namespace skyvale {

namespace {

std::int16_t ToSample(float value) {
    float scaled = value * 32768.0f;
    if (!(scaled == scaled)) // Not a number, as a floating-point file may hold.
        scaled = 0;
    scaled = scaled >= 32767.0f ? 32767.0f : scaled <= -32768.0f ? -32768.0f : scaled;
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
        if (channels == 1) {
            out[0] = out[1] = in[0];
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
        const std::uint64_t whole = position_ >> FractionBits;
        if (whole >= frames_) {
            // The block is used up: its last frame leads into the next one.
            position_ -= static_cast<std::uint64_t>(frames_) << FractionBits;
            last_[0] = stereo_[2 * frames_ - 2];
            last_[1] = stereo_[2 * frames_ - 1];
            frames_ = 0;
            break;
        }
        const float fraction = static_cast<float>(position_ & (One - 1)) / static_cast<float>(One);
        const float* before = whole == 0 ? last_ : stereo_.data() + 2 * (whole - 1);
        const float* after = stereo_.data() + 2 * whole;
        for (int channel = 0; channel < 2; channel++)
            out[2 * made + channel] = ToSample(before[channel] + (after[channel] - before[channel]) * fraction);
        made++;
        position_ += step_;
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
