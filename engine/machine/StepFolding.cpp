#include "engine/machine/StepFolding.h"

#include "engine/code/Liveness.h"
#include "engine/machine/StackDepths.h"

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

// The steps that folding keeps, written over the front of those that it reads. Each step that is read adds one at most
// and is copied before it is, so what is written never reaches a step that is still to be read, and no second list
// of steps is needed.
class KeptSteps {
public:
    using iterator = std::vector<Step>::iterator;

    explicit KeptSteps(std::vector<Step>& steps) : steps_(steps) {}

    size_t size() const { return count_; }
    iterator begin() { return steps_.begin(); }
    iterator end() { return steps_.begin() + static_cast<std::ptrdiff_t>(count_); }
    Step& back() { return steps_[count_ - 1]; }
    void push_back(const Step& step) { steps_[count_++] = step; }
    void pop_back() { --count_; }
    void erase(iterator at) {
        std::move(at + 1, end(), at);
        --count_;
    }

private:
    std::vector<Step>& steps_;
    size_t count_ = 0;
};

// Takes the steps of one block after another. Control enters a block only at its top and leaves only at its end.
class Folder {
public:
    Folder(std::span<const Step> input, const std::vector<bool>& startsBlock, KeptSteps& output,
           const FoldingFacts& facts, std::deque<TVelkarnValue>& constants)
        : input_(input), startsBlock_(startsBlock), output_(output), facts_(facts), constants_(constants) {}

    void StartBlock() {
        blockStart_ = output_.size();
        emptied_.reset();
    }

    void Add(size_t index) {
        index_ = index;
        Step step = input_[index];
        // clr r  goes where r has given up what it held in this block, or a fold has left out what would have
        // written it, and nothing reads r before it is written again. Either way r holds no object.
        if (step.Does == Clear && emptied_[step.R.Index] && step.IsLastUseOfR)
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
        lastWrite_ = step.Origin;
    }

private:
    Step* Previous() { return output_.size() > blockStart_ ? &output_.back() : nullptr; }
    bool PreviousIs(Action action) { return Previous() && Previous()->Does == action; }

    // Of the frame's entries, before the step's instruction. The Halt at the end has none.
    int32_t DepthAt(const Step& step) const {
        return size_t(step.Origin) < facts_.Depths.size() ? facts_.Depths[step.Origin] : UnknownDepth;
    }

    // Whether the operand's entry exists while the frame has this many entries: a local below the top, a parameter,
    // or a finished global. A register or a constant always does.
    bool IsThere(Operand operand, int32_t depth) const {
        switch (operand.In) {
        case Area::Frame: return depth != UnknownDepth && operand.Index <= depth;
        case Area::Bottom: return operand.Index >= 0 && operand.Index < facts_.FinishedGlobals;
        case Area::Top: return false;
        default: return true;
        }
    }

    bool MayHoldObjectBefore(int32_t instruction, Operand operand) const {
        return facts_.Ownership->MayHoldObjectBefore(instruction, static_cast<TVelkarnRegister>(operand.Index));
    }

    // Whether the step itself can let go of what the source holds: by a call, by writing or taking the source, or by
    // dropping its entry.
    bool LetsGoOf(const Step& step, Operand source) const {
        if (step.Does == Call || step.R == source || (step.Takes && step.A == source))
            return true;
        if (!source.IsOnStack())
            return false;
        if (step.R.IsOnStack() && step.R.In != source.In)
            return true;
        int32_t dropped = 0;
        switch (step.Does) {
        case Pop:
        case CallHost:
        case CallMethod: dropped = step.Number; break;
        case PopInto:
        case SetElement: dropped = 1; break;
        default: return false;
        }
        const int32_t depth = DepthAt(step);
        return depth == UnknownDepth || !IsThere(source, depth - dropped);
    }

    // Whether the steps after this one write the register before anything can change the source, in this block: the
    // copy of the source that the register would hold till then keeps nothing alive that the source does not.
    bool LetsGoBeforeChange(Operand copy, Operand source) const {
        const size_t end = std::min(input_.size(), index_ + 1 + Reach);
        for (size_t next = index_ + 1; next < end && !startsBlock_[next]; ++next) {
            const Step& step = input_[next];
            if (Disturbs(step, source) || !FallsThrough(step.Does) || HasTarget(step.Does))
                return false;
            if (step.R == copy)
                return true;
        }
        return false;
    }

