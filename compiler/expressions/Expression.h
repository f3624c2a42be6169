// Expressions. Each level compiles into a register that its caller holds.
//
//   comparing      = additive { ( "<" | ">" | "==" | ">=" | "<=" ) additive }
//   additive       = multiplicative { ( "+" | "-" | OR | XOR ) multiplicative }
//   multiplicative = factor { ( "*" | "/" | DIV | AND | MOD ) factor }
//   factor         = ( "!" | "-" | NOT ) factor | literal | "(" comparing ")" | [ "++" | "--" ] name [ "++" | "--" ]
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

inline constexpr TVelkarnSymbolSet ComparisonSymbols = {tsLesser,       tsGreater,     tsEqual,
                                                        tsGreaterEqual, tsLesserEqual, tsNotEqual};
// No factor begins with NIL or "+", but they are reported as operands.
inline constexpr TVelkarnSymbolSet ExpressionStartSymbols = {
    tsIntegerValue, tsFloatValue, tsStringValue, tsIdentifier, tsOpenBracket, tsBoolNot, tsPlus,
    tsMinus,        tsPlusPlus,   tsMinusMinus,  tsNot,        tsNil,         tsTrue,    tsFalse};

struct TVelkarnExpression {
    TVelkarnTypeSpec Type;
    std::optional<TVelkarnValue> StaticValue; // A constant stays out of the code as long as it can, to be folded.
    bool IsCompound;                          // anything but a single name
};

TVelkarnExpression ExpressionComparing(TVelkarnCompileState& state, TVelkarnRegister target);
TVelkarnExpression ExpressionAdditive(TVelkarnCompileState& state, TVelkarnRegister target);
TVelkarnExpression ExpressionFactor(TVelkarnCompileState& state, TVelkarnRegister target);

// Makes sure that the value is in the register, also if it is a constant.
TVelkarnExpression LoadExpression(TVelkarnCompileState& state, TVelkarnExpression expression, TVelkarnRegister target);

// Converts the value in the register for a variable of the wanted type. False if it cannot be assigned to one.
bool ConvertForAssignment(TVelkarnCompileState& state, TVelkarnRegister value, const TVelkarnTypeSpec& type,
                          const TVelkarnTypeSpec& wanted);

// Compiles the right side of an assignment to that type.
void AssignedValue(TVelkarnCompileState& state, TVelkarnRegister target, const TVelkarnTypeSpec& wanted);

// Reports types that cannot be compared.
TVelkarnInstruction CompareInstruction(TVelkarnCompileState& state, TVelkarnRegister left, TVelkarnRegister right,
                                       const TVelkarnTypeSpec& leftType, const TVelkarnTypeSpec& rightType);

// Compares two registers and lets go of what they hold, which leaves the flags as they are.
void EmitComparison(TVelkarnCompileState& state, TVelkarnRegister left, TVelkarnRegister right,
                    const TVelkarnTypeSpec& leftType, const TVelkarnTypeSpec& rightType);

// What a comparison symbol is in code.
struct TVelkarnRelation {
    TVelkarnCondition Condition;
    TVelkarnInstructionCode JumpIfTrue;
    TVelkarnInstructionCode JumpIfFalse;
};
TVelkarnRelation RelationOf(TVelkarnSymbol comparison);

} // namespace velkarn
