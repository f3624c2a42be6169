/*
 * Works out the names of the script, configuration and log files from the command line, and reads
 * the configuration. Script and configuration names come from the program's name up to its first
 * dot, with a fixed name to fall back on.
 */
#include "host/StartFiles.h"

#include "engine/values/Errors.h"
#include "platform/Files.h"

namespace skyvale {

namespace {

// Four short lines; anything longer is no configuration.
constexpr std::size_t MaxConfigurationSize = 16 << 10;

// "games/my.game.exe" and "cfg" give "my.cfg".
std::string ExeNameWithExtension(const CommandLine& command, const char* extension) {
    const std::string name = std::filesystem::path(command.Program).filename();
    // Without a dot, find gives npos and substr keeps the whole name.
    return name.substr(0, name.find('.')) + '.' + extension;
}

std::string GetConfigFileName(const CommandLine& command) {
    return ExeNameWithExtension(command, "cfg");
}

std::optional<std::string> FirstThatExists(std::initializer_list<std::string> names) {
    // The order of the names is the order of preference.
    for (const std::string& name : names)
        if (platform::FileExists(name))
            return name;
    return std::nullopt;
}

} // namespace

std::optional<std::string> FindScriptFile(const CommandLine& command) {
    // Not checked for existence here, so a wrong name does not fall back to "main.vss".
    if (!command.Argument.empty())
        return command.Argument;
    return FirstThatExists({ExeNameWithExtension(command, "vss"), "main.vss"});
}

Configuration LoadConfiguration(const CommandLine& command) {
    const std::optional<std::string> name = FirstThatExists({GetConfigFileName(command), "config.cfg"});
    if (!name)
        return {};
    const std::optional<std::string> text = platform::ReadFile(*name, MaxConfigurationSize);
    // Having no file is fine and gives the defaults, but one that is there and cannot be read is
    // an error.
    if (!text)
        throw velkarn::EFOpenError("Cannot open configuration file '" + *name + "'.");
    return ParseConfiguration(*text);
}

std::string LogFileName(const CommandLine& command) {
    const std::string name = std::filesystem::path(command.Program).filename();
    return name.empty() ? name : name + ".log";
}

} // namespace skyvale
