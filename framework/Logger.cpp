#include "framework/Logger.h"

#include "platform/Clock.h"
#include "platform/Files.h"

#include <array>
#include <utility>

namespace skyvale {

TsvLogger& TsvLogger::GetInstance() {
    static TsvLogger instance;
    if (instance.lines_.empty())
        instance.WriteLog("Start log", LogKind::Note);
    return instance;
}

void TsvLogger::FreeInstance() {
    TsvLogger& log = GetInstance();
    if (const std::uint64_t dropped = std::exchange(log.droppedLines_, 0))
        log.Append("The log was full, so " + std::to_string(dropped) + " more lines were left out.", LogKind::Warning);
    log.Append("End log", LogKind::Note);
    // A log that cannot be saved has nowhere to say so.
    std::string name = std::exchange(log.fileName_, {});
    if (name.empty())
        name = platform::ExecutablePath().filename().string() + ".log";
    platform::WriteFile(name, std::exchange(log.lines_, {}));
}

void TsvLogger::WriteLog(std::string_view text, LogKind kind) {
    if (lines_.size() < MaxSize)
        Append(text, kind);
    else
        droppedLines_++;
}

void TsvLogger::Append(std::string_view text, LogKind kind) {
    constexpr std::array Prefixes = {"- Error   - ", "- Warning - ", "- Note    - "};
    lines_ += Prefixes[static_cast<int>(kind)] + platform::DateTimeText(platform::LocalNow()) + " - ";
    lines_ += text;
    lines_ += '\n';
}

void LogError(std::string_view text) {
    TsvLogger::GetInstance().WriteLog(text, LogKind::Error);
}

} // namespace skyvale
