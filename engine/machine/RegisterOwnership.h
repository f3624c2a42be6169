// Which registers may hold a string, an object or a block when each instruction starts. Folding needs it to leave out
// only writes that let go of nothing, and each call and return lets go of what such registers hold once the function
// is done with them, so that the next function finds its registers owning nothing, whichever steps run.
#pragma once

#include "engine/code/Liveness.h"
#include "engine/machine/Step.h"

#include <deque>

namespace velkarn {

class TVelkarnRegisterOwnership {
public:
    // Of the steps of one module as decoded, unfolded. Every way in finds the registers owning nothing: the machine
    // empties them before a run and after a fault, and calls and returns let go of the ones listed here. A register
    // that a step reads as a number holds none, which the check of compiled code proves and the compiler keeps to.
    TVelkarnRegisterOwnership(const StepList& list, const TVelkarnLiveness& liveness,
                              const std::deque<TVelkarnValue>& constants);

    bool MayOwnBefore(int32_t instruction, TVelkarnRegister number) const {
        const std::vector<bool>& row = rows_[number];
        return size_t(instruction) < row.size() && row[instruction];
    }

    // What a call lets go of: the registers that may own and are not read after it.
    std::vector<TVelkarnRegister> DeadAt(int32_t call) const;
    // What a return, or a call that goes on in the same frame, lets go of.
    std::vector<TVelkarnRegister> OwningBefore(int32_t instruction) const;

private:
    const TVelkarnLiveness& liveness_;
    std::array<std::vector<bool>, FlagsRegister + 1> rows_; // by register, then by instruction
    std::vector<TVelkarnRegister> filled_;                   // the registers that have a row
};

} // namespace velkarn
