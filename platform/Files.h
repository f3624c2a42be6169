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

// The bytes of a regular file of at most `limit` bytes, or nothing, with the reason in `refusal` when it is given. The
// size is judged from the open file before anything is allocated, and no more than that size is read, so a file that
// grows meanwhile is not followed. A file that would take the memory past its bound (platform/Memory.h) is refused
// too; a caller that keeps the bytes counts them itself.
std::optional<std::string> ReadFile(const std::string& path, std::size_t limit, std::string* refusal = nullptr);

// Replaces the file; false when it cannot be written.
bool WriteFile(const std::string& path, std::string_view bytes);

} // namespace platform
