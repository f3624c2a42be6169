// A connection of the program's own to the X display, held while SDL starts. SDL connects, leaves and connects again,
// and an X server that resets itself whenever its last client has left would turn the second connection away. Without
// an X display it holds nothing.
#pragma once

struct _XDisplay;

namespace skyvale {

class DisplayHold {
public:
    DisplayHold();
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    _XDisplay* display_;
};

} // namespace skyvale
