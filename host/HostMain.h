// One run of a game, from the command line to the log.
#pragma once

#include "host/StartFiles.h"

namespace skyvale {

// The exit code: 0 after a normal end, 1 after an error, which is reported on standard output, and 128 plus the number
// of the signal after a script that a signal has stopped. A stop that comes between scripts is a normal end.
int HostMain(const CommandLine& command);

} // namespace skyvale
