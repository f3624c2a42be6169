// Waits for what another process or thread is about to do.
#pragma once

#include <chrono>
#include <thread>

// Asks until the answer is true. False only after so long that a busy machine is no excuse.
template <typename Condition>
[[nodiscard]] bool Eventually(Condition condition) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + 60s;
    while (!condition()) {
        if (steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}
