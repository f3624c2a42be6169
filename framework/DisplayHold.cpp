#include "framework/DisplayHold.h"

#include <X11/Xlib.h>

namespace skyvale {

// Before the first connection of the process, Xlib must learn that more than one thread may use one, as the watch of
// the window's close does.
DisplayHold::DisplayHold() : display_((XInitThreads(), XOpenDisplay(nullptr))) {}

DisplayHold::~DisplayHold() {
    if (display_)
        XCloseDisplay(display_);
}

} // namespace skyvale
