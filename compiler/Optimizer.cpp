#include "compiler/Optimizer.h"

#include "engine/code/Liveness.h"
#include "engine/values/Arithmetic.h"

namespace velkarn {
namespace {

// The codes that read two registers and do not mind which ones.
bool IsBinary(TVelkarnInstructionCode code) {
    return (code >= tiCMPI && code <= tiDIVF) || (code >= tiMOD && code <= tiSHR);
}

// The instruction that pushes what this one loads.
std::optional<TVelkarnInstruction> PushForm(const TVelkarnInstruction& load) {
    switch (load.Code()) {
    case tiINT: return Instr_INT_S(load.Operand<int64_t>(0));
    case tiFLT: return Instr_FLT_S(load.Operand<double>(0));
    case tiSTR: return Instr_STR_S();
    case tiSTRL: return Instr_STRL_S(load.Operand<int32_t>(0));
    case tiCOPYS: return Instr_COPYS_ST(load.Operand<TVelkarnStackOperand>(0));
    case tiMOVES: return Instr_MOVES_ST(load.Operand<TVelkarnStackOperand>(0));
    default: return std::nullopt;
    }
}

// One walk through the code. It only marks what it deletes, and closes the gaps at its end, so that it is linear.
// What it learnt about the registers at its start stays good: it goes forward, and a pattern makes a register live
// only over a stretch in which nothing writes it.
class Walk {
public:
    explicit Walk(TVelkarnModule& module)
        : module_(module), code_(module.Instructions.Records()), count_(module.Instructions.Count()), liveness_(code_),
          isTarget_(count_ + 1), survivor_(count_ + 1) {
        for (int32_t index = 0; index <= count_; ++index)
            survivor_[index] = index;
        ForEachTarget([&](int32_t target) {
            isTarget_[target] = true;
            return target;
        });
    }

    int32_t Run() {
        for (int32_t index = 0; index < count_; index = After(index)) {
            FoldConstantCast(index);
            MergeIntoPush(index);
            if (IsJump(code_[index].Code()))
                SimplifyJump(index);
            else if (code_[index].Code() == tiCOPYR)
                PropagateCopy(index);
            if (Surviving(index) == index)
                passed_.push_back(index);
        }
        return CloseGaps();
    }

private:
    // Pattern 1:  int n a; ...; castif a t  becomes  flt n t; ...
    void FoldConstantCast(int32_t index) {
        if (code_[index].Code() != tiINT)
            return;
        const TVelkarnRegister loaded = code_[index].Register(1);
        const std::optional<int32_t> cast = NextAccess(index, loaded);
        if (!cast || code_[*cast].Code() != tiCASTIF || code_[*cast].Register(0) != loaded)
            return;
        const TVelkarnRegister target = code_[*cast].Register(1);
        if (target != loaded && (liveness_.IsLiveAfter(*cast, loaded) || NextAccess(index, target) != cast))
            return;
        Replace(index, Instr_FLT(ToFloat(code_[index].Operand<int64_t>(0)), target));
        Delete(*cast);
    }

    // Patterns 2, 3 and 5:  load x r; mover.st r  becomes  push x
    // Pattern 4:            movest r; mover.st r  disappears
    void MergeIntoPush(int32_t index) {
        const TVelkarnInstruction& load = code_[index];
        const int32_t next = After(index);
        if (next == count_ || isTarget_[next] || code_[next].Code() != tiMOVER_ST)
            return;
        const std::optional<TVelkarnInstruction> push = PushForm(load);
        const TVelkarnRegister pushed = code_[next].Register(0);
        if ((!push && load.Code() != tiMOVEST) || load.Register(load.Operands().size() - 1) != pushed ||
            liveness_.IsLiveAfter(next, pushed))
            return;
        Delete(next);
        if (push)
            Replace(index, *push);
        else
            Delete(index);
    }

    void SimplifyJump(int32_t index) {
        TVelkarnInstruction& jump = code_[index];
        // Pattern 6: a jump to the next instruction disappears, which may leave the one before it in the same case.
        if (JumpsToNext(index)) {
            Delete(index);
            for (; !passed_.empty() && JumpsToNext(passed_.back()); passed_.pop_back())
                Delete(passed_.back());
            return;
        }
        // Pattern 7: a jump to a jump goes where that one goes. An endless loop is a circle of them, so the hops
        // are counted.
        for (int hops = 0; hops < 64 && LandsOn(jump, tiJMP); ++hops)
            jump.SetTarget(code_[Surviving(jump.Target())].Target());
        // Pattern 8: a jump to a return is that return.
        if (jump.Code() == tiJMP && LandsOn(jump, tiRET))
            jump = code_[Surviving(jump.Target())];
    }

