// Conditions: a comparison and one conditional jump, whose target the caller sets.
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

enum TVelkarnJumpSense { jumpIfFalse, jumpIfTrue };

// "(" additive [ comparison additive ] ")"   Without a comparison an int holds unless it is 0. Returns the jump's
// index.
int32_t ExpressionConditionalJump(TVelkarnCompileState& state, TVelkarnJumpSense sense);

struct TVelkarnLoopCondition {
    int32_t LoopStart = 0;
    std::optional<int32_t> ExitJump{}; // none if the condition always holds
    TVelkarnTypeSpec BoundType{};      // of the constant in the bound register; nil without one
};

// additive comparison additive   A constant side is loaded into the bound register once, ahead of the loop's start.
TVelkarnLoopCondition ExpressionConditionalJumpForLoop(TVelkarnCompileState& state, TVelkarnRegister bound);

} // namespace velkarn
