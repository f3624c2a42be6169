// Files that the tests themselves read: their own data, logs and recordings, which may be of any size.
#pragma once

#include "platform/Files.h"

inline std::optional<std::string> ReadTestFile(const std::string& path) {
    return platform::ReadFile(path, std::size_t{1} << 30);
}
