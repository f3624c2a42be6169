#include "compiler/Declarations.h"
#include "compiler/expressions/Constants.h"
#include "compiler/expressions/Expression.h"

namespace velkarn {
namespace {

bool HasInitialiser(TVelkarnCompileState& state, const TVelkarnTypeSpec& type) {
    state.RequireSymbol({tsSemicolon, tsAssign});
    if (state.Symbol == tsSemicolon && type.Is(btNil))
        state.Fail("Illegal type for variable.");
    return state.Accept(tsAssign);
}

// The entry that was pushed last becomes the variable's.
void CountEntry(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, const std::string& name,
                TVelkarnVisibility visibility, bool isStatic) {
    if (visibility == viPublic) {
        TVelkarnVariable& variable = state.Module.PublicValues.emplace_back(state.Module, name);
        variable.Static = isStatic;
        variable.Index = state.StackCount;
        variable.VariableType = type;
    }
    ++state.StackCount;
}

} // namespace

// A name is declared after its initialiser, which therefore still sees an outer variable of the same name.
void VariableDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, const std::string& name,
                         TVelkarnVisibility visibility) {
    if (HasInitialiser(state, type)) {
        const TVelkarnHeldRegister value = state.AllocateRegister();
        AssignedValue(state, value, type);
        state.EmitInstruction(Instr_MOVER_ST(value));
    } else {
        PushDefaultValue(state, type);
    }
    state.Identifiers.AddVariable(name, state.CurrentScope, state.StackCount, type);
    CountEntry(state, type, name, visibility, false);
    state.ExpectSymbol(tsSemicolon);
}

void RegisterVariableDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, const std::string& name,
                                 TVelkarnRegister home) {
    if (HasInitialiser(state, type))
        AssignedValue(state, home, type);
    else
        LoadDefaultValue(state, type, home);
    state.Identifiers.AddRegisterVariable(name, state.CurrentScope, home, type);
    state.ExpectSymbol(tsSemicolon);
}

void StaticDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, const std::string& name,
                       TVelkarnVisibility visibility) {
    if (!type.Is(btInt) && !type.Is(btFloat) && !type.Is(btString))
        state.Fail("Illegal type for static value.");
    state.ExpectSymbol(tsAssign);
    state.RequireSymbol(ExpressionStartSymbols);
    const TVelkarnExpression initialiser = ExpressionComparing(state, 0); // A constant needs no register.
    if (!TypeSpecsCompatible(initialiser.Type, type))
        state.Fail("Incompatible type.");
    if (!initialiser.StaticValue)
        state.Fail("Constant expression expected for static value.");

    PushStaticValue(state, *initialiser.StaticValue);
    state.Identifiers.AddStaticVariable(name, state.CurrentScope, state.StackCount, type, *initialiser.StaticValue);
    CountEntry(state, type, name, visibility, true);
    state.ExpectSymbol(tsSemicolon);
}

} // namespace velkarn
