// The log: kept in memory and saved at the end in the current directory, as "<program's file name>.log" unless the
// program gives it another name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace skyvale {

enum class LogKind { Error, Warning, Note };

class TsvLogger {
public:
    // A mistake that is made in every frame would otherwise fill the memory. A line that would pass this is cut
    // there, and the lines after it are only counted.
    static constexpr std::size_t MaxSize = 1 << 20;

    static TsvLogger& GetInstance(); // The one log, started on first use.
    static void FreeInstance();      // Ends the log and saves it.

    void WriteLog(std::string_view text, LogKind kind);

    // The name of the file that this log is saved as, in place of the default. The program's own file is the one that
    // a link points to, so a program started through a link gives the link's name here.
    void SetFileName(std::string name) { fileName_ = std::move(name); }

private:
    TsvLogger() = default;

    static std::string Head(LogKind kind); // What each line begins with.
    void Append(std::string_view text, LogKind kind);

    std::string fileName_;
    std::string lines_;
    std::uint64_t droppedLines_ = 0;
};

void LogError(std::string_view text);

// The first 4 KiB of a text that may be as long as a script's string, to be named in a line of the log.
std::string Excerpt(std::string_view text);

} // namespace skyvale
