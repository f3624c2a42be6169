#include "engine/machine/Initialisers.h"

#include "engine/binding/Callable.h"

#include <algorithm>

namespace velkarn {
namespace {

struct StackEffect {
    int64_t Uses = 0; // entries that are dropped or overwritten
    int64_t Leaves = 0;
};

StackEffect EffectOf(const Step& step) {
    switch (step.Does) {
    case Action::Push:
    case Action::PushObject: return {0, 1};
    case Action::PopInto:
    case Action::SetElement: return {1, 0};
    case Action::Call: return {step.On.Site->ParameterCount, step.On.Site->HasResult};
    case Action::CallHost:
    case Action::CallMethod: {
        const bool hasResult = step.On.Callable->ReturnType.BaseType() != htNone;
        return {step.Number + hasResult, hasResult};
    }
    default: return {};
    }
}

} // namespace

void CountUnfinishedEntries(const StepList& list) {
    // Compiled initialisers are straight code with jumps over the functions in between.
    std::vector<const Step*> path;
    for (int32_t index = 0;; ++index) {
        const Step& step = list.Steps[index];
        if (step.Does == Action::Jump && step.Number > index)
            index = step.Number - 1;
        else if (step.Does == Action::Jump || step.Does == Action::Halt || step.Does == Action::Return)
            break;
        else
            path.push_back(&step);
    }

    int64_t unfinished = 0;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        const StackEffect effect = EffectOf(**step);
        unfinished = effect.Uses + std::max<int64_t>(unfinished - effect.Leaves, 0);
        if ((*step)->Does == Action::Call)
            (*step)->On.Site->Unfinished = static_cast<int32_t>(unfinished);
    }
}

} // namespace velkarn
