// The kinds of the stack's entries. The initialisation code's entries become the module's globals: a function that it
// calls may write those below the call's unfinished entries, and sees the kinds that they held when they were shown.
#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

int32_t CodeVerifier::Pushed(const State& state) const {
    return static_cast<int32_t>(state.Stack.size()) - context_->Base();
}

void CodeVerifier::Push(State& state, Kind kind) {
    state.Stack.push_back(kind);
}

void CodeVerifier::Pop(State& state, int32_t count) {
    state.Stack.resize(state.Stack.size() - count);
    synchronised_ = std::min(synchronised_, state.Stack.size());
    state.Touched = std::min(state.Touched, state.Stack.size());
}

// What an entry holds. In the initialisation code, one that a function may have written holds what it wrote, too.
Kind CodeVerifier::At(const State& state, size_t index) const {
    const Kind kind = state.Stack[index];
    return index < state.Touched && index < written_.size() ? kinds_.Join(kind, written_[index]) : kind;
}

// The initialisation code calls a function, which may use the finished globals below its arguments.
void CodeVerifier::LendGlobals(int32_t call, State& state, int32_t parameterCount) {
    const auto found = unfinished_.find(call);
    const int64_t unfinished = found == unfinished_.end() ? parameterCount : found->second;
    const auto finished = static_cast<size_t>(std::max<int64_t>(std::ssize(state.Stack) - unfinished, 0));
    if (synchronised_ < finished)
        ShowGlobals(state, std::exchange(synchronised_, finished), finished);
    state.Touched = std::max(state.Touched, finished);
}

// A global holds what the initialisation code leaves, what it has finished below each call that it makes (the
// function called can use those, and no others), and what functions write into it.
void CodeVerifier::ShowGlobals(const State& state, size_t from, size_t end) {
    for (size_t index = from; index < end; ++index)
        GrowGlobal(index, At(state, index));
}

void CodeVerifier::WriteInitialisationEntry(State& state, size_t index, Kind kind) {
    state.Stack[index] = kind;
    synchronised_ = std::min(synchronised_, index);
}

} // namespace velkarn::verifier
