// The indexes of jumps whose target is not known yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkarn {

class TVelkarnInstructions;

using TVelkarnIntList = std::vector<int32_t>;

// Nested statements share one list: each notes the count when it begins and resolves from there.
class TVelkarnJumpList {
public:
    void Add(int32_t index) { items_.push_back(index); }
    size_t Count() const { return items_.size(); }
    const TVelkarnIntList& Items() const { return items_; }

    // Aims the jumps from that position on at the target, and forgets them.
    void ResolveFrom(size_t start, int32_t target, TVelkarnInstructions& instructions);

    // Follows the code from start on, which has moved by delta: the listed indexes alone, or their targets too.
    void ShiftIndexes(int32_t delta, int32_t start);
    void ShiftFrom(int32_t delta, int32_t start, TVelkarnInstructions& instructions);

private:
    TVelkarnIntList items_;
};

} // namespace velkarn
