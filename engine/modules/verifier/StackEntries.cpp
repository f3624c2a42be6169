#include "engine/modules/verifier/StackEntries.h"

#include "engine/modules/verifier/Verifier.h"

#include <algorithm>
#include <utility>

namespace velkarn::verifier {

size_t StackEntries::Depth(const State& state) const {
    return state.Stack.size();
}

Kind StackEntries::At(const State& state, size_t index) const {
    ++cost_.Steps;
    const Kind kind = state.Stack[index] & ~kUnshown;
    return index < state.Touched && index < written_.size() ? kinds_.Join(kind, written_[index]) : kind;
}

Kind StackEntries::Top(const State& state) const {
    return At(state, state.Stack.size() - 1);
}

// An entry that has been shown before is marked, to be shown again when the next call may see it.
void StackEntries::Set(State& state, size_t index, Kind kind) {
    ++cost_.Steps;
    state.Stack.Set(index, index < state.Shown ? kind | kUnshown : kind);
}

void StackEntries::SetTop(State& state, Kind kind) {
    Set(state, state.Stack.size() - 1, kind);
}

void StackEntries::Push(State& state, Kind kind) {
    ++cost_.Steps;
    state.Stack.push_back(kind);
}

void StackEntries::Pop(State& state, size_t count) {
    ++cost_.Steps;
    state.Stack.resize(state.Stack.size() - count);
    state.Shown = std::min(state.Shown, state.Stack.size());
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
    for (size_t index = first; index < first + putBack; ++index) // at most one, as no instruction puts back more
        Set(state, index, kind);
    for (size_t pushed = putBack; pushed < pushes; ++pushed) // at most one, as no instruction pushes more
        Push(state, kind);
    return hostTakesThem || !dropsWhatGoesToHost;
}

// A join of kinds goes to the host only where one of them does.
bool StackEntries::GoesToHostIn(const State& state, size_t first, size_t end) const {
    ++cost_.Steps;
    if (state.Stack.FindMarked(KindRow::ToHost, first, end))
        return true;
    const auto written = writtenToHost_.lower_bound(first);
    return written != writtenToHost_.end() && *written < std::min(end, state.Touched);
}

bool StackEntries::Join(State& known, const State& arriving) const {
    bool changed = known.Stack.Join(arriving.Stack, kinds_);
    if (arriving.Touched > known.Touched) {
        known.Touched = arriving.Touched;
        changed = true;
    }
    if (arriving.Shown < known.Shown) {
        known.Shown = arriving.Shown;
        changed = true;
    }
    return changed;
}

void StackEntries::GrowGlobal(size_t index, Kind kind) {
    ++cost_.Steps;
    if (index >= globals_.size())
        globals_.resize(index + 1, kNothing);
    const Kind joined = kinds_.Join(globals_[index], kinds_.Widened(kind));
    if (joined != std::exchange(globals_[index], joined))
        grown_.push_back(index);
}

bool StackEntries::WriteGlobal(size_t index, Kind kind) {
    GrowGlobal(index, kind);
    if (index >= written_.size())
        written_.resize(index + 1, kNothing);
    const Kind joined = kinds_.Join(written_[index], kinds_.Widened(kind));
    if (kinds_.GoesToHost(joined))
        writtenToHost_.insert(index);
    return joined != std::exchange(written_[index], joined);
}

void StackEntries::Lend(State& state, size_t finished) {
    state.Touched = std::max(state.Touched, finished);
    Show(state, finished);
}

void StackEntries::Leave(State& state) {
    Show(state, Depth(state));
}

// Each entry is shown once, and again only after it has been written, or where paths meet with fewer shown. An entry
// whose mark is left above State::Shown is shown once more, when it is found below.
void StackEntries::Show(State& state, size_t end) {
    const size_t marked = std::min(state.Shown, end);
    for (auto index = state.Stack.FindMarked(KindRow::Unshown, 0, marked); index; // each found from the counts
         index = state.Stack.FindMarked(KindRow::Unshown, *index + 1, marked)) {
        GrowGlobal(*index, At(state, *index));
        state.Stack.Set(*index, std::as_const(state.Stack)[*index] & ~kUnshown);
    }
    for (size_t index = state.Shown; index < end; ++index) // each entry above those shown, once
        GrowGlobal(index, At(state, index));
    state.Shown = std::max(state.Shown, end);
}

} // namespace velkarn::verifier
