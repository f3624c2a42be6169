// Ctrl+C (SIGINT), SIGTERM and SIGHUP ask the game to stop, as platform/StopRequest.h says. A second signal of the same
// kind ends the program at once, for what the request cannot reach, such as a script that waits for input.
#pragma once

namespace skyvale {

// Again after starting SDL, which puts back the handlers that it finds without their flags.
void CatchStopSignals();

} // namespace skyvale
