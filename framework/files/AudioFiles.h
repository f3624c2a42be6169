// Reads sound and music files with the decoders that the framework chooses for each format. The bytes of a file are
// judged by the library that decodes them and by nothing else: what it read of a length, a rate or a channel count is
// what the caller judges before it allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skyvale {

// How the samples of a block are laid out. The library that read them says so, and may change its mind between
// blocks.
struct AudioFormat {
    int Rate = 0;     // frames a second, between LowestAudioRate and HighestAudioRate
    int Channels = 0; // between 1 and MostAudioChannels
};

constexpr int LowestAudioRate = 1, HighestAudioRate = 768000, MostAudioChannels = 64;

// The rate at which tracker modules and MIDI files are rendered: the one that the sound device is asked for.
constexpr int RenderRate = 22050;

// A file being decoded. Each is used by one thread at a time.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // The next block of frames, of 16-bit samples, interleaved, and its format; none at the end of the piece or where
    // the rest is damaged. A block holds at most BlockSamples samples.
    virtual std::size_t Read(std::vector<std::int16_t>& samples, AudioFormat& format) = 0;
    // Back to the beginning; false when the decoder cannot start again.
    virtual bool Rewind() = 0;
    // To the position that a game names: seconds from the beginning, or the order of a tracker module.
    virtual void Seek(double position) = 0;

    // The length as the library read it from the file, in frames of the first block's format, where it says one.
    virtual std::uint64_t ClaimedFrames() const { return 0; }
    // What the decoder keeps in memory besides its file's bytes, as far as it can be known.
    virtual std::size_t StateBytes() const = 0;
};

constexpr std::size_t BlockSamples = 16384;

// The file's own contents decide the format. Null, with the reason, for a file that no decoder reads; tracker
// modules and MIDI files are refused as sounds. The decoder reads from `bytes` for as long as it lives.
std::unique_ptr<AudioDecoder> OpenAudio(const std::shared_ptr<const std::string>& bytes, bool asSound,
                                        std::string& refusal);

// The readers of each library, for `OpenAudio`.
std::unique_ptr<AudioDecoder> OpenSampled(const std::shared_ptr<const std::string>& bytes, std::string& refusal);
std::unique_ptr<AudioDecoder> OpenOgg(const std::shared_ptr<const std::string>& bytes, std::string& refusal);
std::unique_ptr<AudioDecoder> OpenVoc(const std::shared_ptr<const std::string>& bytes, std::string& refusal);
std::unique_ptr<AudioDecoder> OpenMp3(const std::shared_ptr<const std::string>& bytes, std::string& refusal);
std::unique_ptr<AudioDecoder> OpenModule(const std::shared_ptr<const std::string>& bytes, std::string& refusal);
std::unique_ptr<AudioDecoder> OpenMidi(const std::shared_ptr<const std::string>& bytes, std::string& refusal);

// A decoder of the kind made for the bytes, once its `Open` has found nothing against them; else null, with the reason.
template <class Decoder>
std::unique_ptr<AudioDecoder> OpenWith(const std::shared_ptr<const std::string>& bytes, std::string& refusal) {
    auto decoder = std::make_unique<Decoder>(bytes);
    refusal = decoder->Open();
    if (!refusal.empty())
        return nullptr;
    return decoder;
}

// Whether a format that a library read is one that a game can play.
inline bool IsPlayable(const AudioFormat& format) {
    return format.Rate >= LowestAudioRate && format.Rate <= HighestAudioRate && format.Channels >= 1 &&
           format.Channels <= MostAudioChannels;
}

} // namespace skyvale
