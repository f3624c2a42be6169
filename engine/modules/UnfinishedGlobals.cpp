#include "engine/modules/UnfinishedGlobals.h"

#include "engine/binding/Callable.h"
#include "engine/binding/NativeCall.h"

#include <algorithm>

namespace velkarn {
namespace {

struct StackEffect {
    int64_t Uses = 0; // entries that are dropped or overwritten
    int64_t Leaves = 0;
};

// A fresh object that is moved into a register, or an index pushed for the element it sets, leaves the stack as it was.
StackEffect EffectOf(const TVelkarnInstruction& instruction) {
    switch (instruction.Code()) {
    case tiINT_S:
    case tiFLT_S:
    case tiSTR_S:
    case tiSTRL_S:
    case tiEXT_S:
    case tiCOPYR_ST:
    case tiMOVER_ST:
    case tiCOPYS_ST:
    case tiMOVES_ST:
    case tiVASTART:
    case tiVASTART_T: return {0, 1};
    case tiMOVES_S:
    case tiMOVEST: return {1, 0};
    case tiCALL: return {instruction.Operand<int32_t>(3), instruction.Operand<uint16_t>(2) == 1};
    case tiFCALL: return {instruction.Operand<int32_t>(4), instruction.Operand<uint16_t>(3) == 1};
    case tiXCALL:
    case tiXCALL_M: {
        const auto& callable = *instruction.Operand<const TVelkarnHostCallableBase*>(0);
        const bool hasResult = callable.ReturnType.BaseType() != htNone;
        return {ArgumentEntryCount(callable.Parameters) + hasResult, hasResult};
    }
    default: return {};
    }
}

} // namespace

std::unordered_map<int32_t, int32_t> UnfinishedEntriesAtCalls(const TVelkarnModule& module) {
    const auto code = module.Instructions.Records();
    std::vector<int32_t> way;
    for (int32_t index = 0; size_t(index) < code.size(); ++index) {
        const TVelkarnInstructionCode instruction = code[index].Code();
        if (instruction == tiJMP && code[index].Target() > index && size_t(code[index].Target()) < code.size())
            index = code[index].Target() - 1;
        else if (instruction == tiJMP || instruction == tiRET)
            break;
        else
            way.push_back(index);
    }

    std::unordered_map<int32_t, int32_t> unfinishedAt;
    int64_t unfinished = 0;
    for (auto index = way.rbegin(); index != way.rend(); ++index) {
        const StackEffect effect = EffectOf(code[*index]);
        unfinished = effect.Uses + std::max<int64_t>(unfinished - effect.Leaves, 0);
        if (IsScriptCall(code[*index].Code()))
            unfinishedAt[*index] = static_cast<int32_t>(std::min<int64_t>(unfinished, INT32_MAX));
    }
    return unfinishedAt;
}

} // namespace velkarn
