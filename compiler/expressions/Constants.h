// Code for values that are known while compiling.
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

void LoadStaticValue(TVelkarnCompileState& state, const TVelkarnValue& value, TVelkarnRegister target);
void PushStaticValue(TVelkarnCompileState& state, const TVelkarnValue& value);

// Zero, the empty string or a fresh value of a host type. For nil there is no code.
void LoadDefaultValue(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, TVelkarnRegister target);
void PushDefaultValue(TVelkarnCompileState& state, const TVelkarnTypeSpec& type);

} // namespace velkarn
