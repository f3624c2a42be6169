// Sounds read WAV files with SDL's loader, which divides by the block align of ADPCM samples unchecked and decodes
// 8-bit or 3-channel ADPCM as if it were 4-bit and stereo. Music reads them with the mixer's own reader, which frees
// twice what it read when the first chunk is neither a list nor the format, and can loop for ever on padding. Both
// walk the chunks as if there were none. So the format is checked against what each encoding needs, and the mixer is
// given a file of the format and the samples alone.
#include "framework/files/SoundFileChecks.h"

namespace skyvale::sound_files {

namespace {

constexpr std::uint32_t PCM = 1, MSADPCM = 2, IMAADPCM = 0x11;
constexpr std::size_t FormatSize = 16, IMAFormatSize = 20, MSFormatSize = 22, CoefficientSize = 4;
constexpr std::uint32_t MSBlockHeaderSize = 7, IMABlockHeaderSize = 4;
constexpr std::uint32_t StandardCoefficients = 7, HighestStepIndex = 88;

// Each block of ADPCM samples begins with two samples and ends in 4-bit ones.
bool IsPlainMSADPCM(std::string_view format, std::uint32_t channels, std::uint32_t align) {
    const std::uint32_t perBlock = Little(format, 18, 2), coefficients = Little(format, 20, 2);
    if (format.size() < MSFormatSize || format.size() < MSFormatSize + CoefficientSize * coefficients ||
        coefficients < StandardCoefficients || channels > 2 || align < MSBlockHeaderSize * channels)
        return false;
    return perBlock >= 2 && perBlock <= (align - MSBlockHeaderSize * channels) * 2 / channels + 2;
}

// Each block begins with a sample and an index into the table of steps for each channel, then holds groups of eight
// 4-bit samples of each channel in turn.
bool IsPlainIMAADPCM(std::string_view format, std::uint32_t channels, std::uint32_t align, std::string_view samples) {
    const std::uint32_t perBlock = Little(format, 18, 2);
    if (format.size() < IMAFormatSize || channels > 2 || align < IMABlockHeaderSize * channels ||
        align % (IMABlockHeaderSize * channels) != 0 ||
        perBlock != (align - IMABlockHeaderSize * channels) * 2 / channels + 1)
        return false;
    for (std::size_t block = 0; block < samples.size(); block += align)
        for (std::uint32_t channel = 0; channel < channels; channel++) {
            const std::size_t header = block + IMABlockHeaderSize * channel;
            if (header + IMABlockHeaderSize <= samples.size() && Little(samples, header + 2, 1) > HighestStepIndex)
                return false;
        }
    return true;
}

bool IsPlainFormat(std::string_view format, std::string_view samples) {
    if (format.size() < FormatSize)
        return false;
    const std::uint32_t encoding = Little(format, 0, 2), channels = Little(format, 2, 2), rate = Little(format, 4, 4),
                        align = Little(format, 12, 2), bits = Little(format, 14, 2);
    if (!IsPlayableLayout(channels) || !IsPlayableRate(rate))
        return false;
    switch (encoding) {
    case PCM: // Both readers make the block align of the channels and the bits, whatever the file says.
        return bits == 8 || bits == 16;
    case MSADPCM: return bits == 4 && IsPlainMSADPCM(format, channels, align);
    case IMAADPCM: return bits == 4 && IsPlainIMAADPCM(format, channels, align, samples);
    default: // Neither reader knows another encoding.
        return false;
    }
}

} // namespace

std::optional<std::string> CheckWave(std::string_view file) {
    constexpr bool LowFirst = true;
    if (!file.starts_with("RIFF") || FileKind(file) != "WAVE")
        return std::nullopt;
    const auto chunks = FindChunks<2>(file, LowFirst, {"fmt ", "data"});
    if (!chunks || !IsPlainFormat((*chunks)[0], (*chunks)[1]))
        return std::nullopt;
    return Chunk("RIFF", "WAVE" + Chunk("fmt ", (*chunks)[0], LowFirst) + Chunk("data", (*chunks)[1], LowFirst),
                 LowFirst);
}

} // namespace skyvale::sound_files
