#pragma once

#include "engine/machine/Step.h"

#include <deque>

namespace velkarn {

// Merges steps so that fewer do the same: "x = x + 1" and "if (i < n)" become one each. Only registers that nothing
// reads any more can end up different. Afterwards the code can be entered only at the given instructions.
void FoldSteps(StepList& list, std::span<const int32_t> entries, std::deque<TVelkarnValue>& constants);

} // namespace velkarn
