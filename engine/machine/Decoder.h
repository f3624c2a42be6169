// Says what each instruction means, in steps.
#pragma once

#include "engine/binding/ArgumentBlock.h"
#include "engine/code/Liveness.h"
#include "engine/machine/Step.h"
#include "engine/modules/Module.h"

#include <deque>
#include <unordered_set>

namespace velkarn {

// The sets of registers that calls and returns save and let go of, each kept once however many steps have it, so
// that they take at most as much as the steps themselves.
class TVelkarnRegisterSets {
public:
    // Null for the empty set. Calls next to each other mostly share the same, which is found at once.
    const TVelkarnRegisterSet* Share(const TVelkarnRegisterSet& set) {
        if (set.IsEmpty())
            return nullptr;
        if (!last_ || !(*last_ == set))
            last_ = &*sets_.insert(set).first;
        return last_;
    }
    size_t Count() const { return sets_.size(); }

private:
    struct Hash {
        size_t operator()(const TVelkarnRegisterSet& set) const { return set.Hash(); }
    };
    std::unordered_set<TVelkarnRegisterSet, Hash> sets_; // Its elements stay where they are.
    const TVelkarnRegisterSet* last_ = nullptr;
};

// What steps point to, apart from each other and the host.
struct StepResources {
    std::deque<TVelkarnValue> Constants;
    std::deque<CallSite> Sites;
    std::deque<std::exception_ptr> Errors;
    TVelkarnRegisterSets RegisterSets;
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
