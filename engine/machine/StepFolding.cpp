#include "engine/machine/StepFolding.h"

#include "engine/code/Liveness.h"

#include <algorithm>
#include <bitset>

namespace velkarn {
namespace {

using enum Action;

// Whether an operand may read differently after the step than before it.
bool Disturbs(const Step& step, Operand source) {
    if (source.In == Area::Constants)
        return false;
    if (step.Does == Call || step.R == source || (step.Takes && step.A == source))
        return true;
    if (!source.IsOnStack())
        return false;
    const bool dropsEntries = step.Does == Pop || step.Does == PopInto || step.Does == CallHost ||
                              step.Does == CallMethod || step.Does == SetElement;
    return dropsEntries || (step.R.IsOnStack() && step.R.In != source.In);
}

bool CanDeliverResult(const Step& step) {
    return step.Does == CallHost || step.Does == CallMethod || (step.Does == Call && step.On.Site->HasResult);
}

// Takes the steps of one block after another. Control enters a block only at its top and leaves only at its end.
class Folder {
public:
    Folder(std::vector<Step>& output, std::deque<TVelkarnValue>& constants) : output_(output), constants_(constants) {}

    void StartBlock() {
        blockStart_ = output_.size();
        emptied_.reset();
    }

    void Add(Step step) {
        if (step.Does == Clear && emptied_[step.R.Index])
            return;
        if (step.Does == Return)
            AbsorbResult(step);
        if (step.IsLastUseOfB)
            ForwardLoad(step, step.B);
        if (step.IsLastUseOfA)
            ForwardLoad(step, step.A);
        CompareWithFloatConstant(step);
        AbsorbCompare(step);

        if (step.Takes && step.A.In == Area::Registers)
            emptied_[step.A.Index] = true;
        if (step.R.In == Area::Registers)
            emptied_[step.R.Index] = false;
        if (!RedirectResult(step))
            output_.push_back(step);
    }

private:
    Step* Previous() { return output_.size() > blockStart_ ? &output_.back() : nullptr; }
    bool PreviousIs(Action action) { return Previous() && Previous()->Does == action; }

    // r = x; ...; op r  becomes  ...; op x
    void ForwardLoad(Step& step, const Operand loaded) {
        constexpr size_t Reach = 32; // keeps folding linear
        const auto first = output_.end() - std::min(output_.size() - blockStart_, Reach);
        auto load = output_.end();
        do {
            if (load == first)
                return;
            --load;
        } while (load->R != loaded && load->A != loaded && load->B != loaded);

        const Operand source = load->A;
        if (load->R != loaded || load->Does != Load || load->Takes || source.In == Area::Top ||
            std::any_of(load + 1, output_.end(), [&](const Step& between) { return Disturbs(between, source); }))
            return;
        output_.erase(load);
        emptied_[loaded.Index] = true;
        if (step.A == loaded) {
            step.A = source;
            step.Takes = step.IsLastUseOfA = false;
        }
        if (step.B == loaded) {
            step.B = source;
            step.IsLastUseOfB = false;
        }
    }

    // r = op; x = r  becomes  x = op, and a call's result need not pass over the stack.
    bool RedirectResult(const Step& step) {
        Step* producer = Previous();
        if (!producer)
            return false;
        const bool popsResult = step.Does == PopInto && producer->R.In == Area::None && CanDeliverResult(*producer);
        // A string that is growing in its register stays there, rather than being copied for its last piece.
        const bool storesResult = step.Does == Load && step.IsLastUseOfA && producer->R == step.A &&
                                  producer->Does != Clear && !(producer->Does == Concatenate && producer->A == step.A);
        if (popsResult || storesResult)
            producer->R = step.R;
        return popsResult || storesResult;
    }

    // pop n; push x; return  becomes  return x, which drops the locals anyway.
    void AbsorbResult(Step& step) {
        if (PreviousIs(Push)) {
            step = *Previous();
            step.Does = Return;
            output_.pop_back();
        }
        while (PreviousIs(Pop))
            output_.pop_back();
    }

