/*
 * Reads from the system how much RAM the process holds and throws when that passes a bound. A
 * failed reading gives 0, which no bound refuses.
 */
#include "platform/ResidentSize.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::size_t ResidentSize() {
    // The size of the address space, then the pages in RAM.
    const int descriptor = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    char text[128];
    const ssize_t got = read(descriptor, text, sizeof text);
    close(descriptor);
    if (got <= 0)
        return 0;
    const char* const end = text + got;
    // From "25000 1800 900" the number after the first blank is taken: 1800 pages, which at 4096
    // bytes a page make 7372800 bytes.
    const char* space = std::find(static_cast<const char*>(text), end, ' ');
    std::size_t pages = 0;
    if (space == end || std::from_chars(space + 1, end, pages).ec != std::errc())
        return 0;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void RequireResidentSize(std::size_t most) {
    if (ResidentSizeIsBounded && ResidentSize() > most)
        throw std::bad_alloc();
}

} // namespace platform
