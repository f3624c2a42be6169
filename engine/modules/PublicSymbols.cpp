/*
 * Builds the instruction that calls a function from its entry index and the sizes of its type
 * lists, and refuses a function that is only forward declared.
 */
#include "engine/modules/PublicSymbols.h"

#include "engine/code/InstructionList.h"

namespace velkarn {

void TVelkarnFunction::RequireDefinition() const {
    if (ForwardDeclared)
        throw EVelkarnCompilerException("Forward declaration not solved: '" + Name + "'.");
}

TVelkarnInstruction CallInstruction(const TVelkarnFunction& function, int32_t module, TVelkarnRegister saved) {
    function.RequireDefinition();
    const auto results = static_cast<uint16_t>(function.ReturnTypes.size());
    const auto parameters = static_cast<int32_t>(function.Prototype.size());
    // With -1 the call carries no module; any other value becomes an operand of the FCALL.
    if (module == -1)
        return Instr_CALL(function.EntryIndex, saved, results, parameters);
    return Instr_FCALL(function.EntryIndex, module, saved, results, parameters);
}

} // namespace velkarn
