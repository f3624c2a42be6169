// Integer arithmetic as scripts see it, when folded and when run: it wraps in 64 bits and never traps.
#pragma once

#include "engine/values/Errors.h"

#include <cstdint>

namespace velkarn {

// An int in an operation with a float, or divided by "/", becomes the nearest double.
constexpr double ToFloat(int64_t a) {
    return static_cast<double>(a);
}

constexpr int64_t WrappingAdd(int64_t a, int64_t b) {
    return uint64_t(a) + uint64_t(b);
}

constexpr int64_t WrappingSubtract(int64_t a, int64_t b) {
    return uint64_t(a) - uint64_t(b);
}

constexpr int64_t WrappingMultiply(int64_t a, int64_t b) {
    return uint64_t(a) * uint64_t(b);
}

constexpr int64_t WrappingNegate(int64_t a) {
    return WrappingSubtract(0, a);
}

[[noreturn, gnu::cold, gnu::noinline]] inline void FailDivisionByZero() {
    throw EDivByZero("Division by zero");
}

// The processor would trap on the least int divided by -1.
constexpr int64_t Quotient(int64_t a, int64_t b) {
    if (b == 0)
        FailDivisionByZero();
    return b == -1 ? WrappingNegate(a) : a / b;
}

constexpr int64_t Remainder(int64_t a, int64_t b) {
    if (b == 0)
        FailDivisionByZero();
    return b == -1 ? 0 : a % b;
}

// Only the low 32 bits of a count matter, and they are unsigned. Zeros enter from either side.
constexpr int64_t ShiftLeft(int64_t a, int64_t count) {
    return uint32_t(count) < 64 ? uint64_t(a) << uint32_t(count) : 0;
}

constexpr int64_t ShiftRight(int64_t a, int64_t count) {
    return uint32_t(count) < 64 ? uint64_t(a) >> uint32_t(count) : 0;
}

} // namespace velkarn
