// A stopwatch in milliseconds that can also signal at an interval.
#pragma once

#include "framework/Object.h"

#include <cstdint>

namespace skyvale {

class TsvTimer : public TsvObject {
public:
    int Interval = 0; // The milliseconds between events; there are none unless it is above 0.

    void Start(); // Counts from 0.
    void Stop();
    void Pause();
    void UnPause();

    bool Active() const { return active_; } // Started and not stopped, though perhaps paused.
    bool Paused() const { return paused_; }
    int GetTicks() const; // The time since the start without the pauses; 0 when not active.
    bool OnEvent();       // True when a whole interval has passed since the start or since it was last true.

private:
    const char* ClassName() const override { return "TsvTimer"; }

    bool active_ = false;
    bool paused_ = false;
    std::uint32_t startTicks_ = 0;
    int pausedTicks_ = 0;
    int lastEventTicks_ = 0;
};

} // namespace skyvale
