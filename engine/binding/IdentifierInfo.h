// What a name stands for: an entry of the compiler's table, or a member as its host type describes it.
#pragma once

#include "engine/values/Value.h"

namespace velkarn {

class TVelkarnLibraryProperty;

enum TVelkarnIdentifierKind : uint16_t {
    ikStaticVariable, // read-only: a static value, a parameter, a member without a setter
    ikVariable,
    ikRegisterVariable,
    ikFunction,
    ikType,
    ikLibraryProperty,
    ikLibraryConstant,
};

struct TVelkarnIdentifierInfo {
    TVelkarnIdentifierKind Kind = ikVariable;
    TVelkarnTypeSpec TypeSpec;
    int32_t Scope = -2;  // 0 module, 1 parameter list, 2 function body; -2 for what is no variable
    int32_t Index = 0;   // the stack entry within that scope, or the register
    int32_t Module = -1; // the engine index, for a variable of another module
    TVelkarnValue Value = InitBuiltInValue(btUnknown); // known for a constant
    TVelkarnLibraryProperty* Reference = nullptr;
};

} // namespace velkarn
