// Creative Voice files, read by our own code: no library that is kept up plays those of more than one block. The
// blocks of samples may each have a format of their own, and blocks of silence and of continued samples come between
// them; markers, texts and repeats are passed over. Every block is judged against the bytes that the file holds when
// the file is opened, and nothing is read outside them.
#include "framework/files/AudioFiles.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace skyvale {

namespace {

enum Block : unsigned char { End = 0, Samples = 1, More = 2, Silence = 3, Extension = 8, NewSamples = 9 };
enum Codec { Unsigned8 = 0, Signed16 = 4 };

// Lowest byte first, with no check of the bounds: callers make sure beforehand that the bytes are
// there.
std::uint32_t Number(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t number = 0;
    for (int i = width - 1; i >= 0; i--)
        number = number << 8 | static_cast<unsigned char>(bytes[at + i]);
    return number;
}

// Samples of one format, or a silence.
struct Segment {
    AudioFormat Format;
    int Bytes = 1; // of each sample: 1 for unsigned 8-bit ones, 2 for signed 16-bit ones
    // Offset counts from the start of the file, and a frame holds one sample for each channel.
    std::size_t Offset = 0, Frames = 0;
    bool Silent = false;
};

// Open turns the blocks into a list of segments, and Read and Seek walk that list with next_ and
// done_. Open adds to the list without clearing it, so it must run once for each decoder.
class VocDecoder final : public AudioDecoder {
public:
    explicit VocDecoder(const std::shared_ptr<const std::string>& bytes) : bytes_(bytes) {}

    std::string Open() {
        const std::string_view file = *bytes_;
        constexpr std::size_t ShortestHeader = 26;
        if (file.size() < ShortestHeader)
            return "The file is too short";
        std::size_t at = Number(file, 20, 2);
        if (at < ShortestHeader || at > file.size())
            return "The file's header is damaged";
        std::optional<Segment> last; // for blocks that continue it
        AudioFormat extended;        // what an extension says of the next plain block, while it has a rate
        while (at < file.size() && static_cast<unsigned char>(file[at]) != End) {
            if (file.size() - at < 4)
                break;
            const auto type = static_cast<unsigned char>(file[at]);
            // A block cut short by the end of the file keeps what is there: a size of 1000 with
            // 600 bytes left counts as 600.
            const std::size_t size = std::min<std::size_t>(Number(file, at + 1, 3), file.size() - at - 4);
            const std::size_t body = at + 4;
            // Moved on before the switch, so that a continue passes over the whole block.
            at = body + size;
            Segment segment;
            switch (type) {
            case Samples:
                if (size < 2)
                    return "A block of samples is damaged";
                if (file[body + 1] != Unsigned8)
                    return "The file's samples are compressed";
                // An extension replaces this block's own rate and channels, and is then cleared so
                // that it serves one block alone. Otherwise the sound is mono: a code of 166 gives
                // 1000000 / (256 - 166) = 11111 Hz.
                segment.Format = extended.Rate ? extended : AudioFormat{RateOf(file[body]), 1};
                extended = {};
                segment.Offset = body + 2;
                segment.Frames = (size - 2) / segment.Format.Channels;
                break;
            case More:
                if (!last || last->Silent)
                    return "Samples continue a block that is not one of samples";
                // Takes over the format and the sample width; only the place and the length are
                // new.
                segment = *last;
                segment.Offset = body;
                segment.Frames = size / (segment.Bytes * segment.Format.Channels);
                break;
            case Silence:
                if (size < 3)
                    return "A block of silence is damaged";
                segment.Format = {RateOf(file[body + 2]), last ? last->Format.Channels : 1};
                // The length is stored less one, so 0 means one frame.
                segment.Frames = Number(file, body, 2) + 1;
                segment.Silent = true;
                break;
            case Extension: {
                if (size < 4)
                    return "An extension block is damaged";
                if (file[body + 2] != Unsigned8)
                    return "The file's samples are compressed";
                const int channels = file[body + 3] ? 2 : 1;
                // The stored number covers both channels together: 59732 in stereo gives 256000000
                // / 5804 = 44107, halved to 22053 Hz. The divisor is at least 1, as two bytes hold
                // no more than 65535.
                extended = {std::max(1, static_cast<int>(256000000 / (65536 - Number(file, body, 2)) / channels)),
                            channels};
                continue;
            }
            case NewSamples: {
                if (size < 12)
                    return "A block of samples is damaged";
                const std::uint32_t rate = Number(file, body, 4), bits = Number(file, body + 4, 1),
                                    codec = Number(file, body + 6, 2);
                if (!((bits == 8 && codec == Unsigned8) || (bits == 16 && codec == Signed16)))
                    return "The file's samples are compressed";
                // A rate too large for an int would turn negative in the cast; capped, it still
                // lies above HighestAudioRate.
                segment.Format = {static_cast<int>(std::min<std::uint32_t>(rate, HighestAudioRate + 1)),
                                  static_cast<int>(Number(file, body + 5, 1))};
                segment.Bytes = static_cast<int>(bits / 8);
                segment.Offset = body + 12;
                // The channels come straight from the file and have not been judged yet, so 0 must
                // not reach the division.
                if (segment.Format.Channels > 0)
                    segment.Frames = (size - 12) / (segment.Bytes * segment.Format.Channels);
                break;
            }
            default: continue; // a marker, a text or a repeat
            }
            if (!IsPlayable(segment.Format))
                return "The file's rate or number of channels cannot be played";
            // Empty blocks are remembered too, so that a later block can continue them, but they
            // are not listed: Read would return 0 for one, as it does at the end.
            last = segment;
            if (segment.Frames > 0)
                segments_.push_back(segment);
        }
        if (segments_.empty())
            return "The file holds no samples";
        return {};
    }

