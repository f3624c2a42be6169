#pragma once

#include "engine/machine/Step.h"

namespace velkarn {

// While an initialiser calls a function, the arguments that it has gathered lie on the stack just where later globals
// will. Nothing marks them, but they are the entries that the rest of the initialisation code is going to use up.
// This tells each call of that code how many there are. The steps must not be folded yet.
void CountUnfinishedEntries(const StepList& list);

} // namespace velkarn
