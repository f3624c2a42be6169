#pragma once

#include "engine/modules/Module.h"

namespace velkarn {

// Writes the host's pointers into code that was read from a file, and checks that every operand names something that
// exists; if not, the file is corrupted. What types the operands hold and how deep the stack is, it takes on trust.
void LinkCode(TVelkarnModule& module);

} // namespace velkarn
