// Says what each instruction means, in steps.
#pragma once

#include "engine/binding/ArgumentBlock.h"
#include "engine/code/Liveness.h"
#include "engine/machine/Step.h"
#include "engine/modules/Module.h"

#include <deque>

namespace velkarn {

// What steps point to, apart from each other and the host.
struct StepResources {
    std::deque<TVelkarnValue> Constants;
    std::deque<CallSite> Sites;
    std::deque<std::exception_ptr> Errors;
    std::deque<std::vector<TVelkarnRegister>> RegisterLists;
};

struct DecoderInput {
    const TVelkarnModule& Module;
    // Where the globals of each module begin on the stack, and so where those of the one before end. The module with
    // the last entry is being initialised; once all are, one more entry closes the list.
    const TVelkarnIntList& GlobalBases;
    const TVelkarnArgumentBlockType& BlockType;
    // Given if the steps are to be folded.
    const TVelkarnLiveness* Liveness;
};

StepList Decode(const DecoderInput& input, StepResources& resources);

} // namespace velkarn
