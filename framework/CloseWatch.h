// Notices the window manager's request to close the window while the game is too busy to take its events, as it is
// while a script is stuck in a loop, and then asks the game to stop (platform/StopRequest.h). While the game takes its
// events, SDL sees the request itself, and the watch leaves the display alone.
#pragma once

#include <thread>

namespace skyvale {

class CloseWatch {
public:
    CloseWatch(); // Of SDL's window, if it has one on an X display.

    // The game has taken its events.
    static void NoteEvents();

private:
    std::jthread thread_;
};

} // namespace skyvale
