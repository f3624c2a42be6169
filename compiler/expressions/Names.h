// What a plain name means, and how code gets at it.
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

// Looks in this module, then in the required modules, and then among the functions, properties and constants of the
// required libraries.
std::optional<TVelkarnIdentifierInfo> FindName(const TVelkarnCompileState& state, const std::string& name);

// Types come after every other meaning of a name, so even INT can be hidden.
std::optional<TVelkarnTypeSpec> FindType(const TVelkarnCompileState& state, const std::string& name);

struct TVelkarnAccess {
    TVelkarnInstruction Load;  // gives the register a value of its own
    TVelkarnInstruction Store; // from the register
};

// Nothing for what has no place at run time: a routine, a type or a library constant.
std::optional<TVelkarnAccess> AccessOf(const TVelkarnIdentifierInfo& info, TVelkarnRegister value);

[[noreturn]] void FailUndeclared(TVelkarnCompileState& state, const std::string& name);

} // namespace velkarn
