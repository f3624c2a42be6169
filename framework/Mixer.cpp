#include "framework/Mixer.h"

#include "framework/Logger.h"

#include <atomic>
#include <string>

namespace skyvale {

namespace {

constexpr int Frequency = 22050;
constexpr int Speakers = 2;
constexpr int ChunkSize = 4096;
constexpr int SoundChannel = 0;

Mixer* mixerInstance = nullptr;

// Set on the audio thread. Mix_PlayingMusic cannot stand in for it: that may say no between two loops.
std::atomic<bool> trackIsOver = false;

} // namespace

Mixer* ActiveMixer() {
    return mixerInstance;
}

Mixer::Mixer() {
    if (Mix_OpenAudio(Frequency, AUDIO_S16LSB, Speakers, ChunkSize) != 0) {
        TsvLogger::GetInstance().WriteLog(std::string("Running without sound: ") + Mix_GetError(), LogKind::Warning);
        return;
    }
    Mix_HookMusicFinished([] { trackIsOver = true; });
    mixerInstance = this;
}

Mixer::~Mixer() {
    if (mixerInstance != this)
        return;
    mixerInstance = nullptr;
    HaltMusic();
    HaltChunk();
    Mix_CloseAudio();
}

bool Mixer::PlayMusic(const Track& track, int loops) {
    HaltMusic();
    trackIsOver = false;
    if (Mix_PlayMusic(track.get(), loops) != 0)
        return false;
    track_ = track;
    return true;
}

void Mixer::HaltMusic() {
    Mix_HaltMusic();
    track_.reset();
}

bool Mixer::IsCurrent(const Track& track) const {
    return track && track == track_ && !trackIsOver;
}

void Mixer::PlayChunk(const Chunk& chunk) {
    HaltChunk();
    if (Mix_PlayChannel(SoundChannel, chunk.get(), 0) == SoundChannel)
        chunk_ = chunk;
}

void Mixer::HaltChunk() {
    Mix_HaltChannel(SoundChannel);
    chunk_.reset();
}

bool Mixer::IsCurrent(const Chunk& chunk) const {
    return chunk && chunk == chunk_;
}

} // namespace skyvale
