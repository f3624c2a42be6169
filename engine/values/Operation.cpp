/*
 * Translates between the ways of naming an operation: a scanned symbol becomes an operation or an
 * operator code, and an operation becomes the words used in messages. SymbolToOperator handles
 * comparisons itself and asks SymbolToOperation about the rest, so a compound assignment such as
 * += ends up with the same operator as a plain +. The table lookup and the arithmetic rest on the
 * numeric order of the enums in Operation.h and Symbol.h, so reordering those changes results
 * here.
 */
#include "engine/values/Operation.h"

namespace velkarn {

const char* OperationText(TVelkarnOperation operation) {
    // Authors and their tools know these by their spelling, mistakes included.
    static constexpr const char* Texts[] = {"assignment",
                                            "addition",
                                            "subtraction",
                                            "multiplication",
                                            "division",
                                            "integer division",
                                            "modulus",
                                            "bitwise and",
                                            "bitwise or",
                                            "bitwise xor",
                                            "shift right",
                                            "shift left",
                                            "negation",
                                            "bitwise not",
                                            "boolean not",
                                            "comparsion",
                                            "increasement/decreasement"};
    // The enum's value is the index, with no bounds check, so Texts needs one entry for each
    // operation, in the same order: toMod is 6 and finds "modulus".
    return Texts[operation];
}

TVelkarnOperation SymbolToOperation(TVelkarnSymbol symbol) {
    switch (symbol) {
    case tsAssign: return toAssign;
    case tsPlus:
    case tsAdditiveAssign: return toAdd;
    case tsMinus:
    case tsSubtractiveAssign: return toSubtract;
    case tsMultiply:
    case tsMultiplicativeAssign: return toMultiply;
    case tsDivide:
    case tsDivideAssign: return toDivide;
    case tsDiv: return toIntDiv;
    case tsMod: return toMod;
    case tsAnd: return toAnd;
    case tsOr: return toOr;
    case tsXor: return toXor;
    case tsShr: return toShr;
    case tsShl: return toShl;
    // The six comparisons share one operation; SymbolToOperator is what keeps them apart.
    case tsLesser:
    case tsGreater:
    case tsEqual:
    case tsGreaterEqual:
    case tsLesserEqual:
    case tsNotEqual: return toCompare;
    default: return TVelkarnOperation(symbol - tsLesser);
    }
}

TVelkarnOperator SymbolToOperator(TVelkarnSymbol symbol) {
    switch (symbol) {
    case tsEqual: return opEqual;
    case tsGreater: return opGreater;
    case tsLesser: return opLesser;
    case tsGreaterEqual: return opGreaterEqual;
    case tsLesserEqual: return opLesserEqual;
    case tsNotEqual: return opNotEqual;
    default: break;
    }
    const TVelkarnOperation operation = SymbolToOperation(symbol);
    // toAdd to toXor and opAdd to opXor run in the same order, so an offset converts them: tsMod
    // gives toMod, which is 6, and 0 + (6 - 1) is 5, opMod.
    if (operation >= toAdd && operation <= toXor)
        return TVelkarnOperator(opAdd + (operation - toAdd));
    return TVelkarnOperator(symbol - tsLesser);
}

} // namespace velkarn
