/*
 * Lets many music objects share the one stream of the active mixer. Loading only fills `track_`;
 * `Play` hands it over and notes it in `started_`, by which the destructor and `IsPlaying` tell
 * whether the stream is still this object's. The other controls reach the mixer without that
 * check.
 */
#include "framework/Music.h"

#include "framework/Assets.h"
#include "framework/Logger.h"
#include "framework/files/AudioFiles.h"

#include <cmath>
#include <utility>

namespace skyvale {

TsvMusic::~TsvMusic() {
    if (OwnsStream())
        Stop();
}

namespace {

Track LoadTrack(const std::string& fileName) {
    if (!ActiveMixer()) {
        FindAsset(fileName); // Nothing can be decoded, but a wrong name is still worth its line in the log.
        return nullptr;
    }
    return LoadAsset(fileName, [](const char* path) { return MusicStream::Load(path, ActiveMixer()->Rate()); });
}

} // namespace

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
    // Resuming ignores `loops`. If another piece was loaded during the pause, the tracks differ
    // and the new one starts from its beginning.
    if (wasPaused && mixer->IsCurrent(track_))
        mixer->ResumeMusic();
    else if (!mixer->PlayMusic(track_, loops))
        LogError(std::string("Could not play the music: ") + SDL_GetError());
    started_ = track_;
}

void TsvMusic::Pause() {
    paused_ = true;
    if (Mixer* mixer = ActiveMixer())
        mixer->PauseMusic();
}

void TsvMusic::Stop() {
    paused_ = false;
    if (Mixer* mixer = ActiveMixer())
        mixer->HaltMusic();
}

void TsvMusic::SetVolume(std::int8_t volume) {
    volume_ = volume;
    if (Mixer* mixer = ActiveMixer())
        mixer->SetMusicVolume(volume);
}

void TsvMusic::SetPosition(double position) {
    // An infinite position or one that is not a number never reaches the decoder.
    if (Mixer* mixer = ActiveMixer(); mixer && std::isfinite(position))
        mixer->SeekMusic(position);
}

bool TsvMusic::IsPlaying() const {
    // `OwnsStream` comes first because it also establishes that there is a mixer.
    return OwnsStream() && !ActiveMixer()->MusicPaused();
}

bool TsvMusic::OwnsStream() const {
    // A freed track locks to null, which is never current.
    return ActiveMixer() && ActiveMixer()->IsCurrent(started_.lock());
}

} // namespace skyvale
