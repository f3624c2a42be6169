// MP3 files, read by libmpg123 from memory. Its frames may change their rate and channels from one to the next; each
// block says the format that its frames were decoded in.
#include "framework/files/AudioFiles.h"
#include "framework/files/MemoryCursor.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace skyvale {

namespace {

mpg123_ssize_t ReadFrom(void* data, void* out, size_t count) {
    return static_cast<mpg123_ssize_t>(static_cast<MemoryCursor*>(data)->Read(out, count));
}

off_t SeekTo(void* data, off_t offset, int whence) {
    auto& cursor = *static_cast<MemoryCursor*>(data);
    return cursor.Seek(offset, whence) ? static_cast<off_t>(cursor.At()) : -1;
}

class Mp3Decoder final : public AudioDecoder {
public:
    explicit Mp3Decoder(const std::shared_ptr<const std::string>& bytes) : cursor_{bytes} {}
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;
    ~Mp3Decoder() override {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    std::string Open() {
        static std::once_flag started;
        std::call_once(started, [] { mpg123_init(); });
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (!handle_)
            return mpg123_plain_strerror(error);
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Every rate that the format knows, so that the decoder never resamples by itself.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; i++)
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(handle_, ReadFrom, SeekTo, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &cursor_) != MPG123_OK)
            return mpg123_strerror(handle_);
        if (!ReadFormat())
            return "The file holds no MP3 frame";
        first_ = format_;
        return {};
    }

    std::size_t Read(std::vector<std::int16_t>& samples, AudioFormat& format) override {
        // Each call of the library decodes a frame at most; a file of frames that hold nothing is over after a few.
        constexpr int MostEmptyTurns = 64;
        samples.resize(BlockSamples);
        for (int turn = 0; turn < MostEmptyTurns && !over_; turn++) {
            std::size_t done = 0;
            const int status = mpg123_read(handle_, reinterpret_cast<unsigned char*>(samples.data()),
                                           BlockSamples * sizeof(std::int16_t), &done);
            const std::size_t frames = done / sizeof(std::int16_t) / format_.Channels;
            if (frames > 0) {
                samples.resize(frames * format_.Channels);
                format = format_;
                return frames;
            }
            if (status == MPG123_NEW_FORMAT)
                over_ = !ReadFormat();
            else if (status != MPG123_OK)
                over_ = true;
        }
        samples.clear();
        format = format_;
        return 0;
    }

    bool Rewind() override {
        over_ = false;
        if (mpg123_seek(handle_, 0, SEEK_SET) < 0) // Leaves the format of the frame that it seeks to.
            return false;
        return ReadFormat();
    }

    void Seek(double seconds) override {
        if (!(seconds >= 0 && seconds < 1e7))
            return;
        if (mpg123_seek(handle_, static_cast<off_t>(seconds * first_.Rate), SEEK_SET) >= 0)
            over_ = !ReadFormat();
    }

    std::uint64_t ClaimedFrames() const override {
        const off_t length = mpg123_length(handle_);
        return length > 0 ? static_cast<std::uint64_t>(length) : 0;
    }
    std::size_t StateBytes() const override { return StateSize; }

private:
    // The handle with its tables and buffers, as measured.
    static constexpr std::size_t StateSize = 256 << 10;

    bool ReadFormat() {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16)
            return false;
        format_ = {static_cast<int>(std::clamp<long>(rate, 0, HighestAudioRate + 1)), channels};
        return IsPlayable(format_);
    }

    MemoryCursor cursor_;
    mpg123_handle* handle_ = nullptr;
    AudioFormat format_, first_;
    bool over_ = false;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenMp3(const std::shared_ptr<const std::string>& bytes, std::string& refusal) {
    return OpenWith<Mp3Decoder>(bytes, refusal);
}

} // namespace skyvale
