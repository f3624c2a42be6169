// Sound files of the formats that the mixer reads, written byte by byte. The samples are square waves of a level, at
// the rate of the sound device, so that a recording shows which file was played.
#pragma once

#include "tests/support/Bytes.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

constexpr int Rate = 22050, Frames = 2205, FramesPerHalfWave = 50;

inline std::string BigEndian(std::uint32_t number, int size) {
    std::string bytes = BytesOf(number, size);
    return {bytes.rbegin(), bytes.rend()};
}

inline int Sign(int frame) {
    return frame / FramesPerHalfWave % 2 ? -1 : 1;
}

// Samples of 8 or 16 bits, each channel alike. Eight bits carry the level's high byte, unsigned or signed.
inline std::string Square(int level, int channels = 1, int bits = 16, bool bigEndian = false,
                          bool signedBytes = false) {
    std::string samples;
    for (int frame = 0; frame < Frames; frame++)
        for (int channel = 0; channel < channels; channel++) {
            const int sample = Sign(frame) * level;
            if (bits == 8)
                samples += static_cast<char>((sample >> 8) + (signedBytes ? 0 : 128));
            else
                samples += bigEndian ? BigEndian(sample, 2) : BytesOf(sample, 2);
        }
    return samples;
}

// RIFF chunks have their size low byte first; IFF chunks have it high byte first, and padding to an even size.
inline std::string RiffChunk(const std::string& name, const std::string& body) {
    return name + BytesOf(body.size(), 4) + body;
}
inline std::string IffChunk(const std::string& name, const std::string& body) {
    return name + BigEndian(body.size(), 4) + body + std::string(body.size() % 2, '\0');
}

struct WaveFormat {
    int Encoding = 1, Channels = 1, Rate = sounds::Rate, Align = 2, Bits = 16;
    std::string Extra{}; // after the first 16 bytes
};

inline std::string WaveFormatChunk(const WaveFormat& format) {
    return RiffChunk("fmt ", BytesOf(format.Encoding, 2) + BytesOf(format.Channels, 2) + BytesOf(format.Rate, 4) +
                                 BytesOf(format.Rate * format.Align, 4) + BytesOf(format.Align, 2) +
                                 BytesOf(format.Bits, 2) + format.Extra);
}

inline std::string Wave(const WaveFormat& format, const std::string& samples, const std::string& before = "") {
    return RiffChunk("RIFF", "WAVE" + before + WaveFormatChunk(format) + RiffChunk("data", samples));
}

inline std::string PCM(int level, int channels = 1, int bits = 16) {
    return Wave({.Channels = channels, .Align = channels * bits / 8, .Bits = bits}, Square(level, channels, bits));
}

// Blocks of 4-bit ADPCM whose nibbles are all 0, which keeps each block at the level of its first samples.
struct ADPCM {
    int Level, Channels = 1, Align = 256, Blocks = 8, Coefficients = 7, StepIndex = 0;
    int Bits = 4, Rate = sounds::Rate;
    int SamplesPerBlock = 0; // 0 for the count that the block align leaves room for

    std::string MS() const {
        const int perBlock = SamplesPerBlock ? SamplesPerBlock : (Align - 7 * Channels) * 2 / Channels + 2;
        constexpr int Standard[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
        std::string coefficients;
        for (int i = 0; i < Coefficients; i++)
            coefficients += BytesOf(Standard[i % 7][0], 2) + BytesOf(Standard[i % 7][1], 2);
        const std::string extra = BytesOf(perBlock, 2) + BytesOf(Coefficients, 2) + coefficients;
        std::string samples;
        for (int block = 0; block < Blocks; block++) {
            const int sample = Sign(block * FramesPerHalfWave) * Level;
            std::string header = std::string(Channels, '\0');
            for (int field = 0; field < 3; field++)
                for (int channel = 0; channel < Channels; channel++)
                    header += BytesOf(field == 0 ? 16 : sample, 2); // the step, then two samples
            samples += header.append(std::max(Align - static_cast<int>(header.size()), 0), '\0').substr(0, Align);
        }
        return Wave({2, Channels, Rate, Align, Bits, BytesOf(extra.size(), 2) + extra}, samples);
    }

    std::string IMA() const {
        const int perBlock = SamplesPerBlock ? SamplesPerBlock : (Align - 4 * Channels) * 2 / Channels + 1;
        std::string samples;
        for (int block = 0; block < Blocks; block++) {
            std::string header;
            for (int channel = 0; channel < Channels; channel++)
                header += BytesOf(Sign(block * FramesPerHalfWave) * Level, 2) + BytesOf(StepIndex, 1) + '\0';
            samples += header.append(std::max(Align - static_cast<int>(header.size()), 0), '\0').substr(0, Align);
        }
        return Wave({0x11, Channels, Rate, Align, Bits, BytesOf(2, 2) + BytesOf(perBlock, 2)}, samples);
    }
};

// An 80-bit floating-point number, high byte first.
inline std::string Extended(double number) {
    int exponent = 0;
    const double fraction = std::frexp(number, &exponent); // in [0.5, 1)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return BigEndian(exponent - 1 + 16383, 2) + BigEndian(mantissa >> 32, 4) + BigEndian(mantissa, 4);
}

struct AIFF {
    int Level, Channels = 1, Bits = 16;
    std::string Rate = Extended(sounds::Rate);
    std::string Before{}; // chunks before the description

