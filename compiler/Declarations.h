// Declarations. Each routine starts after the declared name and reads to the end of the declaration.
#pragma once

#include "compiler/expressions/QualifiedIdentifier.h"

namespace velkarn {

enum TVelkarnVisibility { viPrivate, viPublic };

// [ "=" expression ] ";"   A global or a local: one more entry on the stack.
void VariableDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, const std::string& name,
                         TVelkarnVisibility visibility);

// The same for the variable of a for statement, which lives in a register.
void RegisterVariableDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, const std::string& name,
                                 TVelkarnRegister home);

// "=" constant ";"   This module folds it; other modules read its global.
void StaticDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, const std::string& name,
                       TVelkarnVisibility visibility);

// "(" [ type name { "," type name } ] ")" ( ";" | statement )
void FunctionDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& resultType, const std::string& name,
                         TVelkarnVisibility visibility);

} // namespace velkarn
