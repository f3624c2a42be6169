#include "compiler/Statements.h"

#include "compiler/expressions/Expression.h"

namespace velkarn {
namespace {

const char* PluralOf(TVelkarnStatementMask form) {
    switch (form) {
    case smFor: return "For statements";
    case smWhile: return "While statements";
    case smDoWhile: return "DoWhile statements";
    case smIf: return "If statements";
    case smBlock: return "Blocks";
    case smAssignment: return "Assignments";
    case smDeclaration: return "Declarations";
    case smSwitch: return "Switch statements";
    default: return "Break statements";
    }
}

void Block(TVelkarnCompileState& state) {
    state.Advance();
    state.InScope([&] {
        while (state.Symbol != tsCloseCurlyBracket)
            Statement(state);
    });
    state.Advance();
}

// A break jumps past the ends of the blocks it leaves, so it pops their locals itself.
void BreakStatement(TVelkarnCompileState& state) {
    if (!state.BreakStackCount)
        RequireForm(state, {}, smBreak);
    state.Advance();
    state.ExpectSymbol(tsSemicolon);
    state.EmitPop(state.StackCount - *state.BreakStackCount);
    state.BreakJumps.Add(state.EmitInstruction(Instr_JMP(0)));
}

// The result has to end up right over the frame, so it waits in a register while the locals go.
void ReturnStatement(TVelkarnCompileState& state) {
    state.Advance();
    if (state.FunctionResultType.Is(btNil)) {
        state.EmitPop(state.StackCount);
    } else {
        const TVelkarnHeldRegister result = state.AllocateRegister();
        AssignedValue(state, result, state.FunctionResultType);
        state.EmitPop(state.StackCount);
        state.EmitInstruction(Instr_MOVER_ST(result));
    }
    state.EmitInstruction(Instr_RET());
}

// True if a semicolon has to follow.
bool StatementBody(TVelkarnCompileState& state, TVelkarnStatementMask allowed) {
    const auto compile = [&](TVelkarnStatementMask form, void (*parse)(TVelkarnCompileState&)) {
        RequireForm(state, allowed, form);
        parse(state);
    };
    switch (state.Symbol) {
    case tsIdentifier: return IdentifierStatement(state, allowed);
    case tsPlusPlus:
    case tsMinusMinus: compile(smAssignment, PrefixIncrementStatement); return true;
    case tsReturn: ReturnStatement(state); return true;
    case tsSemicolon: return true;
    case tsOpenCurlyBracket: compile(smBlock, Block); return false;
    case tsIf: compile(smIf, IfStatement); return false;
    case tsWhile: compile(smWhile, WhileStatement); return false;
    case tsDo: compile(smDoWhile, DoWhileStatement); return false;
    case tsFor: compile(smFor, ForStatement); return false;
    case tsSwitch: compile(smSwitch, SwitchStatement); return false;
    case tsBreak: compile(smBreak, BreakStatement); return false;
    default: state.FailUnexpectedSymbol();
    }
}

} // namespace

void RequireForm(TVelkarnCompileState& state, TVelkarnStatementMask allowed, TVelkarnStatementMask form) {
    if (!(allowed & form))
        state.Fail(std::string(PluralOf(form)) + " are not allowed here.");
}

void Statement(TVelkarnCompileState& state, TVelkarnStatementMask allowed, bool expectSemicolon) {
    const auto nesting = state.Nest();
    if (StatementBody(state, allowed) && expectSemicolon)
        state.ExpectSymbol(tsSemicolon);
}

void ScopedStatement(TVelkarnCompileState& state) {
    state.InScope([&] { Statement(state); });
}

} // namespace velkarn
