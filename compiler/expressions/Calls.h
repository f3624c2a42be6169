// Argument lists and the calls that they end in.
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

struct TVelkarnCallResult {
    TVelkarnTypeSpec Type;       // nil without a result
    std::optional<int32_t> Load; // the emitted instruction that takes the result off the stack
};

// Starts after the "(" and stops on the ")". The object register is that of a method.
TVelkarnCallResult CallArguments(TVelkarnCompileState& state, const TVelkarnTypeSpec& routine, TVelkarnRegister result,
                                 TVelkarnRegister object);

} // namespace velkarn
