// The kinds on the stack, which every rule reads and writes through this part alone.
//
// The initialisation code's entries become the module's globals, and a function that it calls may read and write those
// that the machine lends it. So this part also keeps the record that makes that sound, and no rule can forget it:
//   - the kinds that functions write into each global, which an entry below State::Touched may hold as well;
//   - how many entries from the bottom have been shown to the globals with the kinds that they hold now.
// Reading an entry joins the first, and any change of an entry counts it as no longer shown.
#pragma once

#include "engine/code/StackEffect.h"
#include "engine/modules/verifier/Kinds.h"

namespace velkarn::verifier {

struct State;

class StackEntries {
public:
    explicit StackEntries(const KindTable& kinds) : kinds_(kinds) {}

    // Where paths meet, the kinds are joined, and nothing counts as shown on the way on.
    void StartPath() { shown_ = 0; }
    // A walk of another context in the middle of a path gives the path back what counted as shown before it.
    size_t Shown() const { return shown_; }
    void Resume(size_t shown) { shown_ = shown; }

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
    // Whether an entry from this one up must still go to the host.
    bool GoesToHostFrom(const State& state, size_t first) const;

    // A function writes this kind into a global. True when the initialisation code may now see more than before.
    bool WriteGlobal(size_t index, Kind kind);

    // The initialisation code calls a function, which may use the entries below `finished` as globals, and write them.
    // The answer is the first of them that is not shown yet; from now on all of them count as shown.
    size_t Lend(State& state, size_t finished);

private:
    void Push(State& state, Kind kind);
    void Pop(State& state, size_t count);

    const KindTable& kinds_;
    std::vector<Kind> written_; // into each global, by functions
    size_t shown_ = 0;
};

} // namespace velkarn::verifier
