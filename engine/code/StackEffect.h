// What each instruction does to the depth of the stack, as the machine runs it. The machine's decoding, the check of
// compiled code and the record of the initialisation code's unfinished entries all read it from here.
#pragma once

#include "engine/code/Instruction.h"

namespace velkarn {

struct TVelkarnStackEffect {
    enum TSort : uint8_t {
        // It takes Pops entries off the top and then puts Pushes entries on. An entry that it changes in place, as a
        // host routine does with the entry of its result, counts as taken and put back. A pop.s takes no more than
        // the stack holds.
        Plain,
        // The same, once the function called has returned through the frame that the call made. A call.d in that
        // function changes the frame, and with it what the return takes and gives.
        Call,
        // A pop.s of a negative count: the stack keeps its Remaining entries from the bottom, whatever lay above.
        CutToCount,
        // A call with a negative count of parameters, whose return would leave entries that nothing wrote.
        Irregular,
        // ret: the function ends, and what its caller sees is the effect of the call.
        Return,
        // call.d: the function goes on elsewhere, in its own frame, which it changes.
        CallInFrame,
        // No run of it gets to its end: the machine answers it with an error of its own, or does not know its code.
        Fault,
    };

    TSort Sort = Plain;
    int64_t Pops = 0;
    int64_t Pushes = 0;
    int64_t Remaining = 0; // of CutToCount

    // Whether Pops and Pushes say it all.
    bool IsCount() const { return Sort == Plain || Sort == Call; }
    bool operator==(const TVelkarnStackEffect&) const = default;
};

// A host call's operand must be bound.
TVelkarnStackEffect StackEffectOf(const TVelkarnInstruction& instruction);

// A host routine takes the entries of its arguments and, if it has a result, writes that into the entry below them.
// Defined with the host routines.
TVelkarnStackEffect HostCallStackEffect(const TVelkarnHostCallableBase& callable);

} // namespace velkarn
