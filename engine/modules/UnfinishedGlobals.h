// While an initialiser calls a function, the arguments that it has gathered lie on the stack just where later globals
// will. Nothing marks them, but they are the entries that the rest of the initialisation code is going to use up.
#pragma once

#include "engine/modules/Module.h"

#include <algorithm>
#include <span>

#include <utility>
#include <vector>

namespace velkarn {

// For each call that the initialisation code makes on its way from the start, by the index of its instruction: how
// many entries under the call's frame are no finished globals. Compiled initialisers are straight code with jumps over
// the functions in between; the way ends at the first jump back, return or end of the code. A call off that way counts
// only its arguments. The machine lets the function that is called use the globals below those, and no others, and the
// check of the code holds it to the same. The module must be linked.
class TVelkarnUnfinishedEntries {
public:
    explicit TVelkarnUnfinishedEntries(const TVelkarnModule& module);

    // Of the call at that instruction, which takes that many arguments.
    int32_t At(int32_t call, int32_t arguments) const {
        const auto found = std::ranges::lower_bound(calls_, call, {}, &std::pair<int32_t, int32_t>::first);
        return found != calls_.end() && found->first == call ? found->second : arguments;
    }

    // The calls on the way and what each finds, in rising order of the calls.
    std::span<const std::pair<int32_t, int32_t>> Calls() const { return calls_; }

private:
    std::vector<std::pair<int32_t, int32_t>> calls_;
};

} // namespace velkarn
