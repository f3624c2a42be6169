#include "compiler/OperationTables.h"
#include "compiler/expressions/Expression.h"
#include "compiler/expressions/Increment.h"
#include "compiler/expressions/QualifiedIdentifier.h"
#include "engine/code/Selection.h"
#include "engine/values/Folding.h"
#include "engine/values/Text.h"

namespace velkarn {
namespace {

bool IsIncrement(TVelkarnSymbol symbol) {
    return symbol == tsPlusPlus || symbol == tsMinusMinus;
}

[[gnu::noinline]] void ApplyUnary(TVelkarnCompileState& state, TVelkarnSymbol symbol, TVelkarnExpression& operand,
                                  TVelkarnRegister target) {
    const TVelkarnOperation operation = symbol == tsMinus ? toNegate : symbol == tsNot ? toNot : toBoolNot;
    operand.IsCompound = true;
    if (operand.StaticValue) {
        if (FoldConstantOperation(*operand.StaticValue, {}, operation))
            return;
    } else if (IsUnaryOperationAvailable(TVelkarnTypeSpec(operand.Type), operation, operand.Type)) {
        if (const std::optional<TVelkarnInstruction> instruction =
                _operand(target, 0, target, operand.Type, operation)) {
            state.EmitInstruction(*instruction);
            return;
        }
    }
    const char* name = symbol == tsMinus ? "NEGATE" : symbol == tsNot ? "NOT" : "BOOLEAN NOT";
    state.Fail(std::string("Cannot apply ") + name + " operator on this operand.");
}

TVelkarnExpression Unary(TVelkarnCompileState& state, TVelkarnRegister target) {
    const TVelkarnSymbol symbol = state.Symbol;
    state.Advance();
    TVelkarnExpression result = ExpressionFactor(state, target);
    ApplyUnary(state, symbol, result, target);
    return result;
}

TVelkarnValue LiteralValue(TVelkarnSymbol symbol, const std::string& text) {
    constexpr size_t MaxIntegerLength = 255;
    switch (symbol) {
    case tsIntegerValue:
        if (const std::optional<int64_t> number = ParseInteger(text); number && text.size() <= MaxIntegerLength)
            return MakeIntValue(*number);
        FailConversion(text, "integer");
    case tsFloatValue:
        if (const std::optional<double> number = ParseNumber<double>(text))
            return MakeFloatValue(*number);
        FailConversion(text, "float");
    case tsStringValue: return MakeStringValue(text);
    default: return MakeIntValue(symbol == tsTrue);
    }
}

constexpr TVelkarnSymbolSet LiteralSymbols = {tsIntegerValue, tsFloatValue, tsStringValue, tsTrue, tsFalse};

[[gnu::noinline]] TVelkarnExpression Literal(TVelkarnCompileState& state) {
    if (!LiteralSymbols.Contains(state.Symbol))
        state.Fail("Invalid operand.");
    const TVelkarnValue value = LiteralValue(state.Symbol, state.SymbolText);
    state.Advance();
    return {ValueTypeSpec(value), value, true};
}

TVelkarnExpression Bracketed(TVelkarnCompileState& state, TVelkarnRegister target) {
    state.Advance();
    state.RequireSymbol(ExpressionStartSymbols);
    TVelkarnExpression result = ExpressionComparing(state, target);
    state.ExpectSymbol(tsCloseBracket);
    return result;
}

// A prefix increment leaves the new value in the register, a postfix one the old.
[[gnu::noinline]] TVelkarnExpression Name(TVelkarnCompileState& state, TVelkarnRegister target) {
    const TVelkarnSymbol prefix = state.Symbol;
    if (IsIncrement(prefix)) {
        state.Advance();
        if (LiteralSymbols.Contains(state.Symbol) || state.Symbol == tsOpenBracket)
            FailOperator(state, prefix, "static values");
        if (state.Symbol != tsIdentifier)
            state.Fail("Invalid operand.");
    }
    const TVelkarnQualifiedIdentifier name = QualifiedIdentifier(state, qmOperand, target);
    const TVelkarnSymbol postfix = state.Symbol;
    for (const TVelkarnSymbol symbol : {prefix, postfix})
        if (IsIncrement(symbol) && name.Kind != qkVariable)
            FailOperator(state, symbol, "anything but variables");
    if (IsIncrement(prefix) && IsIncrement(postfix))
        state.Fail("Cannot apply a plusplus/minusminus operator twice.");

    if (name.Kind == qkStatic && name.Value.Kind() == tkBuiltIn && !name.Value.Is(btUnknown))
        return {name.TypeSpec, name.Value, false};
    // Only a built-in value can be written into the code.
    if (name.GetCode.empty() && name.TypeSpec.Kind == tkExtended)
        state.Fail("Invalid operand.");

    if (IsIncrement(prefix))
        EmitIncrement(state, prefix, name.TypeSpec, name.GetCode.front());
    state.EmitCode(name.GetCode);
    state.EmitCode(name.ReleaseCode);
    if (IsIncrement(postfix)) {
        EmitIncrement(state, postfix, name.TypeSpec, name.GetCode.front());
        state.Advance();
    }
    return {name.TypeSpec, std::nullopt, false};
}

} // namespace

TVelkarnExpression ExpressionFactor(TVelkarnCompileState& state, TVelkarnRegister target) {
    const auto nesting = state.Nest();
    switch (state.Symbol) {
    case tsBoolNot:
    case tsMinus:
    case tsNot: return Unary(state, target);
    case tsOpenBracket: return Bracketed(state, target);
    case tsPlusPlus:
    case tsMinusMinus:
    case tsIdentifier: return Name(state, target);
    default: return Literal(state);
    }
}

} // namespace velkarn
