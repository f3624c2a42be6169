// Statements. Each routine starts on the first symbol of its statement.
#pragma once

#include "compiler/CompileState.h"

namespace velkarn {

// The forms that a place admits. A return, a call, a postfix increment and the empty statement go anywhere.
enum TVelkarnStatementMask : uint32_t {
    smFor = 1,
    smWhile = 2,
    smDoWhile = 4,
    smIf = 8,
    smBlock = 16,
    smAssignment = 32,
    smDeclaration = 64,
    smSwitch = 256,
    smBreak = 512,
    smAll = 1023,
};

void Statement(TVelkarnCompileState& state, TVelkarnStatementMask allowed = smAll, bool expectSemicolon = true);

// A statement that is a scope of its own, even if it is no block.
void ScopedStatement(TVelkarnCompileState& state);

// Reports the form unless it is allowed.
void RequireForm(TVelkarnCompileState& state, TVelkarnStatementMask allowed, TVelkarnStatementMask form);

void IfStatement(TVelkarnCompileState& state);
void WhileStatement(TVelkarnCompileState& state);
void DoWhileStatement(TVelkarnCompileState& state);
void ForStatement(TVelkarnCompileState& state);
void SwitchStatement(TVelkarnCompileState& state);

// A declaration, a call, an assignment or a postfix increment. True if its semicolon is still to be read.
bool IdentifierStatement(TVelkarnCompileState& state, TVelkarnStatementMask allowed);
void PrefixIncrementStatement(TVelkarnCompileState& state);

// While it lives, a break leaves the loop or switch that made it.
class TVelkarnBreakTarget {
public:
    explicit TVelkarnBreakTarget(TVelkarnCompileState& state)
        : state_(state), mark_(state.BreakJumps.Count()),
          outer_(std::exchange(state.BreakStackCount, state.StackCount)) {}
    TVelkarnBreakTarget(const TVelkarnBreakTarget&) = delete;
    TVelkarnBreakTarget& operator=(const TVelkarnBreakTarget&) = delete;
    ~TVelkarnBreakTarget() { state_.BreakStackCount = outer_; }

    void BreaksLandHere() const {
        state_.BreakJumps.ResolveFrom(mark_, state_.NextIndex(), state_.Module.Instructions);
    }

private:
    TVelkarnCompileState& state_;
    size_t mark_;
    std::optional<int32_t> outer_;
};

} // namespace velkarn
