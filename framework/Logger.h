// The log: kept in memory and saved at the end as "<program's file name>.log" in the current directory.
#pragma once

#include <string>
#include <string_view>

namespace skyvale {

enum class LogKind { Error, Warning, Note };

class TsvLogger {
public:
    static TsvLogger& GetInstance(); // The one log, started on first use.
    static void FreeInstance();      // Ends the log and saves it.

    void WriteLog(std::string_view text, LogKind kind);

private:
    TsvLogger() = default;

    std::string lines_;
};

void LogError(std::string_view text);

} // namespace skyvale