    // Patterns 9 and 10:  copyr s d; ...; op d  becomes  ...; op s  for a comparison or a binary operation
    void PropagateCopy(int32_t index) {
        const TVelkarnRegister source = code_[index].Register(0);
        const TVelkarnRegister copy = code_[index].Register(1);
        const std::optional<int32_t> use = NextAccess(index, copy);
        if (!use || !IsBinary(code_[*use].Code()))
            return;
        TVelkarnInstruction& operation = code_[*use];
        const bool isFirst = operation.Register(0) == copy;
        if (isFirst == (operation.Register(1) == copy) ||
            (liveness_.IsLiveAfter(*use, copy) && !RegisterChanged(operation, copy)))
            return;
        for (int32_t between = After(index); between != *use; between = After(between))
            if (RegisterChanged(code_[between], source))
                return;
        operation.SetOperand(isFirst ? 0 : 1, source);
        Delete(index);
    }

    // The next instruction that touches the register, if control can get there only from here and cannot miss it.
    std::optional<int32_t> NextAccess(int32_t index, TVelkarnRegister number) {
        for (index = After(index); index < count_ && !isTarget_[index]; index = After(index)) {
            if (RegisterAccessed(code_[index], number))
                return index;
            if (IsJump(code_[index].Code()) || !FallsThrough(code_[index].Code()))
                break;
        }
        return std::nullopt;
    }

    bool IsInside(int32_t target) const { return target >= 0 && target <= count_; }

    bool JumpsToNext(int32_t index) {
        const TVelkarnInstruction& jump = code_[index];
        return IsJump(jump.Code()) && IsInside(jump.Target()) && Surviving(jump.Target()) == After(index);
    }

    bool LandsOn(const TVelkarnInstruction& jump, TVelkarnInstructionCode code) {
        if (!IsInside(jump.Target()))
            return false;
        const int32_t target = Surviving(jump.Target());
        return target < count_ && code_[target].Code() == code;
    }

    void Replace(int32_t index, TVelkarnInstruction replacement) {
        replacement.SetCodeLine(code_[index].CodeLine());
        code_[index] = replacement;
    }

    void Delete(int32_t index) {
        survivor_[index] = index + 1;
        if (isTarget_[index])
            isTarget_[Surviving(index)] = true;
    }

    // The first instruction from here on that has not been deleted. Each search shortens the way for the next.
    int32_t Surviving(int32_t index) {
        while (survivor_[index] != index)
            index = survivor_[index] = survivor_[survivor_[index]];
        return index;
    }

    int32_t After(int32_t index) { return Surviving(index + 1); }

    // Replaces each index into the code, wherever it is kept, by what the function makes of it.
    void ForEachTarget(auto update) {
        for (TVelkarnInstruction& instruction : code_)
            if (HasLocalTarget(instruction.Code()) && IsInside(instruction.Target()))
                instruction.SetTarget(update(instruction.Target()));
        for (TVelkarnFunction& function : module_.PublicFunctions)
            if (IsInside(function.EntryIndex))
                function.EntryIndex = update(function.EntryIndex);
    }

    int32_t CloseGaps() {
        TVelkarnIntList newIndex(count_ + 1);
        for (int32_t index = 0; index < count_; ++index)
            newIndex[index + 1] = newIndex[index] + (survivor_[index] == index);
        ForEachTarget([&](int32_t target) { return newIndex[target]; });
        for (int32_t index = Surviving(0); index < count_; index = After(index))
            code_[newIndex[index]] = code_[index];
        const int32_t removed = count_ - newIndex[count_];
        module_.Instructions.DeleteInstructions(count_ - removed, removed);
        return removed;
    }

    TVelkarnModule& module_;
    const std::span<TVelkarnInstruction> code_;
    const int32_t count_;
    const TVelkarnLiveness liveness_;
    std::vector<bool> isTarget_;
    TVelkarnIntList survivor_; // its own index, or for a deleted instruction a later one
    TVelkarnIntList passed_;   // the surviving instructions behind the walk
};

} // namespace

int32_t Optimize(TVelkarnModule& module) {
    int32_t total = 0;
    while (const int32_t removed = Walk(module).Run())
        total += removed;
    return total;
}

} // namespace velkarn
