/*
 * Derives the elapsed time from SDL's tick count and a start tick, so nothing needs updating
 * between calls.
 */
#include "framework/Timer.h"

#include <SDL.h>

namespace skyvale {

void TsvTimer::Start() {
    active_ = true;
    paused_ = false;
    startTicks_ = SDL_GetTicks();
    lastEventTicks_ = 0;
}

void TsvTimer::Stop() {
    active_ = false;
    paused_ = false;
}

void TsvTimer::Pause() {
    pausedTicks_ = GetTicks();
    paused_ = active_;
}

void TsvTimer::UnPause() {
    if (!paused_)
        return;
    paused_ = false;
    // Moves the start forward by the pause: paused at 300 and resumed at tick 1000, it becomes
    // 700.
    startTicks_ = SDL_GetTicks() - pausedTicks_;
}

int TsvTimer::GetTicks() const {
    if (!active_)
        return 0;
    return paused_ ? pausedTicks_ : static_cast<int>(SDL_GetTicks() - startTicks_);
}

bool TsvTimer::OnEvent() {
    const int ticks = GetTicks();
    if (paused_ || ticks <= 0 || Interval <= 0 || ticks - Interval < lastEventTicks_)
        return false;
    // Late polls shift later events: at interval 100, one at 130 puts the next at 230.
    lastEventTicks_ = ticks;
    return true;
}

} // namespace skyvale
