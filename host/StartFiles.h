// Which script to run, which configuration to use and where the log goes. The names are relative to the current
// directory, and each is taken from the name that the program was started by, which may be a link's.
#pragma once

#include "host/Configuration.h"

#include <optional>
#include <string>

namespace skyvale {

struct CommandLine {
    std::string Program;  // as it was called, perhaps with a directory
    std::string Argument; // the first one, or empty
};

// The argument as it stands; else the ".vss" file named after the program or "main.vss", whichever exists first.
std::optional<std::string> FindScriptFile(const CommandLine& command);

// From the ".cfg" file named after the program, else from "config.cfg", else the defaults.
Configuration LoadConfiguration(const CommandLine& command);

// The program's file name with ".log" added: "games/my.game.exe" gives "my.game.exe.log". Empty when the command has
// no file name, and then the log takes the name of the program's own file.
std::string LogFileName(const CommandLine& command);

} // namespace skyvale
