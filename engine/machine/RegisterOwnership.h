// What each register may hold when each instruction starts: nothing that owns, a string at most, or an object. Folding
// needs it to leave out only writes that let go of no object, and each call and return lets go of what the registers
// hold once the function is done with them, so that the next function finds its registers owning nothing, whichever
// steps run.
#pragma once

#include "engine/code/Liveness.h"
#include "engine/machine/Step.h"

namespace velkarn {

class TVelkarnRegisterOwnership {
public:
    // Of the steps of one module as decoded, unfolded. Every way in finds the registers owning nothing: the machine
    // empties them before a run and after a fault, and calls and returns let go of the ones listed here. A register
    // that a step reads as a number holds one, and one that it reads as a string holds no object, which the check of
    // compiled code proves and the compiler keeps to. A copy of a constant counts as owning nothing, since the
    // constant keeps what it holds for as long as the program lives.
    // The work is bounded by a number of visits for each step. Past it, the pass gives up, and each register that
    // some step fills counts as holding an object everywhere: fewer folds, and longer lists to let go of, but the same
    // meaning. The compiler's code takes under one visit for each step. What is found is kept for each instruction
    // where a register may own, in 4 bytes, so it is at most 4 bytes for each visit.
    static constexpr size_t VisitsPerStep = 4, FreeVisits = 65'536;

    TVelkarnRegisterOwnership(const StepList& list, const TVelkarnLiveness& liveness);

    bool MayOwnBefore(int32_t instruction, TVelkarnRegister number) const {
        return gaveUp_ ? filled_.Has(number) : Find(instruction, number) != nullptr;
    }
    bool MayHoldObjectBefore(int32_t instruction, TVelkarnRegister number) const {
        if (gaveUp_)
            return filled_.Has(number);
        const Found* found = Find(instruction, number);
        return found && found->Object;
    }

    // What a call lets go of: the registers that may own and are not read after it.
    TVelkarnRegisterSet DeadAt(int32_t call, const TVelkarnLiveness& liveness) const;
    // What a return, or a call that goes on in the same frame, lets go of.
    TVelkarnRegisterSet OwningBefore(int32_t instruction) const;

    bool HasGivenUp() const { return gaveUp_; }

private:
    struct Found {
        TVelkarnRegister Number;
        bool Object; // an object, or a value that is not known to be a string, rather than a string
    };

    // Of the registers that may own before the instruction, in rising order.
    std::span<const Found> At(int32_t instruction) const {
        if (size_t(instruction) + 1 >= firsts_.size())
            return {};
        return {found_.data() + firsts_[instruction], found_.data() + firsts_[instruction + 1]};
    }
    const Found* Find(int32_t instruction, TVelkarnRegister number) const;

    std::vector<uint32_t> firsts_; // by instruction, where its registers begin; one more closes the last
    std::vector<Found> found_;
    TVelkarnRegisterSet filled_; // the registers that some step may leave owning
    bool gaveUp_ = false;
};

} // namespace velkarn
