// Instructions as text, for error reports and for reading the compiler's output.
#pragma once

#include "engine/code/Instruction.h"

#include <string>

namespace velkarn {

// "c1", "c2", "exp1" to "exp512", "inv" for no register, "ERR" for any other number.
std::string RegisterName(TVelkarnRegister number);

// "addi %exp1 %exp2 %exp1"
std::string InstructionToString(const TVelkarnInstruction& instruction);

} // namespace velkarn
