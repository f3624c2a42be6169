// name { "." member | "[" expression "]" | "(" arguments ")" }
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

enum TVelkarnQualifiedKind : uint16_t {
    qkType,
    qkVariable,
    qkStatic,            // read-only: a static value, a constant, a parameter or a routine
    qkComplexExpression, // a library property, or anything with a qualifier
    qkUndeclared,
    qkPrototypedFunction = 6,
};

// The kinds that each place in the grammar allows.
enum TVelkarnQualifiedMask : uint32_t {
    qmOwnNamesOnly = 1 << 5, // Imported names and types do not count, and so can be hidden.

    qmTypeName = 1 << qkType,
    qmOperand = 1 << qkVariable | 1 << qkStatic | 1 << qkComplexExpression,
    qmParameterName = 1 << qkUndeclared,
    qmLocalName = qmParameterName | qmOwnNamesOnly,
    qmDeclarationName = qmParameterName | 1 << qkPrototypedFunction,
    qmStatementStart = qmTypeName | qmOperand | qmParameterName,
};

// Nothing has been emitted for it: whether it is read or written shows only after it.
struct TVelkarnQualifiedIdentifier {
    std::string Name; // the first one
    TVelkarnQualifiedKind Kind = qkUndeclared;
    bool IsStatic = false; // It cannot be assigned.
    bool IsParameter = false;
    TVelkarnTypeSpec TypeSpec;
    TVelkarnValue Value = InitBuiltInValue(btUnknown); // known for a constant

    TVelkarnInstructionArray GetCode;   // leaves the value in the register
    TVelkarnInstructionArray StoreCode; // takes the place of the last load, to write instead
    // Follows the code that reads or writes the value, and lets go of the object that a call made to reach it.
    TVelkarnInstructionArray ReleaseCode;

    // Stores the register. Only for what can be assigned.
    TVelkarnInstructionArray SetCode() const;
};

TVelkarnQualifiedIdentifier QualifiedIdentifier(TVelkarnCompileState& state, TVelkarnQualifiedMask allowed,
                                                TVelkarnRegister value);

TVelkarnTypeSpec TypeName(TVelkarnCompileState& state);

// The kind's name in a message.
const char* KindWord(TVelkarnQualifiedKind kind);

} // namespace velkarn
