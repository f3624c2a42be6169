#include "framework/Sound.h"

#include "framework/files/AudioFiles.h"

namespace skyvale {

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
