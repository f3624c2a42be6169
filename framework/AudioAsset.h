// The file of a sound or a piece of music, read whole for its decoder.
#pragma once

#include "framework/Assets.h"
#include "framework/files/AudioFiles.h"
#include "platform/Files.h"

#include <SDL.h>

namespace skyvale {

// The decoder of the file at `path`, with the file's bytes, or nothing with SDL's error set to the reason.
inline std::unique_ptr<AudioDecoder> OpenAudioFile(const char* path, bool asSound,
                                                   std::shared_ptr<const std::string>& bytes) {
    constexpr std::size_t ShortestFile = 12;
    std::string refusal;
    std::optional<std::string> file = platform::ReadFile(path, MaxAssetFileSize, &refusal);
    if (file && file->size() < ShortestFile)
        refusal = "The file is too short";
    std::unique_ptr<AudioDecoder> decoder;
    if (refusal.empty()) {
        bytes = std::make_shared<const std::string>(std::move(*file));
        decoder = OpenAudio(bytes, asSound, refusal);
    }
    if (!decoder)
        SDL_SetError("%s", refusal.c_str());
    return decoder;
}

} // namespace skyvale
