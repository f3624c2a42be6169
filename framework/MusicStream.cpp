/*
 * Turns a music file into device frames on demand. `Render` empties the converter, lets `Decode`
 * refill it, and drains it with `Finish` once the decoder is done. A loaded stream counts as over
 * until `Start` rewinds it. Nothing here locks, so callers must keep `Start` and `Seek` apart from
 * a running `Render`.
 */
#include "framework/MusicStream.h"

#include "framework/AudioAsset.h"

#include <algorithm>
#include <cstring>

namespace skyvale {

std::shared_ptr<MusicStream> MusicStream::Load(const char* path, int deviceRate) {
    std::shared_ptr<MusicStream> stream(new MusicStream(deviceRate));
    stream->decoder_ = OpenAudioFile(path, false, stream->bytes_);
    if (!stream->decoder_)
        return nullptr;
    const std::size_t kept =
        stream->bytes_->size() + stream->decoder_->StateBytes() + 2 * BlockSamples * sizeof(std::int16_t);
    if (!stream->kept_.TrySet(kept)) {
        SDL_SetError("The music needs %zu bytes, more than the memory that is left", kept);
        return nullptr;
    }
    stream->block_.reserve(BlockSamples);
    return stream;
}

bool MusicStream::Start(int loops) {
    converter_.Reset();
    // Counts the repeats still to come: 3 gives four passes, and -1 is never counted down.
    loopsLeft_ = loops == 1 ? 0 : loops;
    madeSinceStart_ = 0;
    ending_ = false;
    over_ = !decoder_->Rewind();
    if (over_)
        SDL_SetError("The music cannot start again");
    return !over_;
}

bool MusicStream::Decode() {
    AudioFormat format;
    while (decoder_->Read(block_, format) == 0) {
        // A pass without a single frame ends the piece, as rewinding it would loop here for ever.
        if (loopsLeft_ == 0 || madeSinceStart_ == 0 || !decoder_->Rewind())
            return false;
        if (loopsLeft_ > 0)
            loopsLeft_--;
        madeSinceStart_ = 0;
    }
    converter_.Feed(format, block_);
    return true;
}

bool MusicStream::Render(std::int16_t* out, std::size_t frames) {
    std::size_t made = 0;
    while (made < frames && !over_) {
        const std::size_t pulled = converter_.Pull(out + 2 * made, frames - made);
        made += pulled;
        madeSinceStart_ += pulled;
        if (made < frames && (ending_ || !Decode())) {
            ending_ = true;
            const std::size_t last = converter_.Finish(out + 2 * made, frames - made);
            made += last;
            over_ = last == 0;
        }
    }
    std::fill(out + 2 * made, out + 2 * frames, 0);
    // The call that delivers the last frames still answers true; the next one makes none and
    // answers false.
    return !over_ || made > 0;
}

void MusicStream::Seek(double position) {
    if (over_)
        return;
    decoder_->Seek(position);
    // Drops what was converted from the old position.
    converter_.Reset();
    ending_ = false;
}

} // namespace skyvale