    // r = x; ...; op r  becomes  ...; op x, where x is not r, r is not read after op, x exists at the load, and nothing
    // in between can change x: no call, no write into x or into another area of the stack, no step that drops entries.
    // A load from an entry that counts from the top is not moved, since another top is counted from at op.
    // The load would have let go of what r held, so where r may hold an object, a clear of r takes the load's place,
    // which costs less than the copy. The copy of x that r would keep must hold no object, or go with op, or be let
    // go of before x can change. A string may stay in r for longer.
    void ForwardLoad(Step& step, const Operand loaded) {
        const auto first = output_.end() - std::min(output_.size() - blockStart_, Reach);
        auto load = output_.end();
        do {
            if (load == first)
                return;
            --load;
        } while (load->R != loaded && load->A != loaded && load->B != loaded);

        const Operand source = load->A;
        // A global of the module that is being initialised exists once the step before the load has checked it.
        const bool isChecked = source.In == Area::Bottom && load != output_.begin() + blockStart_ &&
                               load[-1].Does == CheckGlobal && load[-1].Number == source.Index;
        if (load->R != loaded || load->Does != Load || load->Takes || source == loaded ||
            !(isChecked || IsThere(source, DepthAt(*load))) ||
            std::any_of(load + 1, output_.end(), [&](const Step& between) { return Disturbs(between, source); }))
            return;
        const auto holdsNoObject = [&](Operand operand, Fresh which) {
            return operand != loaded || HoldsAtMost(step, which) != Holds::Anything;
        };
        const bool copyHoldsNoObject =
            (holdsNoObject(step.A, Fresh::A) && holdsNoObject(step.B, Fresh::B)) || source.In == Area::Constants;
        const bool copyGoes = copyHoldsNoObject || (step.Takes && step.A == loaded) || step.R == loaded ||
                              (!LetsGoOf(step, source) && LetsGoBeforeChange(loaded, source));
        if (!copyGoes)
            return;
        if (load + 1 == output_.end())
            lastWrite_ = UnknownWrite;
        if (MayHoldObjectBefore(load->Origin, loaded))
            *load = {.Does = Clear, .R = loaded, .Origin = load->Origin};
        else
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

    // call f; pop into x  becomes  call f with its result into x, and the same for a host routine, whose step pops
    // into x as the pop would. The return of a call writes x in place of pushing, so x must lie below the entry
    // that the result would have taken, and the call must give back what its count says.
    // r = op; x = r  becomes  x = op, where r is not read afterwards, x exists, and op writes the whole of its
    // result after it has read its operands, which a clear does not. A string that is growing in its register stays
    // there, rather than being copied for its last piece. As with a load, r may hold no object before op, and the
    // copy that r would keep must hold no object, go with the load or be let go of before x can change.
    bool RedirectResult(const Step& step) {
        Step* producer = Previous();
        if (!producer)
            return false;
        const int32_t depth = DepthAt(step);
        const bool popsResult =
            step.Does == PopInto && producer->R.In == Area::None && CanDeliverResult(*producer) &&
            (producer->Does != Call || (depth != UnknownDepth && depth >= 1 && IsThere(step.R, depth - 1)));
        const bool storesResult =
            step.Does == Load && step.IsLastUseOfA && producer->R == step.A && producer->Does != Clear &&
            !(producer->Does == Concatenate && producer->A == step.A) && IsThere(step.R, depth) &&
            lastWrite_ != UnknownWrite && !MayHoldObjectBefore(lastWrite_, step.A) &&
            (step.Takes || Gives(producer->Does) != Number::None || producer->Does == Concatenate ||
             (producer->Does == Load && producer->A.In == Area::Constants) || LetsGoBeforeChange(step.A, step.R));
        if (popsResult || storesResult)
            producer->R = step.R;
        return popsResult || storesResult;
    }

    // push x; return  becomes  return x, where x goes to the first entry above the frame, the one that a return
    // gives. pop n; return  becomes  return, which drops the locals anyway, where the entry that it gives is below
    // what the pop drops, and so is x if the push goes too.
    void AbsorbResult(Step& step) {
        const int32_t depth = DepthAt(step);
        if (depth == UnknownDepth)
            return;
        if (PreviousIs(Push) && depth == 1) {
            const Step ret = step;
            step = *Previous();
            step.Does = Return;
            step.Origin = ret.Origin;
            step.On = ret.On;
            output_.pop_back();
            if (!IsThere(step.A, 0))
                return;
        } else if (depth < 1) {
            return;
        }
        while (PreviousIs(Pop))
            output_.pop_back();
    }

    // "x < 0" for a float x is a comparison of floats, where the int is a constant that a float holds exactly.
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

    // flags = compare a, b; use flags  becomes  use a, b, where nothing reads those flags afterwards.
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

    static constexpr size_t Reach = 32; // keeps folding linear
    static constexpr int32_t UnknownWrite = -1;

    std::span<const Step> input_;
    const std::vector<bool>& startsBlock_;
    KeptSteps& output_;
    const FoldingFacts& facts_;
    std::deque<TVelkarnValue>& constants_;
    size_t index_ = 0;      // of the step in the input
    int32_t lastWrite_ = 0; // the instruction that writes the result of the last step, unfolded
    size_t blockStart_ = 0;
    std::bitset<FlagsRegister + 1> emptied_; // registers that a Clear would find nothing of this block's in
};

// The jump back to a loop's test makes the test itself, where the jump goes straight to a test that leaves the loop
// for the step after the jump. The test reads the same there, unless an operand counts from a top that a step before
// it marks.
void TestAtLoopEnds(std::vector<Step>& steps) {
    for (int32_t index = 0; index < std::ssize(steps); ++index) {
        if (steps[index].Does != Jump)
            continue;
        const int32_t top = steps[index].Number;
        Step test = steps[top];
        if (HasTarget(test.Does) && test.Does != Jump && test.Number == index + 1 && test.A.In != Area::Top &&
            test.B.In != Area::Top) {
            test.When = test.When.Negated();
            test.Number = top + 1;
            steps[index] = test;
        }
    }
}

// A step may take the number that the step before has just computed into its operand, where control comes to it
// only from there and it reads that number as what it is.
void MarkFreshOperands(std::vector<Step>& steps, std::span<const int32_t> starts) {
    for (size_t index = 1; index < steps.size(); ++index) {
        Step& step = steps[index];
        const Step& before = steps[index - 1];
        const Number given = Gives(before.Does);
        const auto takes = [&](Operand operand, Fresh fresh) {
            return given != Number::None && before.R.In != Area::None && operand == before.R &&
                   Reads(step.Does, fresh) == given;
        };
        step.Reuses = takes(step.A, Fresh::A) ? Fresh::A : takes(step.B, Fresh::B) ? Fresh::B : Fresh::Neither;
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

void FoldSteps(StepList& list, const FoldingFacts& facts, std::deque<TVelkarnValue>& constants) {
    const std::span<const int32_t> entries = facts.Entries;
    const std::vector<Step>& steps = list.Steps;
    std::vector<bool> startsBlock(steps.size());
    for (const int32_t entry : entries)
        startsBlock[list.Starts[entry]] = true;
    for (size_t index = 0; index < steps.size(); ++index)
        if (HasTarget(steps[index].Does))
            startsBlock[steps[index].Number] = startsBlock[index + 1] = true;

    std::vector<int32_t> newIndex(steps.size(), -1);
    KeptSteps kept(list.Steps);
    Folder folder(steps, startsBlock, kept, facts, constants);
    for (size_t index = 0; index < steps.size(); ++index) {
        if (startsBlock[index]) {
            folder.StartBlock();
            newIndex[index] = static_cast<int32_t>(kept.size());
        }
        folder.Add(index);
    }
    std::vector<Step>& folded = list.Steps;
    folded.resize(kept.size());
    // Where folding has left out many steps, the room that they took is given back, which for a moment takes room for
    // the kept steps too.
    if (folded.size() < folded.capacity() / 4 * 3)
        folded.shrink_to_fit();

    for (Step& step : folded)
        if (HasTarget(step.Does))
            step.Number = newIndex[step.Number];
    std::vector<int32_t> starts(list.Starts.size(), -1);
    for (const int32_t entry : entries)
        starts[entry] = newIndex[list.Starts[entry]];
    TestAtLoopEnds(folded);
    MarkFreshOperands(folded, starts);
    list.Starts = std::move(starts);
}

} // namespace velkarn
