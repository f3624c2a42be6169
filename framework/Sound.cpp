#include "framework/Sound.h"

#include "framework/AudioAsset.h"
#include "platform/Memory.h"

namespace skyvale {

namespace {

// The samples of a chunk, which the chunk's end gives back.
struct Samples {
    platform::MemoryClaim Kept;
    std::vector<std::int16_t> Frames;
};

// No more samples are decoded for one sound than the bound of the memory could hold, whatever the file says of its
// length, so that a small file of a long silence at a high rate is not decoded for minutes.
constexpr std::uint64_t MostDecodedSamples = platform::Memory::Bound / sizeof(std::int16_t);

// The sound's frames in the device's format, or nothing with SDL's error set.
std::unique_ptr<Samples> Decode(AudioDecoder& decoder, int deviceRate) {
    std::vector<std::int16_t> block;
    AudioFormat format;
    std::size_t read = decoder.Read(block, format);
    AudioConverter converter(deviceRate);
    // Judged from what the library read of the length, before anything is taken.
    const std::uint64_t claimed = converter.DeviceFrames(decoder.ClaimedFrames(), format.Rate);
    if (claimed > platform::Memory::Room() / Mixer::FrameBytes) {
        SDL_SetError("The sound would take more than the memory that is left");
        return nullptr;
    }
    auto samples = std::make_unique<Samples>();
    std::vector<std::int16_t>& frames = samples->Frames;
    std::size_t made = 0;
    std::uint64_t decoded = 0;
    // Room for at least `more` frames after those made, counted before it is taken.
    const auto grow = [&](std::size_t more) {
        if (2 * (made + more) <= frames.size())
            return true;
        std::size_t wanted = std::max<std::size_t>(made + more, made + made / 2);
        if (!samples->Kept.TrySet(wanted * Mixer::FrameBytes) &&
            !samples->Kept.TrySet((wanted = made + more) * Mixer::FrameBytes))
            return false;
        frames.resize(2 * wanted);
        return true;
    };
    constexpr std::size_t Piece = 4096;
    if (!grow(static_cast<std::size_t>(claimed))) { // which may be more than the file holds, and is given back
        SDL_SetError("The sound would take more than the memory that is left");
        return nullptr;
    }
    for (; read > 0; read = decoder.Read(block, format)) {
        decoded += block.size();
        if (decoded > MostDecodedSamples) {
            SDL_SetError("The sound is longer than a sound may be");
            return nullptr;
        }
        converter.Feed(format, block);
        for (std::size_t pulled = Piece; pulled > 0; made += pulled) {
            if (!grow(Piece)) {
                SDL_SetError("The sound would take more than the memory that is left");
                return nullptr;
            }
            pulled = converter.Pull(frames.data() + 2 * made, Piece);
        }
    }
    for (std::size_t pulled = Piece; pulled > 0; made += pulled) {
        if (!grow(Piece)) {
            SDL_SetError("The sound would take more than the memory that is left");
            return nullptr;
        }
        pulled = converter.Finish(frames.data() + 2 * made, Piece);
    }
    frames.resize(2 * made);
    frames.shrink_to_fit();
    samples->Kept.TrySet(made * Mixer::FrameBytes); // No more than before.
    return samples;
}

Chunk LoadChunk(const std::string& fileName) {
    if (!ActiveMixer()) {
        FindAsset(fileName); // Nothing can be decoded, but a wrong name is still worth its line in the log.
        return nullptr;
    }
    return LoadAsset(fileName, [](const char* path) -> Chunk {
        std::shared_ptr<const std::string> bytes;
        std::unique_ptr<AudioDecoder> decoder = OpenAudioFile(path, true, bytes);
        if (!decoder)
            return nullptr;
        std::shared_ptr<Samples> samples = Decode(*decoder, ActiveMixer()->Rate());
        if (!samples)
            return nullptr;
        auto* data = reinterpret_cast<Uint8*>(samples->Frames.data());
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(data, static_cast<Uint32>(samples->Frames.size() * sizeof(std::int16_t)));
        if (!chunk)
            return nullptr;
        return Chunk(chunk, [samples = std::move(samples)](Mix_Chunk* played) { Mix_FreeChunk(played); });
    });
}

} // namespace

TsvSound::~TsvSound() {
    if (ActiveMixer() && ActiveMixer()->IsCurrent(chunk_))
        Stop();
}

bool TsvSound::LoadFromFile(const std::string& fileName) {
    Chunk chunk = LoadChunk(fileName);
    if (!chunk)
        return false;
    chunk_ = std::move(chunk);
    return true;
}

void TsvSound::Play() {
    if (ActiveMixer() && chunk_)
        ActiveMixer()->PlayChunk(chunk_);
}

void TsvSound::Stop() {
    if (Mixer* mixer = ActiveMixer())
        mixer->HaltChunk();
}

} // namespace skyvale
