// What the benchmarks' own programs time: the processor time of a piece of work, in seconds.
#pragma once

#include <ctime>

template <class F>
double SecondsOf(F work) {
    const std::clock_t start = std::clock();
    work();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}
