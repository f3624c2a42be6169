// WAV (PCM and both ADPCMs), AIFF and AIFC, 8SVX and FLAC files, read by libsndfile from memory.
#include "framework/files/AudioFiles.h"
#include "framework/files/MemoryCursor.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace skyvale {

namespace {

sf_count_t Length(void* data) {
    return static_cast<MemoryCursor*>(data)->Size();
}

sf_count_t SeekTo(sf_count_t offset, int whence, void* data) {
    auto& cursor = *static_cast<MemoryCursor*>(data);
    return cursor.Seek(offset, whence) ? cursor.At() : -1;
}

// A negative count becomes 0 before the cast, which would otherwise turn it into a huge unsigned
// size.
sf_count_t ReadFrom(void* out, sf_count_t count, void* data) {
    const auto wanted = static_cast<std::size_t>(std::max<sf_count_t>(count, 0));
    return static_cast<sf_count_t>(static_cast<MemoryCursor*>(data)->Read(out, wanted));
}

sf_count_t WriteTo(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* data) {
    return static_cast<MemoryCursor*>(data)->At();
}

SF_VIRTUAL_IO Io = {Length, SeekTo, ReadFrom, WriteTo, Tell};

// The kinds of file that games have always been able to play.
bool IsKnownKind(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_SVX:
    case SF_FORMAT_FLAC: return true;
    default: return false;
    }
}

// libsndfile keeps the address of cursor_ for as long as file_ is open, so copying is deleted, and
// the destructor closes the file before the members go.
class SampledDecoder final : public AudioDecoder {
public:
    explicit SampledDecoder(const std::shared_ptr<const std::string>& bytes) : cursor_{bytes} {}
    SampledDecoder(const SampledDecoder&) = delete;
    SampledDecoder& operator=(const SampledDecoder&) = delete;
    ~SampledDecoder() override { Close(); }

    // Why the file cannot be played, or nothing.
    std::string Open() {
        // Rewind may come here with a file still open, so everything starts afresh: the old handle
        // is closed, the cursor goes back to the first byte, and info_ is zeroed, since libsndfile
        // wants its format field to be 0 when reading.
        Close();
        cursor_.Seek(0, SEEK_SET);
        info_ = {};
        file_ = sf_open_virtual(&Io, SFM_READ, &info_, &cursor_);
        if (!file_)
            return sf_strerror(nullptr);
        if (!IsKnownKind(info_.format))
            return "The file is of a kind that is not played";
        format_ = {info_.samplerate, info_.channels};
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE); // Floating-point samples beyond 1 are clipped.
        if (!IsPlayable(format_))
            return "The file's rate or number of channels cannot be played";
        return {};
    }

    std::size_t Read(std::vector<std::int16_t>& samples, AudioFormat& format) override {
        format = format_;
        if (!file_)
            return 0;
        // BlockSamples counts the samples of all channels together. The division rounds down, so
        // an uneven number of channels may leave the read a little short of the block but cannot
        // take it past the vector.
        const auto frames = static_cast<sf_count_t>(BlockSamples / static_cast<std::size_t>(format_.Channels));
        samples.resize(BlockSamples);
        const sf_count_t read = sf_readf_short(file_, samples.data(), frames);
        // The vector is cut to the frames that came; a negative count becomes 0.
        samples.resize(static_cast<std::size_t>(std::clamp<sf_count_t>(read, 0, frames)) * format_.Channels);
        return samples.size() / format_.Channels;
    }

    // Opening the file anew is the fallback when there is no open file or libsndfile cannot seek
    // in it.
    bool Rewind() override {
        if (file_ && sf_seek(file_, 0, SEEK_SET) == 0)
            return true;
        return Open().empty();
    }

    void Seek(double seconds) override {
        // The negated comparison turns away NaN as well as negative times.
        if (!file_ || !(seconds >= 0))
            return;
        // 1.5 seconds at 44100 Hz is frame 66150. A target at or past the end, or a file of
        // unknown length, leaves the position as it is.
        const double frame = seconds * format_.Rate;
        if (info_.frames > 0 && frame < static_cast<double>(info_.frames))
            sf_seek(file_, static_cast<sf_count_t>(frame), SEEK_SET);
    }

    std::uint64_t ClaimedFrames() const override { return info_.frames > 0 ? info_.frames : 0; }
    std::size_t StateBytes() const override { return StateSize; }

private:
    // libsndfile's state, with the buffers of its decoders, as measured for the largest of them (FLAC).
    static constexpr std::size_t StateSize = 512 << 10;

    void Close() {
        if (file_)
            sf_close(file_);
        file_ = nullptr;
    }

    MemoryCursor cursor_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    AudioFormat format_;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenSampled(const std::shared_ptr<const std::string>& bytes, std::string& refusal) {
    return OpenWith<SampledDecoder>(bytes, refusal);
}

} // namespace skyvale
