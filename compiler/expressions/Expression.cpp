#include "compiler/expressions/Expression.h"

#include "compiler/OperationTables.h"
#include "compiler/expressions/Constants.h"
#include "engine/code/Selection.h"
#include "engine/values/Folding.h"

namespace velkarn {
namespace {

constexpr TVelkarnSymbolSet AdditiveSymbols = {tsPlus, tsMinus, tsOr, tsXor};
constexpr TVelkarnSymbolSet MultiplicativeSymbols = {tsMultiply, tsDivide, tsDiv, tsAnd, tsMod};

using Level = TVelkarnExpression(TVelkarnCompileState&, TVelkarnRegister);

[[noreturn]] void FailOperation(TVelkarnCompileState& state, TVelkarnOperation operation, const TVelkarnTypeSpec& left,
                                const TVelkarnTypeSpec& right) {
    state.Fail(std::string("Operation ") + OperationText(operation) + " is not available for " +
               TypeSpecToString(left) + " and " + TypeSpecToString(right) + ".");
}

void Load(TVelkarnCompileState& state, TVelkarnExpression& expression, TVelkarnRegister target) {
    if (expression.StaticValue)
        LoadStaticValue(state, *std::exchange(expression.StaticValue, std::nullopt), target);
}

// One operator with its two operands, which have been compiled.
class BinaryOperation {
public:
    BinaryOperation(TVelkarnCompileState& state, TVelkarnOperation operation, TVelkarnExpression& left,
                    TVelkarnExpression& right)
        : state_(state), operation_(operation), left_(left), right_(right), resultType_(left.Type) {}

    // The left operand becomes the result.
    void Apply(TVelkarnRegister target, TVelkarnHeldRegister& second) {
        if (!IsOperationAvailable(left_.Type, right_.Type, operation_, resultType_))
            Refuse();
        if (!left_.StaticValue || !right_.StaticValue ||
            !FoldConstantOperation(*left_.StaticValue, *right_.StaticValue, operation_))
            Emit(target, second);
        left_.Type = resultType_;
        left_.IsCompound = true;
    }

private:
    void Emit(TVelkarnRegister target, TVelkarnHeldRegister& second) {
        Load(state_, left_, target);
        Load(state_, right_, second);
        if (std::optional<TVelkarnHeldRegister> converted = Convert(second, right_.Type))
            second = std::move(*converted);
        const std::optional<TVelkarnHeldRegister> first = Convert(target, left_.Type);
        EmitSelected(_operand(first ? TVelkarnRegister(*first) : target, second, target, resultType_, operation_));
        if (first)
            state_.EmitClear(*first, resultType_);
    }

    // A number is converted in place. What has to be cleared is converted into another register, which is returned.
    std::optional<TVelkarnHeldRegister> Convert(TVelkarnRegister operand, const TVelkarnTypeSpec& type) {
        if (TypeSpecsCompatible(type, resultType_))
            return std::nullopt;
        std::optional<TVelkarnHeldRegister> other;
        if (TypeSpecNeedsClear(type))
            other.emplace(state_.AllocateRegister());
        EmitSelected(SelectCastInstruction(operand, other ? TVelkarnRegister(*other) : operand, type, resultType_));
        state_.EmitClear(operand, type);
        return other;
    }

    // A host type may allow what no instruction can do.
    void EmitSelected(const std::optional<TVelkarnInstruction>& instruction) {
        if (!instruction)
            Refuse();
        state_.EmitInstruction(*instruction);
    }

    [[noreturn]] void Refuse() { FailOperation(state_, operation_, left_.Type, right_.Type); }

