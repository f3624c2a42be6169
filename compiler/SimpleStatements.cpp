// The statements that begin with a name, or with "++" or "--".
#include "compiler/Declarations.h"
#include "compiler/Statements.h"
#include "compiler/expressions/Expression.h"
#include "compiler/expressions/Increment.h"
#include "compiler/expressions/Names.h"

namespace velkarn {
namespace {

constexpr const char* NotAVariable = "Cannot assign to static variable or function.";
constexpr const char* NotAssignable = "Cannot assign to left side.";

void LocalDeclaration(TVelkarnCompileState& state, const TVelkarnQualifiedIdentifier& type) {
    if (type.Kind != qkType)
        state.Fail(std::string("Type identifier expected, but ") + KindWord(type.Kind) + " found.");
    VariableDeclaration(state, type.TypeSpec, QualifiedIdentifier(state, qmLocalName, 0).Name, viPrivate);
}

// The value is computed first, and then the object that it is stored into.
void Assignment(TVelkarnCompileState& state, const TVelkarnQualifiedIdentifier& left, TVelkarnRegister value) {
    if (left.IsStatic || left.Kind == qkType)
        state.Fail(NotAssignable);
    state.Advance();
    AssignedValue(state, value, left.TypeSpec);
    state.EmitCode(left.SetCode());
    state.EmitCode(left.ReleaseCode);
}

void PostfixIncrement(TVelkarnCompileState& state, const TVelkarnQualifiedIdentifier& left, TVelkarnRegister value) {
    RequireIncrementableType(state, left.TypeSpec);
    // A parameter cannot be assigned, but it is the function's own copy and can be counted.
    if (left.Kind == qkVariable || left.IsParameter) {
        EmitIncrement(state, state.Symbol, left.TypeSpec, left.GetCode.front());
    } else if (left.Kind == qkStatic) {
        state.Fail(NotAVariable);
    } else if (left.GetCode.empty() || left.GetCode.back().Code() != tiXFGET) {
        FailOperator(state, state.Symbol, "anything but variables");
    } else if (left.IsStatic) {
        state.Fail(NotAssignable);
    } else {
        // Reading the member leaves its object in the register from which the store takes it.
        state.EmitCode(left.GetCode);
        EmitIncrement(state, state.Symbol, left.TypeSpec, Instr_COPYR(value, value));
        state.EmitCode(left.StoreCode);
        state.EmitCode(left.ReleaseCode);
    }
    state.Advance();
}

} // namespace

bool IdentifierStatement(TVelkarnCompileState& state, TVelkarnStatementMask allowed) {
    const TVelkarnHeldRegister value = state.AllocateRegister();
    const TVelkarnQualifiedIdentifier left = QualifiedIdentifier(state, qmStatementStart, value);
    if (state.Symbol == tsIdentifier) {
        RequireForm(state, allowed, smDeclaration);
        LocalDeclaration(state, left);
        return false;
    }

    state.RequireSymbol({tsSemicolon, tsAssign, tsPlusPlus, tsMinusMinus});
    if (left.Kind == qkUndeclared)
        FailUndeclared(state, left.Name);
    if (state.Symbol == tsSemicolon) {
        state.EmitCode(left.GetCode);
        state.EmitCode(left.ReleaseCode);
        state.EmitClear(value, left.TypeSpec);
    } else if (state.Symbol == tsAssign) {
        RequireForm(state, allowed, smAssignment);
        Assignment(state, left, value);
    } else {
        PostfixIncrement(state, left, value);
    }
    return true;
}

void PrefixIncrementStatement(TVelkarnCompileState& state) {
    const TVelkarnSymbol symbol = state.Symbol;
    state.Advance();
    const std::string name = state.SymbolText;
    state.ExpectSymbol(tsIdentifier);

    const std::optional<TVelkarnIdentifierInfo> variable = FindName(state, name);
    if (!variable)
        state.Fail("Undeclared identifier: " + name);
    if (variable->Kind != ikVariable)
        state.Fail(NotAVariable);
    if (variable->TypeSpec.Kind != tkBuiltIn)
        state.Fail("Cannot apply ++/-- on non-builtin types.");
    EmitIncrement(state, symbol, variable->TypeSpec, AccessOf(*variable, NoRegister)->Load);
}

} // namespace velkarn
