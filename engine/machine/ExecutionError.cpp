#include "engine/machine/ExecutionError.h"

#include "engine/code/InstructionText.h"
#include "engine/values/Text.h"

namespace velkarn {
namespace {

std::string Describe(const TVelkarnModule* module, int32_t index, const TVelkarnInstruction* instruction,
                     const std::exception* cause) {
    const std::string position = HexText(uint32_t(index), 8);
    std::string text = instruction ? "Instruction at " + position + " '" + InstructionToString(*instruction) + "'"
                                   : "Unknown instruction at " + position;
    text +=
        cause ? " raised exception " + ClassNameOf(*cause) + " ('" + cause->what() + "')" : " raised unknown exception";
    text += module ? " in module " + module->Name : " in unknown module";
    text += instruction ? " at code line " + std::to_string(instruction->CodeLine()) : " at unknown code line";
    return text + ".";
}

} // namespace

EVelkarnRuntimeExecutionException::EVelkarnRuntimeExecutionException(const TVelkarnModule* module, int32_t index,
                                                                     const TVelkarnInstruction* instruction,
                                                                     const std::exception* cause)
    : EVelkarnRuntimeException(Describe(module, index, instruction, cause)) {}

} // namespace velkarn
