#pragma once

#include "engine/binding/ArgumentBlock.h"
#include "engine/code/Instruction.h"

namespace velkarn {

// Adds the value to a typed block as one of the codes tiVA_I8 to tiVA_X says. An int that does not fit is clamped.
void PackArgument(TVelkarnArgumentBlock& block, TVelkarnInstructionCode code, const TVelkarnValue& value);

} // namespace velkarn
