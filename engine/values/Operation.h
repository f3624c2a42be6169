// The operations that the compiler asks types about, and the symbols that stand for them.
#pragma once

#include "engine/values/Symbol.h"

namespace velkarn {

enum TVelkarnOperation : uint16_t {
    toAssign,
    toAdd,
    toSubtract,
    toMultiply,
    toDivide,
    toIntDiv,
    toMod,
    toAnd,
    toOr,
    toXor,
    toShr,
    toShl,
    toNegate,
    toNot,
    toBoolNot,
    toCompare,
    toIncDec,
};

enum TVelkarnOperator : uint16_t {
    opAdd,
    opSubtract,
    opMultiply,
    opDivide,
    opIntDiv,
    opMod,
    opAnd,
    opOr,
    opXor,
    opEqual = 11,
    opGreater,
    opLesser,
    opGreaterEqual,
    opLesserEqual,
    opNotEqual,
};

constexpr bool IsUnary(TVelkarnOperation operation) {
    return operation >= toNegate && operation <= toBoolNot;
}

// The operation's name in a message.
const char* OperationText(TVelkarnOperation operation);

// Both are meant for the symbols of binary operators and assignments.
TVelkarnOperation SymbolToOperation(TVelkarnSymbol symbol);
TVelkarnOperator SymbolToOperator(TVelkarnSymbol symbol);

} // namespace velkarn
