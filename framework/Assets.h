// The files of a game: images, fonts, music and sounds, named relative to the program's directory.
#pragma once

#include "platform/Memory.h"
#include "platform/ResidentSize.h"

#include <optional>
#include <string>
#include <string_view>

namespace skyvale {

// No asset may be larger than the memory that a game may hold.
constexpr std::size_t MaxAssetFileSize = platform::Memory::Bound;

// The last three characters of the name in upper case, whether or not a dot comes before them.
std::string GetFileExt(std::string_view fileName);

// The asset's full path. Logs an error and gives nothing when there is no such file.
std::optional<std::string> FindAsset(const std::string& fileName);

// Logs that the file could not be decoded, with the reason that SDL gives.
void LogUndecodable(const std::string& path);

// The smart pointer that `decode` makes of the asset's path. Where that is null, the log says why. When the process
// then holds more than the bound of the memory allows, it throws std::bad_alloc.
template <typename Decode>
auto LoadAsset(const std::string& fileName, Decode decode) -> decltype(decode("")) {
    const std::optional<std::string> path = FindAsset(fileName);
    if (!path)
        return nullptr;
    auto asset = decode(path->c_str());
    if (!asset)
        LogUndecodable(*path);
    platform::RequireResidentSize();
    return asset;
}

} // namespace skyvale
