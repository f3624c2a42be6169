// SWITCH "(" expression ")" "{" { ( CASE expression | DEFAULT ) ":" statement } "}"
//
// The code is the selector, a dispatch area that compares it with each case in turn, and the bodies, which fall
// through into each other. The dispatch area is gathered aside and inserted once, when all bodies are in place.
#include "compiler/Statements.h"
#include "compiler/expressions/Expression.h"

namespace velkarn {
namespace {

class SwitchParser {
public:
    explicit SwitchParser(TVelkarnCompileState& state) : state_(state) {}

    void Run() {
        selectorType_ = LoadExpression(state_, ExpressionAdditive(state_, selector_), selector_).Type;
        const int32_t dispatchPoint = state_.NextIndex();
        state_.ExpectSymbol(tsCloseBracket);
        state_.ExpectSymbol(tsOpenCurlyBracket);

        const TVelkarnBreakTarget end(state_);
        while (state_.Symbol == tsCase || state_.Symbol == tsDefault) {
            if (state_.Symbol == tsCase)
                CaseLabel();
            else
                DefaultLabel();
            state_.ExpectSymbol(tsColon);
            ScopedStatement(state_);
        }
        state_.RequireSymbol({tsCloseCurlyBracket});
        end.BreaksLandHere();
        dispatch_.push_back(state_.Stamped(Instr_JMP(defaultPosition_.value_or(state_.NextIndex()))));
        InsertDispatchArea(dispatchPoint);

        state_.EmitClear(selector_, selectorType_);
        state_.Advance();
    }

private:
    void CaseLabel() {
        state_.Advance();
        state_.RequireSymbol(ExpressionStartSymbols);
        state_.Capture(dispatch_, [&] {
            const TVelkarnTypeSpec type = LoadExpression(state_, ExpressionComparing(state_, case_), case_).Type;
            state_.EmitInstruction(CompareInstruction(state_, selector_, case_, selectorType_, type));
            state_.EmitInstruction(Instr_JE(state_.NextIndex()));
        });
    }

    void DefaultLabel() {
        if (defaultPosition_)
            state_.Fail("Default statement already defined.");
        state_.Advance();
        defaultPosition_ = state_.NextIndex();
    }

    // Every jump from the dispatch point on has its target by now, and no earlier jump leads into the switch.
    void InsertDispatchArea(int32_t dispatchPoint) {
        TVelkarnInstructions& code = state_.Module.Instructions;
        // Without any code in the bodies this is no insertion, and the list would move no target.
        if (dispatchPoint == code.Count())
            for (TVelkarnInstruction& jump : dispatch_)
                if (IsJump(jump.Code()))
                    jump.SetTarget(dispatchPoint + static_cast<int32_t>(dispatch_.size()));
        code.SetInsertionPoint(dispatchPoint);
        code.AddInstructions(dispatch_);
        code.SetInsertionPoint(code.Count(), dispatchPoint);
    }

    TVelkarnCompileState& state_;
    const TVelkarnHeldRegister selector_ = state_.AllocateRegister();
    const TVelkarnHeldRegister case_ = state_.AllocateRegister();
    TVelkarnTypeSpec selectorType_;
    TVelkarnInstructionArray dispatch_;
    std::optional<int32_t> defaultPosition_;
};

} // namespace

void SwitchStatement(TVelkarnCompileState& state) {
    state.Advance();
    state.ExpectSymbol(tsOpenBracket);
    SwitchParser(state).Run();
}

} // namespace velkarn
