#include "compiler/expressions/Conditions.h"

#include "compiler/expressions/Constants.h"
#include "compiler/expressions/Expression.h"
#include "engine/values/Folding.h"

namespace velkarn {
namespace {

int32_t EmitJump(TVelkarnCompileState& state, TVelkarnSymbol comparison, TVelkarnJumpSense sense) {
    const TVelkarnRelation relation = RelationOf(comparison);
    return state.EmitInstruction(
        WithCode(sense == jumpIfTrue ? relation.JumpIfTrue : relation.JumpIfFalse, Instr_JMP(0)));
}

TVelkarnTypeSpec LoadOperand(TVelkarnCompileState& state, TVelkarnRegister target) {
    return LoadExpression(state, ExpressionAdditive(state, target), target).Type;
}

// One side of a loop's condition. Its code is held back until it is known what has to go before the loop.
struct LoopOperand {
    explicit LoopOperand(TVelkarnCompileState& state) : Scratch(state.AllocateRegister()) {
        state.Capture(Code, [&] { Expression = ExpressionAdditive(state, Scratch); });
    }

    TVelkarnHeldRegister Scratch;
    TVelkarnInstructionArray Code;
    TVelkarnExpression Expression{};
};

} // namespace

int32_t ExpressionConditionalJump(TVelkarnCompileState& state, TVelkarnJumpSense sense) {
    state.ExpectSymbol(tsOpenBracket);
    state.RequireSymbol(ExpressionStartSymbols);
    const TVelkarnHeldRegister left = state.AllocateRegister();
    const TVelkarnTypeSpec leftType = LoadOperand(state, left);
    const bool compares = ComparisonSymbols.Contains(state.Symbol);
    if (!compares && !leftType.Is(btInt))
        state.Fail("Incompatible types: Expected boolean/int, got " + TypeSpecToString(leftType));

    const TVelkarnHeldRegister right = state.AllocateRegister();
    const TVelkarnSymbol comparison = compares ? state.Symbol : tsNotEqual;
    TVelkarnTypeSpec rightType = leftType;
    if (compares) {
        state.Advance();
        rightType = LoadOperand(state, right);
    } else {
        state.EmitInstruction(Instr_INT(0, right));
    }
    EmitComparison(state, left, right, leftType, rightType);
    const int32_t jump = EmitJump(state, comparison, sense);
    state.ExpectSymbol(tsCloseBracket);
    return jump;
}

TVelkarnLoopCondition ExpressionConditionalJumpForLoop(TVelkarnCompileState& state, TVelkarnRegister bound) {
    LoopOperand left(state);
    state.RequireSymbol(ComparisonSymbols);
    const TVelkarnSymbol comparison = state.Symbol;
    state.Advance();
    LoopOperand right(state);

    std::optional<TVelkarnValue>& leftValue = left.Expression.StaticValue;
    const std::optional<TVelkarnValue>& rightValue = right.Expression.StaticValue;
    const TVelkarnInstruction compare =
        CompareInstruction(state, leftValue ? bound : left.Scratch, rightValue ? bound : right.Scratch,
                           left.Expression.Type, right.Expression.Type);

    TVelkarnLoopCondition condition;
    if (leftValue && rightValue) {
        if (!FoldConstantComparison(*leftValue, *rightValue, comparison))
            throw EVelkarnCompilerException("Compiler cries for help: \"I dunno what to do now :(\"");
        condition.LoopStart = state.NextIndex();
        if (leftValue->IntValue() == 0)
            condition.ExitJump = state.EmitInstruction(Instr_JMP(0));
        return condition;
    }

    if (leftValue || rightValue) {
        const TVelkarnValue& constant = leftValue ? *leftValue : *rightValue;
        condition.BoundType = ValueTypeSpec(constant);
        LoadStaticValue(state, constant, bound);
    }
    condition.LoopStart = state.NextIndex();
    state.EmitCode(left.Code);
    state.EmitCode(right.Code);
    state.EmitInstruction(compare);
    for (const LoopOperand* side : {&left, &right})
        if (!side->Expression.StaticValue)
            state.EmitClear(side->Scratch, side->Expression.Type);
    condition.ExitJump = EmitJump(state, comparison, jumpIfFalse);
    return condition;
}

} // namespace velkarn
