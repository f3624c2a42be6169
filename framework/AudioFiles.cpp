// SDL_mixer crashes or hangs on WAV files that are not laid out as it expects, so they are looked at before it sees
// them.
#include "framework/AudioFiles.h"

#include "framework/Assets.h"
#include "framework/Owned.h"
#include "platform/Files.h"

#include <cstring>

namespace skyvale {

namespace {

constexpr std::size_t FileHeaderSize = 12, ChunkHeaderSize = 8, FormatSize = 16;
constexpr std::uint32_t LowestRate = 1000, HighestRate = 768000;

template <typename Number>
Number NumberAt(std::string_view bytes, std::size_t offset) {
    Number number;
    std::memcpy(&number, bytes.data() + offset, sizeof number);
    return number;
}

bool IsPlausibleFormat(std::string_view format) {
    if (format.size() < FormatSize)
        return false;
    const auto channels = NumberAt<std::uint16_t>(format, 2);
    const auto rate = NumberAt<std::uint32_t>(format, 4);
    return channels >= 1 && channels <= 8 && rate >= LowestRate && rate <= HighestRate;
}

// Walks the chunks as SDL does, with no padding between them: lists, the format, anything, and the samples.
bool IsPlainWAV(std::string_view chunks) {
    bool hasFormat = false;
    while (chunks.size() >= ChunkHeaderSize) {
        const std::string_view name = chunks.substr(0, 4);
        const auto size = NumberAt<std::uint32_t>(chunks, 4);
        chunks.remove_prefix(ChunkHeaderSize);
        if (size > chunks.size())
            return false;
        if (hasFormat && name == "data")
            return true;
        if (!hasFormat && name != "LIST" && name != "fact") {
            if (name != "fmt " || !IsPlausibleFormat(chunks.substr(0, size)))
                return false;
            hasFormat = true;
        }
        chunks.remove_prefix(size);
    }
    return false;
}

// The file as a stream that is safe to decode, or null with SDL's error set.
SDL_RWops* OpenChecked(const char* path) {
    const std::string bytes = platform::ReadFile(path).value_or("");
    if (bytes.size() < FileHeaderSize)
        SDL_SetError("The file is too short");
    else if ((bytes.starts_with("RIFF") || bytes.starts_with("WAVE")) &&
             !IsPlainWAV(std::string_view(bytes).substr(FileHeaderSize)))
        SDL_SetError("The file is damaged, or no plain WAV file");
    else
        return SDL_RWFromFile(path, "rb");
    return nullptr;
}

// `decode` takes the stream over.
template <typename Audio, typename Decode>
Audio LoadAudio(const std::string& fileName, Decode decode) {
    if (!ActiveMixer()) {
        FindAsset(fileName); // Nothing can be decoded, but a wrong name is still worth its line in the log.
        return nullptr;
    }
    return LoadAsset(fileName, [&](const char* path) {
        SDL_RWops* stream = OpenChecked(path);
        return Audio(stream ? decode(stream) : nullptr);
    });
}

} // namespace

Track LoadTrack(const std::string& fileName) {
    // The contents decide the format. Going by the name, SDL_mixer takes anything for an MP3 or a MIDI file.
    return LoadAudio<Owned<Mix_Music, Mix_FreeMusic>>(
        fileName, [](SDL_RWops* stream) { return Mix_LoadMUSType_RW(stream, MUS_NONE, true); });
}

Chunk LoadChunk(const std::string& fileName) {
    return LoadAudio<Owned<Mix_Chunk, Mix_FreeChunk>>(fileName,
                                                      [](SDL_RWops* stream) { return Mix_LoadWAV_RW(stream, true); });
}

} // namespace skyvale
