#include "framework/Music.h"

#include "framework/Logger.h"
#include "framework/files/AudioFiles.h"

#include <cmath>
#include <utility>

namespace skyvale {

TsvMusic::~TsvMusic() {
    if (OwnsStream())
        Stop();
}

bool TsvMusic::LoadFromFile(const std::string& fileName) {
    Track track = LoadTrack(fileName);
    if (!track)
        return false;
    track_ = std::move(track);
    return true;
}

void TsvMusic::Play(int loops) {
    const bool wasPaused = std::exchange(paused_, false);
    Mixer* mixer = ActiveMixer();
    if (!mixer || !track_)
        return;
    if (wasPaused && mixer->IsCurrent(track_))
        Mix_ResumeMusic();
    else if (!mixer->PlayMusic(track_, loops))
        LogError(std::string("Could not play the music: ") + Mix_GetError());
    started_ = track_;
}

void TsvMusic::Pause() {
    paused_ = true;
    if (ActiveMixer())
        Mix_PauseMusic();
}

void TsvMusic::Stop() {
    paused_ = false;
    if (Mixer* mixer = ActiveMixer())
        mixer->HaltMusic();
}

void TsvMusic::SetVolume(std::int8_t volume) {
    volume_ = volume;
    if (ActiveMixer())
        Mix_VolumeMusic(volume);
}

void TsvMusic::SetPosition(double position) {
    if (ActiveMixer() && std::isfinite(position))
        Mix_SetMusicPosition(position);
}

bool TsvMusic::IsPlaying() const {
    return OwnsStream() && !Mix_PausedMusic();
}

bool TsvMusic::OwnsStream() const {
    return ActiveMixer() && ActiveMixer()->IsCurrent(started_.lock());
}

} // namespace skyvale