    // "x < 0" for a float x is a comparison of floats, as long as a float can hold that int.
    void CompareWithFloatConstant(Step& step) {
        if (step.Does != CompareFloatInt || step.B.In != Area::Constants)
            return;
        constexpr int64_t Exact = int64_t{1} << 53;
        const int64_t number = constants_[step.B.Index].IntValue();
        if (number < -Exact || number > Exact)
            return;
        step.Does = CompareFloats;
        step.B = {Area::Constants, static_cast<int32_t>(constants_.size())};
        constants_.push_back(MakeFloatValue(static_cast<double>(number)));
    }

    // flags = compare a, b; use flags  becomes  use a, b
    void AbsorbCompare(Step& step) {
        const bool ints = PreviousIs(CompareInts);
        if ((step.Does != TestFlags && step.Does != BranchOnFlags) || !step.IsLastUseOfA ||
            !(ints || PreviousIs(CompareFloats)))
            return;
        if (step.Does == TestFlags)
            step.Does = ints ? TestInts : TestFloats;
        else
            step.Does = ints ? BranchOnInts : BranchOnFloats;
        step.A = Previous()->A;
        step.B = Previous()->B;
        output_.pop_back();
    }

    std::vector<Step>& output_;
    std::deque<TVelkarnValue>& constants_;
    size_t blockStart_ = 0;
    std::bitset<FlagsRegister + 1> emptied_; // registers that a Clear would find nothing of this block's in
};

// The jump back to a loop's test makes the test itself.
void TestAtLoopEnds(std::vector<Step>& steps) {
    for (int32_t index = 0; index < std::ssize(steps); ++index) {
        if (steps[index].Does != Jump)
            continue;
        const int32_t top = steps[index].Number;
        Step test = steps[top];
        if (HasTarget(test.Does) && test.Does != Jump && test.Number == index + 1) {
            test.When = test.When.Negated();
            test.Number = top + 1;
            steps[index] = test;
        }
    }
}

void MarkFreshOperands(std::vector<Step>& steps, std::span<const int32_t> starts) {
    for (size_t index = 1; index < steps.size(); ++index) {
        Step& step = steps[index];
        if (const Step& before = steps[index - 1]; ComputesNumber(before.Does))
            step.Reuses = step.A == before.R ? Fresh::A : step.B == before.R ? Fresh::B : Fresh::Neither;
    }
    // Nothing is at hand in a step that can be reached in another way.
    for (const Step& jump : steps)
        if (HasTarget(jump.Does))
            steps[jump.Number].Reuses = Fresh::Neither;
    for (const int32_t start : starts)
        if (start >= 0)
            steps[start].Reuses = Fresh::Neither;
}

} // namespace

void FoldSteps(StepList& list, std::span<const int32_t> entries, std::deque<TVelkarnValue>& constants) {
    const std::vector<Step>& steps = list.Steps;
    std::vector<bool> startsBlock(steps.size());
    for (const int32_t entry : entries)
        startsBlock[list.Starts[entry]] = true;
    for (size_t index = 0; index < steps.size(); ++index)
        if (HasTarget(steps[index].Does))
            startsBlock[steps[index].Number] = startsBlock[index + 1] = true;

    std::vector<Step> folded;
    folded.reserve(steps.size());
    std::vector<int32_t> newIndex(steps.size(), -1);
    Folder folder(folded, constants);
    for (size_t index = 0; index < steps.size(); ++index) {
        if (startsBlock[index]) {
            folder.StartBlock();
            newIndex[index] = static_cast<int32_t>(folded.size());
        }
        folder.Add(steps[index]);
    }

    for (Step& step : folded)
        if (HasTarget(step.Does))
            step.Number = newIndex[step.Number];
    std::vector<int32_t> starts(list.Starts.size(), -1);
    for (const int32_t entry : entries)
        starts[entry] = newIndex[list.Starts[entry]];
    TestAtLoopEnds(folded);
    MarkFreshOperands(folded, starts);
    list = {std::move(folded), std::move(starts)};
}

} // namespace velkarn
