// IF condition statement { ELSEIF condition statement } [ ELSE statement ]
//
// The bodies are no scopes, so a body that is a bare declaration declares its variable for the rest of the enclosing
// scope. Every path then has to push it: those that pass by its branch push its default value.
#include "compiler/Statements.h"
#include "compiler/expressions/Conditions.h"
#include "compiler/expressions/Constants.h"

namespace velkarn {
namespace {

// The jump at the end of a branch, and how many names are declared by then.
struct BranchEnd {
    int32_t Jump;
    size_t Declared;
};

void PushDefaults(TVelkarnCompileState& state, size_t from, size_t to) {
    // Each if statement round a declaration adds a push, so a small source could fill the memory with them.
    constexpr size_t MaxBypassedDeclarations = 1 << 20;
    if ((state.BypassedDeclarations += to - from) > MaxBypassedDeclarations)
        state.FailNesting();
    for (size_t position = from; position < to; ++position)
        PushDefaultValue(state, state.Identifiers[position].TypeSpec);
}

void EndBranch(TVelkarnCompileState& state, std::vector<BranchEnd>& ends) {
    ends.push_back({state.EmitInstruction(Instr_JMP(0)), state.Identifiers.Count()});
}

// Each branch lands just before the default values of the variables that later branches declare.
void JoinBranches(TVelkarnCompileState& state, std::vector<BranchEnd>& ends) {
    size_t pushed = ends.front().Declared;
    if (pushed < state.Identifiers.Count())
        EndBranch(state, ends);
    for (const BranchEnd& end : ends) {
        PushDefaults(state, std::exchange(pushed, end.Declared), end.Declared);
        state.JumpHere(end.Jump);
    }
}

} // namespace

void IfStatement(TVelkarnCompileState& state) {
    std::vector<BranchEnd> ends;
    do {
        state.Advance();
        const int32_t falseJump = ExpressionConditionalJump(state, jumpIfFalse);
        const size_t declaredBefore = state.Identifiers.Count();
        Statement(state);
        EndBranch(state, ends);
        state.JumpHere(falseJump);
        PushDefaults(state, declaredBefore, state.Identifiers.Count());
    } while (state.Symbol == tsElseIf);
    if (state.Accept(tsElse))
        Statement(state);
    JoinBranches(state, ends);
}

} // namespace velkarn
