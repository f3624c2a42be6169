// A request that the game stop, made from outside the thread that runs it: by a signal, or by the window's close while
// that thread is too busy to take its events. A script that is running stops at its next backward jump or call, with
// an error; between scripts the game ends as it does after its last frame.
#pragma once

#include <atomic>
#include <string>

namespace platform {

// The cause of a request: the number of a signal, or this.
constexpr int WindowClosed = -1;

namespace detail {
inline std::atomic<int> stopRequest{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler must be able to make the request");
} // namespace detail

// Safe in a signal handler. The first cause is the one that is kept.
inline void RequestStop(int cause) noexcept {
    int none = 0;
    detail::stopRequest.compare_exchange_strong(none, cause, std::memory_order_relaxed);
}

// The cause, or 0 while nothing has asked. One load, for the interpreter reads it wherever a loop goes back.
inline int StopRequest() noexcept {
    return detail::stopRequest.load(std::memory_order_relaxed);
}

// For a program that goes on after a stop.
inline void WithdrawStopRequest() noexcept {
    detail::stopRequest.store(0, std::memory_order_relaxed);
}

// "Stopped by SIGTERM", "Stopped by closing the window"
std::string DescribeStop(int cause);

} // namespace platform
