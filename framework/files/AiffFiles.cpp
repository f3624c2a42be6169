// Sounds and music read AIFF files with two readers of the mixer's, and sounds read 8SVX files with the first. Music
// corrupts the heap on a rate below 1 Hz, and neither checks the channels, the count of frames or the offset of the
// samples against the file. Sounds walk the chunks with their padding and music without. So the fields are checked,
// and the mixer is given a file of the description of the samples and the samples alone.
#include "framework/files/SoundFileChecks.h"

#include <cmath>

namespace skyvale::sound_files {

namespace {

constexpr bool LowFirst = false;
constexpr std::size_t DescriptionSize = 18, RateAt = 8, SamplesHeaderSize = 8;
constexpr std::size_t VoiceHeaderSize = 20;
constexpr std::uint32_t Stereo = 6;

// An 80-bit floating-point number: a sign, a biased exponent of 15 bits and a mantissa of 64 with its leading one.
double ExtendedAt(std::string_view bytes, std::size_t offset) {
    const std::uint32_t signAndExponent = Big(bytes, offset, 2);
    const double mantissa = std::ldexp(Big(bytes, offset + 2, 4), 32) + Big(bytes, offset + 6, 4);
    const int exponent = static_cast<int>(signAndExponent & 0x7fff);
    if (exponent == 0x7fff)
        return NAN;
    return (signAndExponent & 0x8000 ? -1 : 1) * std::ldexp(mantissa, exponent - 16383 - 63);
}

std::string Form(std::string_view kind, const std::string& chunks) {
    std::string body = std::string(kind) + chunks;
    if (body.size() % 2)
        body += '\0';
    return Chunk("FORM", body, LowFirst);
}

std::optional<std::string> CheckAIFF(std::string_view file) {
    const auto chunks = FindChunks<2>(file, LowFirst, {"COMM", "SSND"});
    if (!chunks)
        return std::nullopt;
    const auto [description, samples] = *chunks;
    const std::uint32_t channels = Big(description, 0, 2), frames = Big(description, 2, 4),
                        bits = Big(description, 6, 2), offset = Big(samples, 0, 4);
    const std::uint64_t length = std::uint64_t{frames} * channels * (bits / 8);
    if (description.size() < DescriptionSize || !IsPlayableLayout(channels) || (bits != 8 && bits != 16) ||
        !IsPlayableRate(ExtendedAt(description, RateAt)) ||
        !Holds(samples, SamplesHeaderSize + std::uint64_t{offset}, length))
        return std::nullopt;
    const std::string noOffsetNorBlocks(SamplesHeaderSize, '\0');
    return Form("AIFF",
                Chunk("COMM", description.substr(0, DescriptionSize), LowFirst) +
                    Chunk("SSND", noOffsetNorBlocks + std::string(samples.substr(SamplesHeaderSize + offset, length)),
                          LowFirst));
}

// A voice of one octave of 8-bit samples, kept whole. The reader plays every octave, every channel and every kind of
// compression as one octave of raw samples.
std::optional<std::string> Check8SVX(std::string_view file) {
    const auto chunks = FindChunks<2>(file, LowFirst, {"VHDR", "BODY"});
    if (!chunks)
        return std::nullopt;
    const auto [header, samples] = *chunks;
    const auto channels = FindChunks<1>(file, LowFirst, {"CHAN"});
    if (header.size() < VoiceHeaderSize || !IsPlayableRate(Big(header, 12, 2)) || Big(header, 14, 1) != 1 ||
        Big(header, 15, 1) != 0 || (channels && Big((*channels)[0], 0, 4) == Stereo))
        return std::nullopt;
    return Form("8SVX", Chunk("VHDR", header.substr(0, VoiceHeaderSize), LowFirst) + Chunk("BODY", samples, LowFirst));
}

} // namespace

std::optional<std::string> CheckForm(std::string_view file) {
    const std::string_view kind = FileKind(file);
    if (kind == "AIFF")
        return CheckAIFF(file);
    if (kind == "8SVX")
        return Check8SVX(file);
    return std::nullopt; // The mixer reads no other kind, not even compressed AIFF.
}

} // namespace skyvale::sound_files