    std::string File() const {
        const std::string description = BigEndian(Channels, 2) + BigEndian(Frames, 4) + BigEndian(Bits, 2) + Rate;
        const std::string samples = std::string(8, '\0') + Square(Level, Channels, Bits, true, true);
        return IffChunk("FORM", "AIFF" + Before + IffChunk("COMM", description) + IffChunk("SSND", samples));
    }
};

// The same samples, with the compression that says that there is none.
inline std::string AIFC(int level) {
    const std::string description = BigEndian(1, 2) + BigEndian(Frames, 4) + BigEndian(16, 2) + Extended(Rate) +
                                    "NONE" + '\x0e' + "not compressed" + '\0';
    return IffChunk("FORM", "AIFC" + IffChunk("FVER", BigEndian(0xa2805140, 4)) + IffChunk("COMM", description) +
                                IffChunk("SSND", std::string(8, '\0') + Square(level, 1, 16, true)));
}

// An Amiga voice: one octave of signed 8-bit samples.
inline std::string EightSVX(int level, int rate = Rate, int octaves = 1, int compression = 0) {
    const std::string header = BigEndian(Frames, 4) + BigEndian(0, 4) + BigEndian(0, 4) + BigEndian(rate, 2) +
                               static_cast<char>(octaves) + static_cast<char>(compression) + BigEndian(0x10000, 4);
    return IffChunk("FORM", "8SVX" + IffChunk("VHDR", header) + IffChunk("BODY", Square(level, 1, 8, false, true)));
}

struct VocBlock {
    int Kind;
    std::string Body;
};

inline std::string Voc(const std::vector<VocBlock>& blocks) {
    std::string file = "Creative Voice File\x1a" + BytesOf(26, 2) + BytesOf(0x10a, 2) + BytesOf(0x1129, 2);
    for (const auto& [kind, body] : blocks)
        file += static_cast<char>(kind) + BytesOf(body.size(), 3) + body;
    return file + '\0';
}

// The rate's code in the oldest blocks.
inline char RateCode(int rate) {
    return static_cast<char>(256 - 1000000 / rate);
}

inline VocBlock VocSamples(int level, int rate = Rate) {
    return {1, RateCode(rate) + std::string(1, '\0') + Square(level, 1, 8)};
}

inline VocBlock VocNewSamples(int level, int rate = Rate, int bits = 16, int channels = 1, int codec = 4) {
    return {9, BytesOf(rate, 4) + static_cast<char>(bits) + static_cast<char>(channels) + BytesOf(codec, 2) +
                   std::string(4, '\0') + Square(level, channels, bits)};
}

// The code of an extension's rate, for stereo.
inline VocBlock VocExtension(int rate = Rate, int stereo = 1) {
    return {8, BytesOf(65536 - 256000000 / ((1 + stereo) * rate), 2) + '\0' + static_cast<char>(stereo)};
}

// One note on a piano for half a second.
inline std::string MIDI() {
    const std::string track = std::string("\x00\xc0\x00", 3) + std::string("\x00\x90\x3c\x64", 4) +
                              std::string("\x60\x80\x3c\x00", 4) + std::string("\x00\xff\x2f\x00", 4);
    return "MThd" + BigEndian(6, 4) + BigEndian(0, 2) + BigEndian(1, 2) + BigEndian(96, 2) + "MTrk" +
           BigEndian(track.size(), 4) + track;
}

// A module of four channels that plays one sample once.
inline std::string Module() {
    constexpr int Samples = 31, SampleWords = 1000;
    std::string file = std::string("tone").append(16, '\0');
    for (int sample = 0; sample < Samples; sample++)
        file += std::string(22, '\0') + BigEndian(sample == 0 ? SampleWords : 0, 2) + '\0' +
                static_cast<char>(sample == 0 ? 64 : 0) + BigEndian(0, 2) + BigEndian(1, 2);
    file += std::string("\x01\x7f", 2) + std::string(128, '\0') + "M.K.";
    std::string pattern(1024, '\0');
    pattern.replace(0, 4, "\x01\xac\x10\x00", 4); // the first sample, at the period of a C
    std::string samples;
    for (int i = 0; i < 2 * SampleWords; i++)
        samples += static_cast<char>(Sign(i) * 32);
    return file + pattern + samples;
}

} // namespace sounds
