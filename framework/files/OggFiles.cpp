// Ogg Vorbis files, read by libvorbisfile from memory. A file may chain streams of different rates and channels;
// each block says the format of the stream that its frames come from.
#include "framework/files/AudioFiles.h"
#include "framework/files/MemoryCursor.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace skyvale {

namespace {

// Whole items of size bytes.
std::size_t ReadFrom(void* out, std::size_t size, std::size_t count, void* data) {
    auto& cursor = *static_cast<MemoryCursor*>(data);
    // Guards the division below.
    if (size == 0)
        return 0;
    // With 10 bytes left, items of 4 and a count of 5, this gives 2: 8 bytes are read and the last
    // 2 stay unread. Dividing what is left avoids the product of size and count, which could
    // overflow.
    const auto whole = std::min<std::uint64_t>(static_cast<std::uint64_t>(cursor.Size() - cursor.At()) / size, count);
    return cursor.Read(out, static_cast<std::size_t>(whole) * size) / size;
}

int SeekTo(void* data, ogg_int64_t offset, int whence) {
    return static_cast<MemoryCursor*>(data)->Seek(offset, whence) ? 0 : -1;
}

long Tell(void* data) {
    return static_cast<long>(static_cast<MemoryCursor*>(data)->At());
}

// There is no close callback: the cursor is a member of the decoder and goes with it.
constexpr ov_callbacks Callbacks = {ReadFrom, SeekTo, nullptr, Tell};

class OggDecoder final : public AudioDecoder {
public:
    explicit OggDecoder(const std::shared_ptr<const std::string>& bytes) : cursor_{bytes} {}
    // The library keeps the address of cursor_, and file_ owns memory that ov_clear frees, so a
    // copy would share both.
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;
    ~OggDecoder() override {
        // Set only once the library has opened the file; after a failed open there is nothing left
        // to clear.
        if (open_)
            ov_clear(&file_);
    }

    std::string Open() {
        if (ov_open_callbacks(&cursor_, &file_, nullptr, 0, Callbacks) != 0)
            return "The file is no Ogg Vorbis file, or it is damaged";
        open_ = true;
        if (!ReadFormat(-1))
            return "The file's rate or number of channels cannot be played";
        // The total over all chained streams; an error is negative and counts as 0.
        const ogg_int64_t frames = ov_pcm_total(&file_, -1);
        claimed_ = frames > 0 ? static_cast<std::uint64_t>(frames) : 0;
        return {};
    }

    std::size_t Read(std::vector<std::int16_t>& samples, AudioFormat& format) override {
        constexpr int MostEmptyTurns = 64; // A file of holes and damaged packets is over after a few.
        samples.resize(BlockSamples);
        for (int turn = 0; turn < MostEmptyTurns; turn++) {
            int section = 0;
            // Asks for little-endian, 16-bit, signed samples. One call returns data of a single
            // stream, so a block never mixes formats.
            const long bytes = ov_read(&file_, reinterpret_cast<char*>(samples.data()),
                                       static_cast<int>(BlockSamples * sizeof(std::int16_t)), 0, 2, 1, &section);
            // Zero is the end of the file, and codes below OV_HOLE are errors that end the
            // reading.
            if (bytes == 0 || bytes < OV_HOLE)
                break;
            if (bytes < 0)
                continue; // a hole in the data, over which the decoder goes on
            // section_ takes the new number before the format is read, so later blocks of the same
            // stream skip the lookup.
            if (section != section_ && !ReadFormat(section_ = section))
                break;
            // In stereo, 4096 bytes are 2048 samples, or 1024 frames.
            const std::size_t frames = static_cast<std::size_t>(bytes) / sizeof(std::int16_t) / format_.Channels;
            samples.resize(frames * format_.Channels);
            format = format_;
            if (frames > 0)
                return frames;
            // The buffer was just cut to nothing, and the next turn again tells the library that
            // it has room for BlockSamples.
            samples.resize(BlockSamples);
        }
        samples.clear();
        format = format_;
        return 0;
    }

    bool Rewind() override {
        section_ = 0;
        return ov_pcm_seek(&file_, 0) == 0 && ReadFormat(-1);
    }

    void Seek(double seconds) override {
        // The comparison also turns away NaN. section_ may be stale after the jump, but Read then
        // sees another number and reads the format again.
        if (seconds >= 0 && ov_time_seek(&file_, seconds) == 0)
            ReadFormat(-1);
    }

    std::uint64_t ClaimedFrames() const override { return claimed_; }
    // The decoder's state and buffers, as measured for a stereo stream.
    std::size_t StateBytes() const override { return 256 << 10; }

private:
    // A section of -1 means the stream at the current position.
    bool ReadFormat(int section) {
        const vorbis_info* info = ov_info(&file_, section);
        if (!info)
            return false;
        // The clamp makes the rate fit an int, yet keeps one that is too high above
        // HighestAudioRate.
        format_ = {static_cast<int>(std::clamp<long>(info->rate, 0, HighestAudioRate + 1)), info->channels};
        return IsPlayable(format_);
    }

    MemoryCursor cursor_;
    OggVorbis_File file_{};
    bool open_ = false;
    AudioFormat format_;
    int section_ = 0;
    std::uint64_t claimed_ = 0;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenOgg(const std::shared_ptr<const std::string>& bytes, std::string& refusal) {
    return OpenWith<OggDecoder>(bytes, refusal);
}

} // namespace skyvale
