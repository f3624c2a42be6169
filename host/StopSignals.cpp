#include "host/StopSignals.h"

#include "platform/StopRequest.h"

#include <csignal>

namespace skyvale {

namespace {

extern "C" void OnStopSignal(int signal) {
    platform::RequestStop(signal);
}

} // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART; // A routine that waits goes on waiting, as if nothing had come.
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

} // namespace skyvale
