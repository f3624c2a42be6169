// The log: kept in memory and saved at the end as "<program's file name>.log" in the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skyvale {

enum class LogKind { Error, Warning, Note };

class TsvLogger {
public:
    // A mistake that is made in every frame would otherwise fill the memory. Lines beyond this are only counted.
    static constexpr std::size_t MaxSize = 1 << 20;

    static TsvLogger& GetInstance(); // The one log, started on first use.
    static void FreeInstance();      // Ends the log and saves it.

    void WriteLog(std::string_view text, LogKind kind);

private:
    TsvLogger() = default;

    void Append(std::string_view text, LogKind kind);

    std::string lines_;
    std::uint64_t droppedLines_ = 0;
};

void LogError(std::string_view text);

} // namespace skyvale
