/*
 * Finds the running program, tests for files, and reads and writes files whole. Reading checks in
 * a fixed order, name, opening, kind of file, size, memory, so that no buffer is made before the
 * last check has passed. A refusal comes back as an empty optional.
 */
#include "platform/Files.h"

#include "platform/Memory.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Owns an open descriptor and closes it on whichever return leaves the scope. Copying is deleted,
// as a copy would close the same number twice.
struct ScopeClose {
    explicit ScopeClose(int descriptor) : Descriptor(descriptor) {}
    ScopeClose(const ScopeClose&) = delete;
    ScopeClose& operator=(const ScopeClose&) = delete;
    ~ScopeClose() { close(Descriptor); }
    int Descriptor;
};

} // namespace

std::filesystem::path ExecutablePath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

bool FileExists(const std::string& path) {
    // The system would stop reading the name at a zero byte and answer for another file.
    std::error_code ignored;
    // The overload with an error code answers false where the other would throw, for example below
    // a directory that may not be searched.
    return path.find('\0') == std::string::npos && std::filesystem::is_regular_file(path, ignored);
}

std::optional<std::string> ReadFile(const std::string& path, std::size_t limit, std::string* refusal) {
    const auto refuse = [&](std::string reason) -> std::optional<std::string> {
        if (refusal)
            *refusal = std::move(reason);
        return std::nullopt;
    };
    if (path.find('\0') != std::string::npos)
        return refuse("The name holds a zero byte");
    // Opened without blocking, so that a pipe or a device with nothing to say does not hold the program.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return refuse("The file cannot be opened");
    const ScopeClose closer(descriptor);
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return refuse("It is not a regular file");
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > limit)
        return refuse("The file is larger than " + std::to_string(limit) + " bytes");
    if (!Memory::Fits(size))
        return refuse("The file is larger than the memory that is left");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One read may give fewer bytes than asked for: if 6 of 10 arrive, the next call asks for
        // 4 at offset 6.
        const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse("The file cannot be read");
        if (got == 0)
            break; // It became shorter while it was read.
        done += static_cast<std::size_t>(got);
    }
    // Cuts off the zero bytes that were left unfilled if the file shrank.
    bytes.resize(done);
    return bytes;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    // Closing writes out what the stream still buffers, so a full disk may show only now. That is
    // why fail is asked afterwards; it reports a failed opening too.
    file.close();
    return !file.fail();
}

} // namespace platform
