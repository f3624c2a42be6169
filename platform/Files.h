// Whole files and the program's own place on the disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The running program's absolute path.
std::filesystem::path ExecutablePath();

// True for a file, false for a directory and for a name that no file can have.
bool FileExists(const std::string& path);

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

// Replaces the file; false when it cannot be written.
bool WriteFile(const std::string& path, std::string_view bytes);

} // namespace platform
