/*
 * Indexes the public symbols of the directly required modules by the numbers that code uses for
 * them, with null for a miss. The maps point into those modules' own lists, so the modules must
 * outlive this object and keep their lists unchanged.
 */
#include "engine/modules/ForeignSymbols.h"

namespace velkarn {

// An engine index is only right while the modules load in the order in which they did when the file was made.
TVelkarnForeignSymbols::TVelkarnForeignSymbols(const TVelkarnModule& module) {
    for (const TVelkarnModule* other : module.RequiredModules) {
        for (const TVelkarnVariable& variable : other->PublicValues)
            variables_.emplace(std::pair(other->EngineIndex, variable.Index), &variable);
        // On a duplicate key emplace keeps the first function, so names sharing one entry and the
        // same counts resolve to whichever is listed first.
        for (const TVelkarnFunction& function : other->PublicFunctions)
            functions_.emplace(std::tuple(other->EngineIndex, function.EntryIndex, function.ReturnTypes.size(),
                                          function.Prototype.size()),
                               &function);
    }
}

const TVelkarnVariable* TVelkarnForeignSymbols::FindVariable(TVelkarnStaticOperand variable) const {
    const auto found = variables_.find({variable.Module, variable.Offset});
    return found == variables_.end() ? nullptr : found->second;
}

const TVelkarnFunction* TVelkarnForeignSymbols::FindFunction(int32_t module, int32_t entry, size_t results,
                                                             size_t parameters) const {
    const auto found = functions_.find({module, entry, results, parameters});
    return found == functions_.end() ? nullptr : found->second;
}

} // namespace velkarn
