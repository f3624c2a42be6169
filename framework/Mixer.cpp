/*
 * Runs the sound device, feeding its music hook from one stream and sending sounds to one channel.
 * The constructor publishes the mixer only once the device has passed its checks, so `ActiveMixer`
 * stands for working sound. `playing_` is the bare pointer that the audio thread follows, and
 * `track_` is the reference that keeps the stream alive. `PlayMusic` and `HaltMusic` keep the two
 * in step: the pointer is withdrawn under the lock before the reference goes.
 */
#include "framework/Mixer.h"

#include "framework/Logger.h"

#include <algorithm>
#include <string>

namespace skyvale {

namespace {

constexpr int ChunkSize = 4096;
constexpr int SoundChannel = 0;

Mixer* mixerInstance = nullptr;

// Holds SDL's audio lock for as long as it lives.
struct AudioLock {
    AudioLock() { SDL_LockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
    ~AudioLock() { SDL_UnlockAudio(); }
};

} // namespace

Mixer* ActiveMixer() {
    return mixerInstance;
}

Mixer::Mixer() {
    if (Mix_OpenAudio(RenderRate, AUDIO_S16SYS, Channels, ChunkSize) != 0) {
        TsvLogger::GetInstance().WriteLog(std::string("Running without sound: ") + Mix_GetError(), LogKind::Warning);
        return;
    }
    // The device may keep a rate of its own, which the samples are converted to; its frames must be as asked.
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&rate_, &format, &channels) || format != AUDIO_S16SYS || channels != Channels ||
        rate_ < LowestAudioRate || rate_ > HighestAudioRate) {
        Mix_CloseAudio();
        TsvLogger::GetInstance().WriteLog("Running without sound: the device takes no 16-bit stereo frames",
                                          LogKind::Warning);
        return;
    }
    Mix_HookMusic(MixMusic, this);
    mixerInstance = this;
}

Mixer::~Mixer() {
    // A mixer that found no usable device was never published and has nothing left to close.
    if (mixerInstance != this)
        return;
    mixerInstance = nullptr;
    // The hook goes first, so that the audio thread cannot enter `MixMusic` while the members are
    // being released.
    Mix_HookMusic(nullptr, nullptr);
    HaltMusic();
    HaltChunk();
    Mix_CloseAudio();
}

// On the audio thread, which holds the audio lock while it mixes.
void Mixer::MixMusic(void* data, Uint8* stream, int length) {
    auto& mixer = *static_cast<Mixer*>(data);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    // At 4 bytes a frame, a buffer of 16384 bytes asks for 4096 frames.
    const std::size_t frames = static_cast<std::size_t>(length) / FrameBytes;
    if (!mixer.playing_ || mixer.musicPaused_) {
        std::fill(samples, samples + static_cast<std::size_t>(length) / sizeof(std::int16_t), 0);
        return;
    }
    if (!mixer.playing_->Render(samples, frames)) {
        // Only the pointer is dropped here. `track_` keeps the stream until the next halt, so it
        // is not freed in the middle of mixing.
        mixer.playing_ = nullptr;
        mixer.trackIsOver_ = true;
    }
    // Read once, so that a change from the other thread cannot split a buffer. At volume 64 a
    // sample of 1000 becomes 1000 * 64 / 128 = 500.
    const int volume = mixer.musicVolume_;
    if (volume < MIX_MAX_VOLUME)
        for (std::size_t i = 0; i < Channels * frames; i++)
            samples[i] = static_cast<std::int16_t>(samples[i] * volume / MIX_MAX_VOLUME);
}

bool Mixer::PlayMusic(const Track& track, int loops) {
    HaltMusic(); // From here on the audio thread leaves the track alone until it is given it again.
    if (!track->Start(loops))
        return false;
    {
        const AudioLock lock;
        playing_ = track.get();
        trackIsOver_ = false;
        musicPaused_ = false;
    }
    // Until this line the caller's own reference keeps the stream alive.
    track_ = track;
    return true;
}

void Mixer::HaltMusic() {
    {
        const AudioLock lock;
        playing_ = nullptr;
    }
    track_.reset();
}

bool Mixer::IsCurrent(const Track& track) const {
    return track && track == track_ && !trackIsOver_;
}

void Mixer::SetMusicVolume(int volume) {
    if (volume >= 0)
        musicVolume_ = std::min(volume, MIX_MAX_VOLUME);
}

void Mixer::SeekMusic(double position) {
    const AudioLock lock;
    if (playing_)
        playing_->Seek(position);
}

void Mixer::PlayChunk(const Chunk& chunk) {
    HaltChunk();
    // Remembered only if the channel took it. A sound that ends by itself stays in `chunk_`, so it
    // still counts as current.
    if (Mix_PlayChannel(SoundChannel, chunk.get(), 0) == SoundChannel)
        chunk_ = chunk;
}

void Mixer::HaltChunk() {
    // The channel has to stop reading the samples before the reference to them is dropped.
    Mix_HaltChannel(SoundChannel);
    chunk_.reset();
}

bool Mixer::IsCurrent(const Chunk& chunk) const {
    return chunk && chunk == chunk_;
}

} // namespace skyvale