    std::size_t Read(std::vector<std::int16_t>& samples, AudioFormat& format) override {
        // Emptied first so that resize fills the vector with zeros, which is all that a silence
        // needs.
        samples.clear();
        if (next_ >= segments_.size())
            return 0;
        const Segment& segment = segments_[next_];
        const auto channels = static_cast<std::size_t>(segment.Format.Channels);
        const std::size_t frames = std::min(segment.Frames - done_, BlockSamples / channels);
        samples.resize(frames * channels);
        const std::string& file = *bytes_;
        const std::size_t first = segment.Offset + done_ * channels * segment.Bytes;
        // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (std::size_t i = 0; !segment.Silent && i < samples.size(); i++)
            samples[i] =
                static_cast<std::int16_t>(segment.Bytes == 1 ? (static_cast<unsigned char>(file[first + i]) - 128) * 256
                                                             : Number(file, first + 2 * i, 2));
        format = segment.Format;
        done_ += frames;
        if (done_ == segment.Frames) {
            next_++;
            done_ = 0;
        }
        return frames;
    }

    bool Rewind() override {
        next_ = done_ = 0;
        return true;
    }

    // Passes over whole segments by their length in seconds, as their rates may differ: with a
    // first segment of 1 second, 1.5 seconds lands half a second into the next. A time past the
    // end leaves the position as it was.
    void Seek(double seconds) override {
        if (!(seconds >= 0))
            return;
        for (std::size_t i = 0; i < segments_.size(); i++) {
            const double length = static_cast<double>(segments_[i].Frames) / segments_[i].Format.Rate;
            if (seconds < length) {
                next_ = i;
                done_ = static_cast<std::size_t>(seconds * segments_[i].Format.Rate);
                return;
            }
            seconds -= length;
        }
    }

    std::uint64_t ClaimedFrames() const override {
        // Counted at the rate of the first segment: 11025 frames at 11025 Hz count as 22050 in a
        // file that begins at 22050 Hz.
        double frames = 0;
        for (const Segment& segment : segments_)
            frames += static_cast<double>(segment.Frames) * segments_.front().Format.Rate / segment.Format.Rate;
        return static_cast<std::uint64_t>(frames);
    }
    std::size_t StateBytes() const override { return segments_.capacity() * sizeof(Segment); }

private:
    // A block's time constant.
    static int RateOf(char code) { return 1000000 / (256 - static_cast<unsigned char>(code)); }

    std::shared_ptr<const std::string> bytes_;
    std::vector<Segment> segments_;
    std::size_t next_ = 0, done_ = 0; // the segment, and the frames of it that have been read
};

} // namespace

std::unique_ptr<AudioDecoder> OpenVoc(const std::shared_ptr<const std::string>& bytes, std::string& refusal) {
    return OpenWith<VocDecoder>(bytes, refusal);
}

} // namespace skyvale
