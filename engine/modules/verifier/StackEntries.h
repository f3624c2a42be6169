// The kinds on the stack, which every rule reads and writes through this part alone.
//
// The initialisation code's entries become the module's globals, and a function that it calls may read and write those
// that the machine lends it. So this part also keeps the record that makes that sound, and no rule can forget it:
//   - what a function may find in each global: what the initialisation code has shown it, what functions write into
//     it, and what other modules may store into a public variable;
//   - the kinds that functions write into each global, which an entry below State::Touched may hold as well;
//   - in each state, how many entries from the bottom have been shown to the globals with what they may hold there
//     (State::Shown), less those written since, which carry the mark kUnshown. Paths that meet keep the fewer.
// Reading an entry joins the second.
//
// It charges the work of the proof as it goes: a step for each entry read, written or pushed, for each pop, and for
// each global shown, while its rows charge what they copy and look into. So a rule that walks entries pays for each,
// and questions about many entries at once are answered from counts: whether one of them must go to the host, and how
// far the globals have been shown.
#pragma once

#include "engine/code/StackEffect.h"
#include "engine/modules/verifier/KindRow.h"

#include <set>

namespace velkarn::verifier {

struct State;

class StackEntries {
public:
    StackEntries(const KindTable& kinds, Cost& cost) : kinds_(kinds), cost_(cost) {}

    // A stack that holds these entries, bottom first.
    KindRow Row(std::span<const Kind> kinds) const { return KindRow(cost_, kinds_, kinds); }

    size_t Depth(const State& state) const;
    Kind At(const State& state, size_t index) const;
    Kind Top(const State& state) const;
    void Set(State& state, size_t index, Kind kind);
    void SetTop(State& state, Kind kind);
    // The instruction takes the entries that its stack effect counts off the top, and puts on those that it counts,
    // each holding the kind. It must be a count, of no more entries than there are. This is the only way in which the
    // depth changes. False if it took an entry that must go to the host and the instruction is no host routine that
    // takes it.
    [[nodiscard]] bool Apply(State& state, const TVelkarnStackEffect& effect, Kind kind, bool hostTakesThem = false);
    // Whether an entry from the first up to the end, or from the first up, must still go to the host.
    bool GoesToHostIn(const State& state, size_t first, size_t end) const;
    bool GoesToHostFrom(const State& state, size_t first) const { return GoesToHostIn(state, first, Depth(state)); }
    // Where paths meet, the kinds that are known there take in those that arrive, on a stack as deep. Whether anything
    // changed.
    bool Join(State& known, const State& arriving) const;

    // What a function may find in a global.
    Kind Global(size_t index) const { return index < globals_.size() ? globals_[index] : kNothing; }
    // A global may hold this kind from now on.
    void GrowGlobal(size_t index, Kind kind);
    // The globals that have grown since the last time that this was asked, once for each time.
    std::vector<size_t> TakeGrownGlobals() { return std::exchange(grown_, {}); }
    // A function writes this kind into a global. True when the initialisation code may now see more than before.
    bool WriteGlobal(size_t index, Kind kind);

    // The initialisation code calls a function, which may use the entries below `finished` as globals, and write them.
    // Those of them that are not shown yet are shown now.
    void Lend(State& state, size_t finished);
    // The initialisation code ends, and what it leaves are the globals. All of them are shown.
    void Leave(State& state);

private:
    void Push(State& state, Kind kind);
    void Pop(State& state, size_t count);
    void Show(State& state, size_t end);

    const KindTable& kinds_;
    Cost& cost_;
    std::vector<Kind> globals_;
    std::vector<size_t> grown_;
    std::vector<Kind> written_;      // into each global, by functions
    std::set<size_t> writtenToHost_; // the globals of which that must go to the host
};

} // namespace velkarn::verifier
