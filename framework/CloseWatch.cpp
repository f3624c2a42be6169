#include "framework/CloseWatch.h"

#include "platform/StopRequest.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace skyvale {

namespace {

using Clock = std::chrono::steady_clock;

// A game that has not taken its events for so long is busy. A frame takes a sixtieth of a second.
constexpr Clock::duration Busy = std::chrono::milliseconds(250);
constexpr Clock::duration Interval = std::chrono::milliseconds(100);

std::atomic<Clock::rep> eventsTaken{0};

struct Request {
    Atom Protocols, DeleteWindow;
    bool Seen = false;
};

// Xlib calls it for each event in the queue while it holds the display's lock. It takes none, so that SDL still finds
// every event, this one too.
Bool NoteRequest(Display*, XEvent* event, XPointer argument) {
    Request& request = *reinterpret_cast<Request*>(argument);
    const XClientMessageEvent& message = event->xclient;
    if (event->type == ClientMessage && message.message_type == request.Protocols && message.format == 32 &&
        Atom(message.data.l[0]) == request.DeleteWindow)
        request.Seen = true;
    return False;
}

} // namespace

void CloseWatch::NoteEvents() {
    eventsTaken.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

CloseWatch::CloseWatch() {
    SDL_SysWMinfo window;
    SDL_VERSION(&window.version);
    if (SDL_GetWMInfo(&window) != 1 || window.subsystem != SDL_SYSWM_X11)
        return;
    const auto& x11 = window.info.x11;
    Request request{XInternAtom(x11.display, "WM_PROTOCOLS", False),
                    XInternAtom(x11.display, "WM_DELETE_WINDOW", False)};
    NoteEvents();
    // The display is SDL's, the one that the request comes to. Xlib knows of threads (DisplayHold.cpp), and SDL's own
    // lock keeps its event thread out, if it has one.
    thread_ = std::jthread([x11, request](std::stop_token stop) mutable {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any interval;
        for (;;) {
            interval.wait_for(lock, stop, Interval, [] { return false; });
            if (stop.stop_requested())
                return;
            if (Clock::now() - Clock::time_point(Clock::duration(eventsTaken.load(std::memory_order_relaxed))) < Busy)
                continue;
            XEvent event;
            x11.lock_func();
            XCheckIfEvent(x11.display, &event, NoteRequest, reinterpret_cast<XPointer>(&request));
            x11.unlock_func();
            if (request.Seen) {
                platform::RequestStop(platform::WindowClosed);
                return;
            }
        }
    });
}

} // namespace skyvale
