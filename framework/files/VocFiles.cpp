// Sounds read VOC files with a reader of the mixer's, which takes the rate, the channels and the size of a sample
// from its blocks unchecked: a rate of 1 Hz or no channels crash it, a mono extension divides by zero, a block between
// an extension and its samples is freed twice, and samples of a new format are played in the format of the first. It
// also misreads the blocks after a marker, and drops silence after samples that are not of the oldest kind. So every
// block is checked, and the samples must keep one format throughout.
#include "framework/files/SoundFileChecks.h"

namespace skyvale::sound_files {

namespace {

// The kinds of block, with what each holds. Text, the end of a repeat and kinds that came later are passed over.
enum Block : std::uint8_t {
    End = 0,
    Samples = 1,     // a rate's code, a codec, then 8-bit samples
    MoreSamples = 2, // in the format of the samples before
    Silence = 3,     // a count of samples, a rate's code
    Marker = 4,      // a number
    Repeat = 6,      // a count of times, up to the block that ends the repeat
    Extension = 8,   // a longer rate's code, a codec and the channels, for the next block of samples
    NewSamples = 9,  // a rate, bits, channels and a codec, then the samples
};

constexpr std::size_t HeaderSize = 26, BlockHeaderSize = 4;
constexpr std::size_t SamplesHeaderSize = 2, SilenceSize = 3, ExtensionSize = 4, NewSamplesHeaderSize = 12;
constexpr std::uint32_t UnsignedBytes = 0, SignedWords = 4, StereoExtension = 1;

struct Format {
    std::uint32_t Rate = 0, Channels = 0, Bits = 0;
    bool OldestKind = false; // Only these can be followed by silence.

    std::uint32_t FrameSize() const { return Channels * Bits / 8; }
    bool operator==(const Format&) const = default;
};

// The rate that a code of one byte stands for, in the way of the oldest blocks.
std::uint32_t ShortCodeRate(std::uint32_t code) {
    return 1000000 / (256 - code);
}

} // namespace

bool IsPlainVoc(std::string_view file) {
    if (!file.starts_with("Creative Voice File\x1a") || Little(file, 20, 2) < HeaderSize)
        return false;
    std::optional<Format> format, extended;
    const auto addSamples = [&](const Format& next, std::size_t length) {
        if (format && *format != next)
            return false;
        format = next;
        return IsPlayableRate(next.Rate) && IsPlayableLayout(next.Channels) && length % next.FrameSize() == 0;
    };
    for (std::size_t at = Little(file, 20, 2); at < file.size() && file[at] != End;) {
        const auto kind = static_cast<std::uint8_t>(file[at]);
        const std::uint32_t size = Little(file, at + 1, 3);
        const std::string_view body = file.substr(std::min(file.size(), at + BlockHeaderSize)).substr(0, size);
        if (!Holds(file, at + BlockHeaderSize, size) || (extended && kind != Samples))
            return false;
        switch (kind) {
        case Samples:
            if (size < SamplesHeaderSize || Little(body, 1, 1) != UnsignedBytes ||
                !addSamples(extended.value_or(Format{ShortCodeRate(Little(body, 0, 1)), 1, 8, true}),
                            size - SamplesHeaderSize))
                return false;
            extended.reset();
            break;
        case MoreSamples:
            if (!format || !addSamples(*format, size))
                return false;
            break;
        case Silence:
            if (size < SilenceSize || !format || !format->OldestKind || format->Channels != 1 ||
                !IsPlayableRate(ShortCodeRate(Little(body, 2, 1))))
                return false;
            break;
        case Marker: return false;
        case Repeat:
            if (size < 2)
                return false;
            break;
        case Extension: { // A mono one makes the reader divide by zero.
            const std::uint32_t code = Little(body, 0, 2);
            if (size < ExtensionSize || Little(body, 2, 1) != UnsignedBytes || Little(body, 3, 1) != StereoExtension)
                return false;
            extended = Format{256000000 / (2 * (65536 - code)), 2, 8, false};
            break;
        }
        case NewSamples: {
            const std::uint32_t bits = Little(body, 4, 1), codec = Little(body, 6, 2);
            if (size < NewSamplesHeaderSize ||
                (!(bits == 8 && codec == UnsignedBytes) && !(bits == 16 && codec == SignedWords)) ||
                !addSamples({Little(body, 0, 4), Little(body, 5, 1), bits, false}, size - NewSamplesHeaderSize))
                return false;
            break;
        }
        default: break;
        }
        at += BlockHeaderSize + size;
    }
    return !extended;
}

} // namespace skyvale::sound_files
