// What SDL plays, written to a file in place of a sound device, and tones to recognise in it. Some versions of SDL
// record at a sample rate of their own, so lengths are counted in a tone's pulses and levels are rounded to hundreds.
#pragma once

#include "platform/Files.h"
#include "tests/support/Bytes.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

constexpr int PulsesPerSecond = 441;

// A stereo WAV file of a square wave that swings between the level and its negative, one pulse each way.
inline std::string ToneFile(int level, int pulses) {
    constexpr int Rate = 22050, SamplesPerPulse = 2 * Rate / PulsesPerSecond;
    std::string samples;
    for (int i = 0; i < pulses * SamplesPerPulse; i++)
        samples += BytesOf(i / SamplesPerPulse % 2 ? -level : level, 2);
    const std::string format =
        BytesOf(1, 2) + BytesOf(2, 2) + BytesOf(Rate, 4) + BytesOf(Rate * 4, 4) + BytesOf(4, 2) + BytesOf(16, 2);
    const auto chunk = [](const char* name, const std::string& body) { return name + BytesOf(body.size(), 4) + body; };
    return chunk("RIFF", "WAVE" + chunk("fmt ", format) + chunk("data", samples));
}

// Records every sound device that this process, or a program that it starts, opens from now on.
class AudioRecording {
public:
    AudioRecording() {
        setenv("SDL_AUDIODRIVER", "disk", true);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), true);
    }
    ~AudioRecording() { unsetenv("SDL_AUDIODRIVER"); }

    // What the left speaker has played so far.
    std::vector<int> Samples() const {
        const std::string bytes = ReadTestFile(path_).value_or("");
        std::vector<int> samples(bytes.size() / 4);
        for (std::size_t i = 0; i < samples.size(); i++)
            samples[i] = static_cast<std::int16_t>(NumberAt(bytes, i * 4, 2));
        return samples;
    }

    // How many pulses of that level have been played. One that a pause cuts in two may count twice.
    int PulsesAt(int level) const {
        const std::vector<int> samples = Samples();
        int pulses = 0;
        for (auto begin = samples.begin(); begin != samples.end();) {
            const auto end = std::find_if(begin + 1, samples.end(), [&](int sample) { return sample * *begin <= 0; });
            pulses += IsAt(begin[(end - begin) / 2], level);
            begin = end;
        }
        return pulses;
    }

    // Waits until what is mixed from now on has that level, which is 0 for silence.
    [[nodiscard]] bool Hears(int level) const {
        constexpr int Block = 4096;
        const std::size_t afterTheMixed = Samples().size() + 4 * Block;
        return Eventually([&] {
            const std::vector<int> samples = Samples();
            const auto isAtLevel = [=](int sample) { return IsAt(sample, level); };
            return samples.size() >= afterTheMixed &&
                   std::count_if(samples.end() - Block, samples.end(), isAtLevel) > Block * 3 / 4;
        });
    }

private:
    static bool IsAt(int sample, int level) { return std::abs(std::abs(sample) - level) < 50; }

    std::string path_ = std::filesystem::absolute("recording.raw");
};
