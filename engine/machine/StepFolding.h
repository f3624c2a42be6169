#pragma once

#include "engine/machine/RegisterOwnership.h"

#include <deque>

namespace velkarn {

// What folding may rely on besides the steps.
struct FoldingFacts {
    std::span<const int32_t> Entries; // the instructions where the code can be entered
    std::span<const int32_t> Depths;  // by instruction, from StackDepths
    int32_t FinishedGlobals = 0;      // the entries below this lie under every frame and stay
    const TVelkarnRegisterOwnership* Ownership = nullptr;
};

// Merges steps so that fewer do the same: "x = x + 1" and "if (i < n)" become one each. Each fold holds for any code,
// not only for the compiler's, where its condition holds, and only there is it made. Only registers that nothing
// reads any more can end up different, and only where neither holds an object, so that every object is let go of
// where it would be; a string may be let go of later. Afterwards the code can be entered only at the given
// instructions.
void FoldSteps(StepList& list, const FoldingFacts& facts, std::deque<TVelkarnValue>& constants);

} // namespace velkarn