    TVelkarnCompileState& state_;
    const TVelkarnOperation operation_;
    TVelkarnExpression& left_;
    TVelkarnExpression& right_;
    TVelkarnTypeSpec resultType_;
};

// The rest of a level after its first operand. It is apart so that nested brackets take little of the native stack.
[[gnu::noinline]] void OperatorChain(TVelkarnCompileState& state, TVelkarnExpression& left, TVelkarnRegister target,
                                     TVelkarnSymbolSet operators, Level operand) {
    TVelkarnHeldRegister second = state.AllocateRegister();
    while (operators.Contains(state.Symbol)) {
        const TVelkarnOperation operation = SymbolToOperation(state.Symbol);
        state.Advance();
        TVelkarnExpression right = operand(state, second);
        BinaryOperation(state, operation, left, right).Apply(target, second);
    }
}

TVelkarnExpression ExpressionMultiplicative(TVelkarnCompileState& state, TVelkarnRegister target) {
    TVelkarnExpression result = ExpressionFactor(state, target);
    OperatorChain(state, result, target, MultiplicativeSymbols, ExpressionFactor);
    return result;
}

[[gnu::noinline]] void Comparison(TVelkarnCompileState& state, TVelkarnExpression& left, TVelkarnRegister target) {
    const TVelkarnHeldRegister second = state.AllocateRegister();
    const TVelkarnSymbol comparison = state.Symbol;
    state.Advance();
    TVelkarnExpression right = ExpressionAdditive(state, second);
    if (!left.StaticValue || !right.StaticValue ||
        !FoldConstantComparison(*left.StaticValue, *right.StaticValue, comparison)) {
        Load(state, left, target);
        Load(state, right, second);
        EmitComparison(state, target, second, left.Type, right.Type);
        state.EmitInstruction(Instr_INTB(target, RelationOf(comparison).Condition));
    }
    left.Type = BuiltInTypeSpec(btInt);
    left.IsCompound = true;
}

} // namespace

TVelkarnExpression ExpressionAdditive(TVelkarnCompileState& state, TVelkarnRegister target) {
    TVelkarnExpression result = ExpressionMultiplicative(state, target);
    OperatorChain(state, result, target, AdditiveSymbols, ExpressionMultiplicative);
    return result;
}

TVelkarnExpression ExpressionComparing(TVelkarnCompileState& state, TVelkarnRegister target) {
    TVelkarnExpression result = ExpressionAdditive(state, target);
    while (ComparisonSymbols.Contains(state.Symbol))
        Comparison(state, result, target);
    return result;
}

TVelkarnExpression LoadExpression(TVelkarnCompileState& state, TVelkarnExpression expression, TVelkarnRegister target) {
    Load(state, expression, target);
    return expression;
}

bool ConvertForAssignment(TVelkarnCompileState& state, TVelkarnRegister value, const TVelkarnTypeSpec& type,
                          const TVelkarnTypeSpec& wanted) {
    if (TVelkarnTypeSpec unused; !IsOperationAvailable(wanted, type, toAssign, unused))
        return false;
    if (TypeSpecsCompatible(type, wanted))
        return true;
    const std::optional<TVelkarnInstruction> cast = SelectCastInstruction(value, value, type, wanted);
    if (cast)
        state.EmitInstruction(*cast);
    return cast.has_value();
}

void AssignedValue(TVelkarnCompileState& state, TVelkarnRegister target, const TVelkarnTypeSpec& wanted) {
    state.RequireSymbol(ExpressionStartSymbols);
    const TVelkarnTypeSpec type = LoadExpression(state, ExpressionComparing(state, target), target).Type;
    if (!ConvertForAssignment(state, target, type, wanted))
        FailOperation(state, toAssign, wanted, type);
}

TVelkarnInstruction CompareInstruction(TVelkarnCompileState& state, TVelkarnRegister left, TVelkarnRegister right,
                                       const TVelkarnTypeSpec& leftType, const TVelkarnTypeSpec& rightType) {
    const std::optional<TVelkarnInstruction> compare = SelectCompareInstruction(left, right, leftType, rightType);
    if (TVelkarnTypeSpec unused; !compare || !IsOperationAvailable(leftType, rightType, toCompare, unused))
        FailOperation(state, toCompare, leftType, rightType);
    return *compare;
}

void EmitComparison(TVelkarnCompileState& state, TVelkarnRegister left, TVelkarnRegister right,
                    const TVelkarnTypeSpec& leftType, const TVelkarnTypeSpec& rightType) {
    state.EmitInstruction(CompareInstruction(state, left, right, leftType, rightType));
    state.EmitClear(left, leftType);
    state.EmitClear(right, rightType);
}

TVelkarnRelation RelationOf(TVelkarnSymbol comparison) {
    switch (const TVelkarnCondition condition = ConditionCodeOf(comparison).value_or(cdNotEqual)) {
    case cdEqual: return {condition, tiJE, tiJNE};
    case cdGreater: return {condition, tiJGT, tiJLE};
    case cdLess: return {condition, tiJLT, tiJGE};
    case cdGreaterEqual: return {condition, tiJGE, tiJLT};
    case cdLessEqual: return {condition, tiJLE, tiJGT};
    default: return {condition, tiJNE, tiJE};
    }
}

} // namespace velkarn
