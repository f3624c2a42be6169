// "++" and "--", for statements and expressions alike.
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

// Reports a type that is no number.
void RequireIncrementableType(TVelkarnCompileState& state, const TVelkarnTypeSpec& type);

// Changes in place the variable that the load, a tiCOPYS, tiCOPYFS or tiCOPYR, would read.
void EmitIncrement(TVelkarnCompileState& state, TVelkarnSymbol symbol, const TVelkarnTypeSpec& type,
                   const TVelkarnInstruction& load);

// "Cannot apply increase to ..."
[[noreturn]] void FailOperator(TVelkarnCompileState& state, TVelkarnSymbol symbol, const char* operand);

} // namespace velkarn
