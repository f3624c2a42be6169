/*
 * Writes to standard output and reads lines from standard input, flushing what was written before
 * it waits for a line.
 */
#include "platform/Console.h"

#include <iostream>

namespace platform {

void WriteConsole(std::string_view text) {
    std::cout << text;
}

void FlushConsole() {
    std::cout.flush();
}

std::optional<std::string> ReadConsoleLine() {
    FlushConsole();
    std::string line;
    // A last line that lacks its line feed is still returned, as getline fails when it has read
    // nothing.
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

} // namespace platform
