#include "engine/modules/verifier/StackEntries.h"

#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

size_t StackEntries::Depth(const State& state) const {
    return state.Stack.size();
}

Kind StackEntries::At(const State& state, size_t index) const {
    const Kind kind = state.Stack[index];
    return index < state.Touched && index < written_.size() ? kinds_.Join(kind, written_[index]) : kind;
}

Kind StackEntries::Top(const State& state) const {
    return At(state, state.Stack.size() - 1);
}

void StackEntries::Set(State& state, size_t index, Kind kind) {
    state.Stack[index] = kind;
    shown_ = std::min(shown_, index);
}

void StackEntries::SetTop(State& state, Kind kind) {
    Set(state, state.Stack.size() - 1, kind);
}

void StackEntries::Push(State& state, Kind kind) {
    state.Stack.push_back(kind);
}

void StackEntries::Pop(State& state, size_t count) {
    state.Stack.resize(state.Stack.size() - count);
    shown_ = std::min(shown_, state.Stack.size());
    state.Touched = std::min(state.Touched, state.Stack.size());
}

// An entry that a host routine takes and puts back holds its result in place, written as a rule writes any entry; a
// function's result is a new entry where the frame of its call was.
bool StackEntries::Apply(State& state, const TVelkarnStackEffect& effect, Kind kind, bool hostTakesThem) {
    const auto pops = static_cast<size_t>(effect.Pops);
    const auto pushes = static_cast<size_t>(effect.Pushes);
    const size_t putBack = effect.Sort == TVelkarnStackEffect::Call ? 0 : std::min(pops, pushes);
    const size_t first = Depth(state) - pops;
    const bool dropsWhatGoesToHost = GoesToHostFrom(state, first);
    Pop(state, pops - putBack);
    for (size_t index = first; index < first + putBack; ++index)
        Set(state, index, kind);
    for (size_t pushed = putBack; pushed < pushes; ++pushed)
        Push(state, kind);
    return hostTakesThem || !dropsWhatGoesToHost;
}

bool StackEntries::GoesToHostFrom(const State& state, size_t first) const {
    for (size_t index = first; index < Depth(state); ++index)
        if (kinds_.GoesToHost(At(state, index)))
            return true;
    return false;
}

bool StackEntries::WriteGlobal(size_t index, Kind kind) {
    if (index >= written_.size())
        written_.resize(index + 1, kNothing);
    const Kind joined = kinds_.Join(written_[index], kinds_.Widened(kind));
    return joined != std::exchange(written_[index], joined);
}

size_t StackEntries::Lend(State& state, size_t finished) {
    state.Touched = std::max(state.Touched, finished);
    return std::exchange(shown_, std::max(shown_, finished));
}

} // namespace velkarn::verifier
