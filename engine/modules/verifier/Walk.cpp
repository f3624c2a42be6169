// The walk through one context: along every path from its entry, with the kinds of each way joined where paths
// meet, to the end of each path.
#include "engine/modules/verifier/Verifier.h"

namespace velkarn::verifier {

void CodeVerifier::Analyse(Context& context) {
    context.IsBeingWalked = true;
    context_ = &context;
    meetings_ = {};
    Spend(context.Parameters.size());
    std::vector<Kind> stack = context.Parameters;
    if (!context.IsInitialisation)
        stack.push_back(kAnything); // the frame's own entry
    State entry{unknownRegisters_, entries_.Row(stack)};
    const Kind result = context.Result;
    if (arrivals_[context.Entry] > 0)
        Arrive(context.Entry, std::move(entry));
    else
        Walk(context.Entry, std::move(entry));
    // A point is forgotten once what it knows has been walked from and no way can bring it more but from a walk of
    // what lies before it, one that a change there brings about: a point that no jump leads back to at once, and the
    // head of a loop once nothing waits in the loop. A way that leads there all the same makes the point anew, which
    // costs another walk but holds as well, as each walk proves what it sees; and no loop goes round without its head.
    while (!meetings_.Waiting.empty()) { // each turn paid for, and a point waits again only when its kinds grew
        const int32_t index = meetings_.Waiting.top().second;
        meetings_.Waiting.pop();
        meetings_.WaitingAt.erase(index);
        Meeting& point = meetings_.Points.at(index);
        point.IsWaiting = false;
        point.IsWalked = true;
        Spend(1);
        if (loopEnds_[index] < 0) {
            State kinds = std::move(point.Kinds);
            Forget(index);
            Walk(index, std::move(kinds));
        } else {
            meetings_.Heads.insert(index);
            Walk(index, point.Kinds);
        }
        // The heads kept at or before the point, from the last back, while their loops have settled: each is forgotten
        // once, and the first that is not ends the search.
        for (auto head = meetings_.Heads.upper_bound(index); head != meetings_.Heads.begin();) {
            const int32_t at = *--head;
            const auto waiting = meetings_.WaitingAt.lower_bound(at);
            if (meetings_.Points.at(at).IsWaiting ||
                (waiting != meetings_.WaitingAt.end() && *waiting <= loopEnds_[at]))
                break;
            head = meetings_.Heads.erase(head);
            Forget(at);
        }
    }
    cost_.Held -= Meetings::PointBytes * static_cast<int64_t>(meetings_.Points.size());
    meetings_ = {};
    context.IsBeingWalked = false;
    Wake(context, result);
}

void CodeVerifier::Spend(uint64_t steps) {
    cost_.Steps += steps;
    Require(cost_.Steps <= budget_ && cost_.Held <= heldBudget_, TooCostly);
}

void CodeVerifier::Forget(int32_t index) {
    meetings_.Points.erase(index);
    cost_.Held -= Meetings::PointBytes;
}

// Where control can come from more than one place, the kinds of each way are joined.
bool CodeVerifier::IsMeeting(int64_t index) const {
    return arrivals_[index] > 1 || index == context_->Entry;
}

// Control comes to an instruction with these kinds.
void CodeVerifier::Arrive(int32_t index, State state) {
    Spend(1);
    const auto [place, isNew] = meetings_.Points.try_emplace(index, std::move(state));
    Meeting& point = place->second;
    if (isNew)
        cost_.Held += Meetings::PointBytes;
    if (!isNew) {
        State& known = point.Kinds;
        at_ = index;
        Require(entries_.Depth(known) == entries_.Depth(state), StackDepth);
        bool changed = known.Registers.Join(state.Registers, kinds_);
        changed |= entries_.Join(known, state);
        if (!changed)
            return;
    }
    if (!std::exchange(point.IsWaiting, true)) {
        meetings_.Waiting.emplace(point.IsWalked && !settlesAtOnce_[index], index);
        meetings_.WaitingAt.insert(index);
    }
}

void CodeVerifier::Walk(int32_t index, State state) {
    for (;;) { // each instruction paid for, up to where paths meet or the path ends
        Spend(1);
        const int64_t next = Execute(index, state);
        if (next == Stop)
            return;
        if (size_t(next) == code_.size())
            return LeaveCode(state);
        if (IsMeeting(next))
            return Arrive(static_cast<int32_t>(next), std::move(state));
        index = static_cast<int32_t>(next);
    }
}

// Where a jump that always goes leads: on to the target, unless another way meets it there.
int64_t CodeVerifier::Follow(int32_t target, State& state) {
    if (size_t(target) < code_.size() && !IsMeeting(target))
        return target;
    JumpTo(target, state);
    return Stop;
}

void CodeVerifier::JumpTo(int32_t target, State& state) {
    if (size_t(target) < code_.size())
        return Arrive(target, state);
    // The initialisation code ends with a jump out of the code.
    Require(context_->IsInitialisation && (target == -2 || size_t(target) == code_.size()), Control);
    LeaveCode(state);
}

void CodeVerifier::LeaveCode(State& state) {
    Require(context_->IsInitialisation, Control);
    const size_t depth = entries_.Depth(state);
    Require(!exitDepth_ || *exitDepth_ == static_cast<int64_t>(depth), StackDepth);
    exitDepth_ = depth;
    // A global would keep it until the machine goes, and the count would not free it then.
    Require(!entries_.GoesToHostFrom(state, 0), HostControl);
    entries_.Leave(state);
}

} // namespace velkarn::verifier
