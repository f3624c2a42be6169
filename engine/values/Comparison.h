// Comparisons as scripts see them, when folded and when run. A comparison gives one flag that tells how its first
// operand relates to the second, and a condition holds for some of the flags. Both the machine and the compiler's
// folding use what is here, so that a constant comparison gives what the same one gives on variables.
#pragma once

#include "engine/values/Symbol.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace velkarn {

// A comparison sets exactly one of the three. Before the first one none is set.
enum CompareFlags : uint8_t { NoFlag = 0, EqualFlag = 1, GreaterFlag = 2, LessFlag = 4 };

// A NaN on either side counts as less.
template <class T>
constexpr CompareFlags Compare(T a, T b) {
    return CompareFlags(LessFlag - (a >= b) * (LessFlag - EqualFlag) + (a > b) * (GreaterFlag - EqualFlag));
}

// An int meets a float with its exact value, which a double holds only up to 2^53, and a long double always.
static_assert(std::numeric_limits<long double>::digits >= 64, "a long double holds every int");

// An int with a float. Here a NaN counts as the lesser side: the int is greater.
constexpr CompareFlags CompareIntWithFloat(long double a, long double b) {
    return b >= a ? Compare(a, b) : GreaterFlag;
}

// A float with an int. A NaN is less, as between two floats.
constexpr CompareFlags CompareFloatWithInt(double a, int64_t b) {
    return Compare<long double>(a, b);
}

// Byte by byte, unsigned. Most comparisons are decided by the first character, or are of a literal with a variable
// that was given it. The character after the end of a string is 0. Out of line, the handlers that call it stay small.
[[gnu::noinline]] inline CompareFlags CompareTexts(const std::string& a, const std::string& b) {
    if (a[0] != b[0])
        return Compare<unsigned char>(a[0], b[0]);
    return &a == &b ? EqualFlag : Compare(std::string_view(a).compare(b), 0);
}

// The condition of tiINTB, and of the conditional jumps.
enum TVelkarnCondition : int32_t { cdEqual = 0x3000, cdNotEqual, cdLess, cdGreater, cdLessEqual, cdGreaterEqual };

// The set of flag values for which a condition holds.
class Condition {
public:
    constexpr Condition(std::initializer_list<CompareFlags> accepted = {}) {
        for (const CompareFlags flags : accepted)
            bits_ |= 1 << flags;
    }

    constexpr bool Holds(uint32_t flags) const { return bits_ >> flags & 1; }
    constexpr Condition Negated() const {
        Condition negated;
        negated.bits_ = ~bits_;
        return negated;
    }

private:
    uint8_t bits_ = 0;
};

// A condition holds when no flag is set that contradicts it, and so also before the first comparison. Any other code
// never holds.
constexpr Condition ConditionOf(int32_t code) {
    switch (code) {
    case cdEqual: return {NoFlag, EqualFlag};
    case cdNotEqual: return {LessFlag, GreaterFlag};
    case cdLess: return {NoFlag, LessFlag};
    case cdGreater: return {NoFlag, GreaterFlag};
    case cdLessEqual: return {NoFlag, LessFlag, EqualFlag};
    case cdGreaterEqual: return {NoFlag, GreaterFlag, EqualFlag};
    default: return {};
    }
}

// What a comparison symbol tests. Other symbols test nothing.
constexpr std::optional<TVelkarnCondition> ConditionCodeOf(TVelkarnSymbol comparison) {
    switch (comparison) {
    case tsEqual: return cdEqual;
    case tsNotEqual: return cdNotEqual;
    case tsLesser: return cdLess;
    case tsGreater: return cdGreater;
    case tsLesserEqual: return cdLessEqual;
    case tsGreaterEqual: return cdGreaterEqual;
    default: return std::nullopt;
    }
}

} // namespace velkarn
