/*
 * Makes a uniquely named directory under the system's temporary path, moves the whole process into
 * it, and on destruction moves back and deletes it with its contents.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// An empty directory that is the current one for as long as the object lives.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = std::filesystem::temp_directory_path() / "skyvale-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("Cannot create " + pattern);
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }

private:
    // Initialised before the constructor's body runs, so it holds the directory that was current
    // before the move.
    std::filesystem::path previous_ = std::filesystem::current_path();
    std::filesystem::path path_;
};
