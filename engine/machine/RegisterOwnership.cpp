#include "engine/machine/RegisterOwnership.h"

#include <algorithm>

namespace velkarn {
namespace {

enum class Leaves : uint8_t { Same, Nothing, Owning };

// A register that the step reads as a number holds one, before the step and after it.
bool ReadsAsNumber(const Step& step, TVelkarnRegister number) {
    const Operand place{Area::Registers, number};
    return (step.A == place && Reads(step.Does, Fresh::A) != Number::None) ||
           (step.B == place && Reads(step.Does, Fresh::B) != Number::None);
}

// What the step leaves in the register, apart from a call.
Leaves EffectOn(const Step& step, TVelkarnRegister number, const std::deque<TVelkarnValue>& constants) {
    const Operand place{Area::Registers, number};
    if (step.R == place) {
        const bool ownsNothing = step.Does == Action::Clear || Gives(step.Does) != Number::None ||
                                 (step.Does == Action::Load && step.A.In == Area::Constants &&
                                  !constants[step.A.Index].Owns());
        return ownsNothing ? Leaves::Nothing : Leaves::Owning;
    }
    return (step.Takes && step.A == place) || ReadsAsNumber(step, number) ? Leaves::Nothing : Leaves::Same;
}

void ForEachSuccessor(std::span<const Step> steps, int32_t index, auto visit) {
    const Step& step = steps[index];
    if (FallsThrough(step.Does) && size_t(index) + 1 < steps.size())
        visit(index + 1);
    if (HasTarget(step.Does))
        visit(step.Number);
}

} // namespace

// From every step that may leave a register owning, forward to the steps that leave it owning nothing. No step is
// reached twice for one register, so the work is the sum of the stretches in which registers may own.
TVelkarnRegisterOwnership::TVelkarnRegisterOwnership(const StepList& list, const TVelkarnLiveness& liveness,
                                                     const std::deque<TVelkarnValue>& constants)
    : liveness_(liveness) {
    const std::vector<Step>& steps = list.Steps;
    std::vector<std::pair<TVelkarnRegister, int32_t>> fills; // register, step
    for (int32_t index = 0; index < std::ssize(steps); ++index) {
        const Operand result = steps[index].R;
        if (result.In == Area::Registers && EffectOn(steps[index], result.Index, constants) == Leaves::Owning)
            fills.emplace_back(result.Index, index);
    }
    std::ranges::sort(fills);

    std::vector<bool> reached(steps.size());
    std::vector<int32_t> pending;
    std::vector<int32_t> touched;
    for (auto fill = fills.begin(); fill != fills.end();) {
        const TVelkarnRegister number = fill->first;
        const auto reach = [&](int32_t index) {
            if (!reached[index] && !ReadsAsNumber(steps[index], number)) {
                reached[index] = true;
                touched.push_back(index);
                pending.push_back(index);
            }
        };
        for (; fill != fills.end() && fill->first == number; ++fill)
            ForEachSuccessor(steps, fill->second, reach);
        while (!pending.empty()) {
            const Step& step = steps[pending.back()];
            const int32_t index = pending.back();
            pending.pop_back();
            // A call keeps what is read after it, and lets go of the rest.
            const bool keeps = step.Does == Action::Call ? liveness.IsLiveAfter(step.Origin, number)
                                                         : EffectOn(step, number, constants) == Leaves::Same;
            if (keeps)
                ForEachSuccessor(steps, index, reach);
        }

        // An instruction starts with its first step.
        std::vector<bool>& row = rows_[number];
        row.resize(list.Starts.size());
        for (const int32_t index : touched) {
            reached[index] = false;
            const auto origin = size_t(steps[index].Origin);
            if (origin < list.Starts.size() && list.Starts[origin] == index)
                row[origin] = true;
        }
        touched.clear();
        filled_.push_back(number);
    }
}

std::vector<TVelkarnRegister> TVelkarnRegisterOwnership::DeadAt(int32_t call) const {
    std::vector<TVelkarnRegister> dead;
    for (const TVelkarnRegister number : filled_)
        if (MayOwnBefore(call, number) && !liveness_.IsLiveAfter(call, number))
            dead.push_back(number);
    return dead;
}

std::vector<TVelkarnRegister> TVelkarnRegisterOwnership::OwningBefore(int32_t instruction) const {
    std::vector<TVelkarnRegister> owning;
    for (const TVelkarnRegister number : filled_)
        if (MayOwnBefore(instruction, number))
            owning.push_back(number);
    return owning;
}

} // namespace velkarn
