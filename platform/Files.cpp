#include "platform/Files.h"

#include <array>
#include <fstream>

namespace platform {

std::filesystem::path ExecutablePath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

bool FileExists(const std::string& path) {
    // The system would stop reading the name at a zero byte and answer for another file.
    std::error_code ignored;
    return path.find('\0') == std::string::npos && std::filesystem::is_regular_file(path, ignored);
}

std::optional<std::string> ReadFile(const std::string& path) {
    if (!FileExists(path))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    std::array<char, 16384> block;
    while (file.read(block.data(), block.size()) || file.gcount() > 0)
        bytes.append(block.data(), file.gcount());
    if (!file.eof())
        return std::nullopt;
    return bytes;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    file.close();
    return !file.fail();
}

} // namespace platform
