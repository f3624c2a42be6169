#include "framework/Assets.h"

#include "framework/Logger.h"
#include "platform/Files.h"

#include <SDL.h>
#include <algorithm>
#include <climits>

namespace skyvale {

std::string GetFileExt(std::string_view fileName) {
    std::string extension(fileName.substr(std::max<std::size_t>(fileName.size(), 3) - 3));
    for (char& character : extension)
        if (character >= 'a' && character <= 'z')
            character += 'A' - 'a';
    return extension;
}

std::optional<std::string> FindAsset(const std::string& fileName) {
    if (fileName.empty()) {
        LogError("No filename specifies.");
        return std::nullopt;
    }
    const std::string folder = platform::ExecutablePath().remove_filename().string();
    // No file has a longer path, and a script's string may be far longer.
    if (folder.size() + fileName.size() >= PATH_MAX) {
        LogError("File not found: " + folder + Excerpt(fileName));
        return std::nullopt;
    }
    const std::string path = folder + fileName;
    if (!platform::FileExists(path)) {
        LogError("File not found: " + path);
        return std::nullopt;
    }
    SDL_ClearError(); // Some decoders fail without a word, and an older error must not pass for their reason.
    return path;
}

void LogUndecodable(const std::string& path) {
    const std::string reason = SDL_GetError();
    LogError("Could not load " + path + (reason.empty() ? "" : ": " + reason));
}

} // namespace skyvale
