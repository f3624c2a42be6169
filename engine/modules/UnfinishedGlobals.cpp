#include "engine/modules/UnfinishedGlobals.h"

#include "engine/code/StackEffect.h"

#include <algorithm>

namespace velkarn {

TVelkarnUnfinishedEntries::TVelkarnUnfinishedEntries(const TVelkarnModule& module) {
    const auto code = module.Instructions.Records();
    std::vector<int32_t> way;
    for (int32_t index = 0; size_t(index) < code.size(); ++index) { // once over the code, as the way goes only forward
        const TVelkarnInstructionCode instruction = code[index].Code();
        if (instruction == tiJMP && code[index].Target() > index && size_t(code[index].Target()) < code.size())
            index = code[index].Target() - 1;
        else if (instruction == tiJMP || instruction == tiRET)
            break;
        else
            way.push_back(index);
    }

    int64_t unfinished = 0;
    for (auto index = way.rbegin(); index != way.rend(); ++index) { // once back over that way
        const TVelkarnStackEffect effect = StackEffectOf(code[*index]);
        if (effect.IsCount())
            unfinished = effect.Pops + std::max<int64_t>(unfinished - effect.Pushes, 0);
        else if (effect.Sort == TVelkarnStackEffect::CutToCount || effect.Sort == TVelkarnStackEffect::Irregular)
            unfinished = INT32_MAX; // Nothing below can be known to stay.
        else
            unfinished = 0; // The code after it never runs.
        if (IsScriptCall(code[*index].Code()))
            calls_.emplace_back(*index, static_cast<int32_t>(std::min<int64_t>(unfinished, INT32_MAX)));
    }
    std::ranges::reverse(calls_); // The way goes forward.
}

} // namespace velkarn
