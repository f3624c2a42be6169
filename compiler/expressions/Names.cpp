#include "compiler/expressions/Names.h"

namespace velkarn {

std::optional<TVelkarnIdentifierInfo> FindName(const TVelkarnCompileState& state, const std::string& name) {
    if (const TVelkarnIdentifierInfo* declared = state.Identifiers.FindIdentifier(name))
        return *declared;
    if (const TVelkarnIdentifierInfo* imported = state.ImportedSymbols.Find(name))
        return *imported;
    if (const TVelkarnHostFunctionBase* function = state.Module.FindHostFunction(name))
        return TVelkarnIdentifierInfo{ikFunction, function->TypeSpec()};
    if (TVelkarnLibraryProperty* property = state.Module.FindLibraryProperty(name))
        return TVelkarnIdentifierInfo{
            .Kind = ikLibraryProperty, .TypeSpec = property->GetType(), .Reference = property};
    if (const TVelkarnLibraryConstant* constant = state.Module.FindLibraryConstant(name))
        return TVelkarnIdentifierInfo{
            .Kind = ikLibraryConstant, .TypeSpec = ValueTypeSpec(constant->Value), .Value = constant->Value};
    return std::nullopt;
}

std::optional<TVelkarnTypeSpec> FindType(const TVelkarnCompileState& state, const std::string& name) {
    static constexpr std::pair<std::string_view, TVelkarnBuiltInType> Keywords[] = {
        {"INT", btInt}, {"STRING", btString}, {"FLOAT", btFloat}, {"VOID", btNil}};
    for (const auto& [keyword, type] : Keywords)
        if (name == keyword)
            return BuiltInTypeSpec(type);
    if (const TVelkarnHostObjectType* type = state.Module.FindHostType(name))
        return ExtTypeSpec(*type);
    return std::nullopt;
}

std::optional<TVelkarnAccess> AccessOf(const TVelkarnIdentifierInfo& info, TVelkarnRegister value) {
    switch (info.Kind) {
    case ikStaticVariable:
    case ikVariable: {
        if (const TVelkarnStaticOperand global{info.Module, info.Index}; global.Module >= 0)
            return {{Instr_COPYFS(global, value), Instr_MOVER_FS(value, global)}};
        const TVelkarnStackOperand entry{TVelkarnScope(info.Scope), info.Index};
        return {{Instr_COPYS(entry, value), Instr_MOVER_S(value, entry)}};
    }
    case ikRegisterVariable: return {{Instr_COPYR(info.Index, value), Instr_MOVER(value, info.Index)}};
    case ikLibraryProperty: return {{Instr_XPGET(info.Reference, value), Instr_XPSET(info.Reference, value)}};
    default: return std::nullopt;
    }
}

void FailUndeclared(TVelkarnCompileState& state, const std::string& name) {
    state.Fail("Undeclared identifier: '" + name + "'.");
}

} // namespace velkarn
