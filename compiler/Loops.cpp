// The three loops. A body is always a scope of its own, so what it declares is popped in every round.
#include "compiler/Declarations.h"
#include "compiler/Statements.h"
#include "compiler/expressions/Conditions.h"

namespace velkarn {

// WHILE condition statement
void WhileStatement(TVelkarnCompileState& state) {
    state.Advance();
    const int32_t start = state.NextIndex();
    const int32_t exitJump = ExpressionConditionalJump(state, jumpIfFalse);
    const TVelkarnBreakTarget loop(state);
    ScopedStatement(state);
    state.EmitInstruction(Instr_JMP(start));
    state.JumpHere(exitJump);
    loop.BreaksLandHere();
}

// DO statement WHILE condition
void DoWhileStatement(TVelkarnCompileState& state) {
    state.Advance();
    const int32_t start = state.NextIndex();
    const TVelkarnBreakTarget loop(state);
    ScopedStatement(state);
    state.ExpectSymbol(tsWhile);
    const int32_t jumpBack = ExpressionConditionalJump(state, jumpIfTrue);
    state.Emitted(jumpBack).SetTarget(start);
    loop.BreaksLandHere();
}

// FOR "(" type name [ "=" expression ] ";" comparison ";" increment ")" statement
void ForStatement(TVelkarnCompileState& state) {
    state.Advance();
    state.ExpectSymbol(tsOpenBracket);
    state.InScope([&] {
        const TVelkarnTypeSpec type = TypeName(state);
        const std::string name = QualifiedIdentifier(state, qmLocalName, 0).Name;
        const TVelkarnHeldRegister variable = state.AllocateRegister();
        RegisterVariableDeclaration(state, type, name, variable);

        const TVelkarnHeldRegister bound = state.AllocateRegister();
        const TVelkarnLoopCondition condition = ExpressionConditionalJumpForLoop(state, bound);
        state.ExpectSymbol(tsSemicolon);

        // The increment is read before the body and runs after it.
        TVelkarnInstructionArray increment;
        state.Capture(increment, [&] { Statement(state, smAssignment, false); });
        state.ExpectSymbol(tsCloseBracket);

        const TVelkarnBreakTarget loop(state);
        ScopedStatement(state);
        state.EmitCode(increment);
        state.EmitInstruction(Instr_JMP(condition.LoopStart));
        if (condition.ExitJump)
            state.JumpHere(*condition.ExitJump);
        loop.BreaksLandHere();
        state.EmitClear(bound, condition.BoundType);
        state.EmitClear(variable, type);
    });
}

} // namespace velkarn
