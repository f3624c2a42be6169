#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

// module = { [ PUBLIC | PRIVATE ] [ STATIC ] declaration | ( LOADLIBRARY | LOADMODULE ) string { "," string } }
void ModuleBody(TVelkarnCompileState& state);

} // namespace velkarn
