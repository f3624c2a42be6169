// How many entries lie above the current frame when each instruction starts, as far as that can be known without
// trusting the code: folding needs it to tell an entry that is there from one above the top.
#pragma once

#include "engine/code/Instruction.h"

#include <vector>

namespace velkarn {

inline constexpr int32_t UnknownDepth = -1;

// By instruction. The code is entered at its start, as the initialisation code, which has no frame of its own, and at
// each of the other entries, as a function with nothing above its frame. Where ways in or ways that meet disagree, an
// instruction takes more than there is, or an instruction's effect is no plain count, the depth is unknown from there
// on. A call counts as what its function gives back only while no function can change its own frame.
std::vector<int32_t> StackDepths(std::span<const TVelkarnInstruction> code, std::span<const int32_t> entries,
                                 bool callsKeepTheirFrames);

} // namespace velkarn
