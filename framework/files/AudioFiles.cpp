// The mixer decodes what `PrepareSoundFile` gives it, from memory: what it decodes is what was checked.
#include "framework/files/AudioFiles.h"

#include "framework/Assets.h"
#include "framework/files/SoundFiles.h"
#include "platform/Files.h"

namespace skyvale {

namespace {

constexpr std::size_t ShortestFile = 12;

// The bytes for the mixer, or null with SDL's error set.
std::shared_ptr<const std::string> ReadChecked(const char* path) {
    std::string refusal;
    std::optional<std::string> file = platform::ReadFile(path, MaxAssetFileSize, &refusal);
    if (!file) {
        SDL_SetError("%s", refusal.c_str());
        return nullptr;
    }
    if (file->size() < ShortestFile) {
        SDL_SetError("The file is too short");
        return nullptr;
    }
    MixerInput input = PrepareSoundFile(std::move(*file));
    if (!input.Damage.empty()) {
        SDL_SetError("%s", input.Damage.c_str());
        return nullptr;
    }
    return std::make_shared<const std::string>(std::move(input.Bytes));
}

SDL_RWops* Stream(const std::string& bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

// `decode` gets the bytes, which it may keep for as long as it needs them.
template <typename Audio, typename Decode>
Audio LoadAudio(const std::string& fileName, Decode decode) {
    if (!ActiveMixer()) {
        FindAsset(fileName); // Nothing can be decoded, but a wrong name is still worth its line in the log.
        return nullptr;
    }
    return LoadAsset(fileName, [&](const char* path) -> Audio {
        const std::shared_ptr<const std::string> bytes = ReadChecked(path);
        return bytes ? decode(bytes) : nullptr;
    });
}

} // namespace

Track LoadTrack(const std::string& fileName) {
    // The contents decide the format. Going by the name, SDL_mixer takes anything for an MP3 or a MIDI file.
    return LoadAudio<Track>(fileName, [](std::shared_ptr<const std::string> bytes) -> Track {
        Mix_Music* music = Mix_LoadMUSType_RW(Stream(*bytes), MUS_NONE, true);
        if (!music)
            return nullptr;
        return Track(music, [bytes = std::move(bytes)](Mix_Music* played) { Mix_FreeMusic(played); });
    });
}

Chunk LoadChunk(const std::string& fileName) {
    return LoadAudio<Chunk>(fileName, [](const std::shared_ptr<const std::string>& bytes) -> Chunk {
        Mix_Chunk* sound = Mix_LoadWAV_RW(Stream(*bytes), true); // Decoded whole, so the bytes can go.
        return sound ? Chunk(sound, Mix_FreeChunk) : nullptr;
    });
}

} // namespace skyvale
