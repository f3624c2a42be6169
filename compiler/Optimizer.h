#pragma once

#include "engine/modules/Module.h"

namespace velkarn {

// Rewrites finished code with ten peephole patterns until none applies, and returns how many instructions are gone.
// Jumps, calls and the entries of the public functions follow.
int32_t Optimize(TVelkarnModule& module);

} // namespace velkarn
