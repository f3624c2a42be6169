// What each register may hold when each instruction starts: nothing that owns, a string at most, or an object. Folding
// needs it to leave out only writes that let go of no object, and each call and return lets go of what the registers
// hold once the function is done with them, so that the next function finds its registers owning nothing, whichever
// steps run.
#pragma once

#include "engine/code/Liveness.h"
#include "engine/machine/Step.h"

#include <bitset>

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
    // meaning. The compiler's code takes under one visit for each step.
    static constexpr size_t VisitsPerStep = 16, FreeVisits = 65'536;

    TVelkarnRegisterOwnership(const StepList& list, const TVelkarnLiveness& liveness);

    bool MayOwnBefore(int32_t instruction, TVelkarnRegister number) const {
        return gaveUp_ ? filled_[number] : Has(owns_, instruction, number);
    }
    bool MayHoldObjectBefore(int32_t instruction, TVelkarnRegister number) const {
        return gaveUp_ ? filled_[number] : Has(objects_, instruction, number);
    }

    // What a call lets go of: the registers that may own and are not read after it.
    std::vector<TVelkarnRegister> DeadAt(int32_t call) const;
    // What a return, or a call that goes on in the same frame, lets go of.
    std::vector<TVelkarnRegister> OwningBefore(int32_t instruction) const;

private:
    using Rows = std::array<std::vector<bool>, FlagsRegister + 1>; // by register, then by instruction

    static bool Has(const Rows& rows, int32_t instruction, TVelkarnRegister number) {
        const std::vector<bool>& row = rows[number];
        return size_t(instruction) < row.size() && row[instruction];
    }

    const TVelkarnLiveness& liveness_;
    Rows owns_;                             // a string or an object
    Rows objects_;                          // an object, or a value that is not known to be a string
    std::bitset<FlagsRegister + 1> filled_; // the registers that some step may leave owning
    std::vector<TVelkarnRegister> filledNumbers_;
    bool gaveUp_ = false;
};

} // namespace velkarn
