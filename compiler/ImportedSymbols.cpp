#include "compiler/ImportedSymbols.h"

#include <algorithm>
#include <utility>

namespace velkarn {

void TVelkarnImportedSymbols::Import(const TVelkarnModule& module) {
    size_t& lastImport = lastImports_[&module];
    if (std::exchange(lastImport, ++importCount_) != 0)
        return;
    for (const TVelkarnFunction& function : module.PublicFunctions)
        meanings_[function.Name].push_back({&lastImport, {ikFunction, FunctionTypeSpec(function)}});
    for (const TVelkarnVariable& variable : module.PublicValues) {
        const TVelkarnIdentifierKind kind = variable.Static ? ikStaticVariable : ikVariable;
        meanings_[variable.Name].push_back(
            {&lastImport, {kind, variable.VariableType, scModule, variable.Index, module.EngineIndex}});
    }
}

const TVelkarnIdentifierInfo* TVelkarnImportedSymbols::Find(const std::string& name) const {
    const auto found = meanings_.find(name);
    if (found == meanings_.end())
        return nullptr;
    return &std::ranges::max_element(found->second, {}, [](const Meaning& one) { return *one.LastImport; })->Info;
}

} // namespace velkarn
