// The memory that scripts hold counts against the one bound of the program (platform/Memory.h). Past it, making a
// string or an object throws std::bad_alloc, which ends the run with a report.
#pragma once

#include "platform/Memory.h"

namespace velkarn {

using TVelkarnScriptMemory = platform::Memory;
using TVelkarnMemoryClaim = platform::MemoryClaim;

} // namespace velkarn
