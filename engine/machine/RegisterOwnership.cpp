#include "engine/machine/RegisterOwnership.h"

#include <algorithm>
#include <optional>

namespace velkarn {
namespace {

// The most that the register can hold when the step reads it.
Holds Cap(const Step& step, TVelkarnRegister number) {
    const Operand place{Area::Registers, number};
    Holds most = Holds::Anything;
    if (step.A == place)
        most = HoldsAtMost(step, Fresh::A);
    if (step.B == place)
        most = std::min(most, HoldsAtMost(step, Fresh::B));
    return most;
}

// What the step leaves in the register, if it writes it or takes what it holds; apart from a call.
std::optional<Holds> Leaves(const Step& step, TVelkarnRegister number) {
    const Operand place{Area::Registers, number};
    if (step.R == place) {
        if (step.Does == Action::Clear || Gives(step.Does) != Number::None ||
            (step.Does == Action::Load && step.A.In == Area::Constants))
            return Holds::Nothing;
        return step.Does == Action::Concatenate ? Holds::String : Holds::Anything;
    }
    if (step.Takes && step.A == place)
        return Holds::Nothing;
    return std::nullopt;
}

void ForEachSuccessor(std::span<const Step> steps, int32_t index, auto visit) {
    const Step& step = steps[index];
    if (FallsThrough(step.Does) && size_t(index) + 1 < steps.size())
        visit(index + 1);
    if (HasTarget(step.Does))
        visit(step.Number);
}

} // namespace

// From every step that may leave a register owning, forward until a step leaves it owning nothing. What a step finds
// there only grows, and at most twice, so the work is at most twice the steps for each register that is filled.
TVelkarnRegisterOwnership::TVelkarnRegisterOwnership(const StepList& list, const TVelkarnLiveness& liveness) {
    const std::vector<Step>& steps = list.Steps;
    std::array<std::vector<int32_t>, FlagsRegister + 1> fills; // by register, the steps that leave it owning
    for (int32_t index = 0; index < std::ssize(steps); ++index) {
        const Operand result = steps[index].R;
        if (result.In == Area::Registers && Leaves(steps[index], result.Index) != Holds::Nothing)
            fills[result.Index].push_back(index);
    }

    for (TVelkarnRegister number = 0; number <= FlagsRegister; ++number)
        if (!fills[number].empty())
            filled_.Add(number);

    std::vector<Holds> found(steps.size(), Holds::Nothing); // before each step
    std::vector<int32_t> pending;
    std::vector<int32_t> touched;
    // For each register in turn, the instructions that it may own before, twice over and one more if an object.
    std::vector<uint32_t> owning;
    std::array<uint32_t, FlagsRegister + 2> registerEnds{};
    size_t visits = 0;
    const size_t mostVisits = VisitsPerStep * steps.size() + FreeVisits;
    for (TVelkarnRegister number = 0; number <= FlagsRegister && !gaveUp_; ++number) {
        if (fills[number].empty()) {
            registerEnds[number + 1] = static_cast<uint32_t>(owning.size());
            continue;
        }
        const auto reach = [&](Holds holds) {
            return [&, holds](int32_t index) {
                ++visits;
                const Holds capped = std::min(holds, Cap(steps[index], number));
                if (capped > found[index]) {
                    if (found[index] == Holds::Nothing)
                        touched.push_back(index);
                    found[index] = capped;
                    pending.push_back(index);
                }
            };
        };
        for (const int32_t fill : fills[number])
            ForEachSuccessor(steps, fill, reach(*Leaves(steps[fill], number)));
        while (!pending.empty()) {
            const int32_t index = pending.back();
            pending.pop_back();
            const Step& step = steps[index];
            // A call keeps what is read after it, and lets go of the rest.
            const bool keeps = step.Does == Action::Call ? liveness.IsLiveAfter(step.Origin, number)
                                                         : !Leaves(step, number).has_value();
            if (keeps)
                ForEachSuccessor(steps, index, reach(found[index]));
            if (visits > mostVisits) {
                gaveUp_ = true;
                break;
            }
        }

        // An instruction starts with its first step.
        for (const int32_t index : touched) {
            const auto origin = size_t(steps[index].Origin);
            if (origin < list.Starts.size() && list.Starts[origin] == index)
                owning.push_back(static_cast<uint32_t>(origin * 2 + (found[index] == Holds::Anything)));
            found[index] = Holds::Nothing;
        }
        touched.clear();
        registerEnds[number + 1] = static_cast<uint32_t>(owning.size());
    }
    if (gaveUp_)
        return;

    // Sorted by instruction, and within each by register, which is the order in which they were found.
    firsts_.assign(list.Starts.size() + 1, 0);
    for (const uint32_t entry : owning)
        ++firsts_[entry / 2 + 1];
    for (size_t index = 1; index < firsts_.size(); ++index)
        firsts_[index] += firsts_[index - 1];
    found_.resize(owning.size());
    std::vector<uint32_t> next(firsts_.begin(), firsts_.end() - 1);
    for (TVelkarnRegister number = 0; number <= FlagsRegister; ++number)
        for (uint32_t entry = registerEnds[number]; entry < registerEnds[number + 1]; ++entry)
            found_[next[owning[entry] / 2]++] = {number, (owning[entry] & 1) != 0};
}

auto TVelkarnRegisterOwnership::Find(int32_t instruction, TVelkarnRegister number) const -> const Found* {
    const std::span<const Found> owning = At(instruction);
    const auto place = std::ranges::lower_bound(owning, number, {}, &Found::Number);
    return place != owning.end() && place->Number == number ? &*place : nullptr;
}

TVelkarnRegisterSet TVelkarnRegisterOwnership::DeadAt(int32_t call, const TVelkarnLiveness& liveness) const {
    const std::span<const uint64_t> live = liveness.WordsAfter(call);
    if (gaveUp_)
        return filled_.Without(live);
    TVelkarnRegisterSet dead;
    for (const Found& owning : At(call))
        if (!liveness.IsLiveAfter(call, owning.Number))
            dead.Add(owning.Number);
    return dead;
}

TVelkarnRegisterSet TVelkarnRegisterOwnership::OwningBefore(int32_t instruction) const {
    if (gaveUp_)
        return filled_;
    TVelkarnRegisterSet owning;
    for (const Found& found : At(instruction))
        owning.Add(found.Number);
    return owning;
}

} // namespace velkarn
