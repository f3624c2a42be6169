// Which script to run and which configuration to use. The names are relative to the current directory.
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

} // namespace skyvale
