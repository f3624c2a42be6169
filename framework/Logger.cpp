#include "framework/Logger.h"

#include "platform/Clock.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <utility>

namespace skyvale {

namespace {

// As much of the text as fits into that many bytes, without the start of a character whose rest would not fit.
std::string_view Cut(std::string_view text, std::size_t size) {
    if (text.size() <= size)
        return text;
    std::size_t end = size;
    const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    while (end > 0 && size - end < 3 && continues(end))
        end--;
    return text.substr(0, continues(end) ? size : end);
}

} // namespace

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
    if (lines_.size() >= MaxSize) {
        droppedLines_++;
        return;
    }
    // The line ends at the bound at the latest, so that one line as long as a script's string cannot fill the memory.
    const std::size_t head = lines_.size() + Head(kind).size();
    const std::size_t room = MaxSize - std::min(head + 1, MaxSize);
    if (text.size() <= room)
        return Append(text, kind);
    Append(Cut(text, room), kind);
    Append("The log is full, so the line before this one was cut, and later lines are left out.", LogKind::Warning);
}

std::string TsvLogger::Head(LogKind kind) {
    constexpr std::array Prefixes = {"- Error   - ", "- Warning - ", "- Note    - "};
    return Prefixes[static_cast<int>(kind)] + platform::DateTimeText(platform::LocalNow()) + " - ";
}

void TsvLogger::Append(std::string_view text, LogKind kind) {
    lines_ += Head(kind);
    lines_ += text;
    lines_ += '\n';
}

void LogError(std::string_view text) {
    TsvLogger::GetInstance().WriteLog(text, LogKind::Error);
}

std::string Excerpt(std::string_view text) {
    constexpr std::size_t MaxExcerptSize = 4096;
    const std::string_view excerpt = Cut(text, MaxExcerptSize);
    return excerpt.size() < text.size() ? std::string(excerpt) + "..." : std::string(text);
}

} // namespace skyvale
