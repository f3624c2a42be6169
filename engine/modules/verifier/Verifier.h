// The check of a module's code, one class whose parts each live in the file named beside them.
//
// The proof is an abstract run of the code: each register and stack entry holds a kind in place of a value, and the
// kinds at a point are the least that cover every way to reach it. Functions are summed up by the kinds of their
// parameters and of their result, and the module's globals by the kinds that the code leaves in them; all of
// these start as "nothing yet" and only ever grow, until another round changes nothing. A check that fails on the way
// fails for good, since the kinds that it saw can only grow.
#pragma once

#include "engine/binding/HostParameter.h"
#include "engine/modules/CodeVerifier.h"
#include "engine/modules/ForeignSymbols.h"
#include "engine/modules/UnfinishedGlobals.h"
#include "engine/modules/verifier/KindRow.h"
#include "engine/modules/verifier/StackEntries.h"

#include <deque>
#include <queue>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace velkarn::verifier {

// The kinds at one point. In a function the stack holds its parameters, the entry of its frame and then what it has
// pushed; in the initialisation code it holds the module's globals and what is pushed above them. The states of the
// points of one walk share what they have in common.
struct State {
    KindRow Registers;
    KindRow Stack;      // read and written through StackEntries alone, as are the counts below
    size_t Touched = 0; // the initialisation code's entries below this may also hold what functions wrote as globals
    size_t Shown = 0;   // and the globals hold all that those below this may hold here
};

// The initialisation code, or a function by its entry.
struct Context {
    uint32_t Number = 0; // in the order in which they were made
    int32_t Entry = 0;
    bool IsInitialisation = false;
    int32_t ParameterCount = 0;
    bool HasResult = false;
    std::vector<Kind> Parameters;
    Kind Result = kNothing;
    std::vector<Context*> Callers; // each once
    bool IsQueued = false;
    bool IsBeingWalked = false; // by this walk or by one that waits for it

    int32_t Base() const { return IsInitialisation ? 0 : ParameterCount + 1; }
};

// The points of one context's walk where paths meet, with the kinds that reach each. Those whose kinds grew wait to be
// walked from: first those not walked from yet and the heads of loops that hold few others, then the others from the
// lowest on, so that the kinds of an outer loop have settled before the loops in it are walked again. So a small loop
// settles before the walk goes on past it, and a deep nest of loops still costs about as much as its length. A point
// is kept only while a way may still lead to it from a walk that waits: see CodeVerifier::Analyse.
struct Meeting {
    explicit Meeting(State&& kinds) : Kinds(std::move(kinds)) {}
    State Kinds;
    bool IsWalked = false; // from here, before
    bool IsWaiting = false;
};
struct Meetings {
    // What the check counts as held for each point, with what the map and the queues keep for it.
    static constexpr int64_t PointBytes = sizeof(std::pair<const int32_t, Meeting>) + 64;
    std::unordered_map<int32_t, Meeting> Points;
    using Turn = std::pair<bool, int32_t>; // whether it waits behind the others, and the point
    std::priority_queue<Turn, std::vector<Turn>, std::greater<>> Waiting;
    std::set<int32_t> WaitingAt; // the same points, in order
    std::set<int32_t> Heads;     // of loops, that are kept
};

// Where an operand's value lies.
struct Place {
    enum Where { Entry, Global, Foreign } Where;
    int64_t Index = 0;
    Kind Fixed = kAnything; // of a foreign variable, whose type its module declares
    bool IsReadOnly = false;
};

class CodeVerifier {
public:
    explicit CodeVerifier(const TVelkarnModule& module);
    // The answer is the steps that the proof took.
    uint64_t Verify();

private:
    using enum TVelkarnProofRule;

    // A refusal names the rule and the instruction in hand, if any.
    void Require(bool condition, TVelkarnProofRule rule) const {
        if (!condition)
            Refuse(rule);
    }
    [[noreturn]] void Refuse(TVelkarnProofRule rule) const { throw EVelkarnUnprovenCode(rule, at_); }

    // The rounds over functions and globals: Rounds.cpp.
    Context& ContextFor(int32_t entry, size_t parameterCount, bool hasResult);
    void Enqueue(Context& context);
    void AddCaller(Context& callee);
    void WalkNow(Context& callee);
    void JoinParameter(Context& context, size_t index, Kind kind);
    void ReadGlobal(int64_t index);
    void Wake(Context& context, Kind result);
    void CheckSummaries();

    // The walk through one context, to the end of every path: Walk.cpp.
    void Analyse(Context& context);
    void Spend(uint64_t steps);
    bool IsMeeting(int64_t index) const;
    void Arrive(int32_t index, State state);
    void Forget(int32_t index);
    void Walk(int32_t index, State state);
    int64_t Follow(int32_t target, State& state);
    void JumpTo(int32_t target, State& state);
    void LeaveCode(State& state);
    static constexpr int64_t Stop = -1;

    // The rule of each instruction: InstructionRules.cpp.
    int64_t Execute(int32_t at, State& state);
    int64_t ApplyRule(int32_t at, State& state);
    size_t FirstTaken(const State& state, const TVelkarnStackEffect& effect) const;
    void LendGlobals(int32_t call, State& state, int32_t parameterCount);
    void FinishCall(State& state, const TVelkarnStackEffect& effect, Kind result, TVelkarnRegister savedHigh);
    // The entries that the context has pushed above its frame, or in the initialisation code above the bottom.
    int32_t Pushed(const State& state) const { return static_cast<int32_t>(entries_.Depth(state)) - context_->Base(); }
    bool IsObject(Kind kind) const { return kind == kNothing || kinds_.IsObject(kind); }

    // Host routines, their lists, fields and elements: HostRoutines.cpp.
    void HostCall(const TVelkarnInstruction& instruction, const TVelkarnStackEffect& effect, State& state);
    Kind KindOf(const TVelkarnHostParameterType& parameter);
    void CheckList(const TVelkarnHostParameterType& parameter, Kind block, Kind count) const;
    void AddElement(State& state, bool typed, int32_t element, bool toHost = false);
    Kind FieldKind(int64_t field, Kind object);
    bool HandsToHost(int32_t at, const State& state) const;
    Kind ElementKind(Kind object, Kind index);

    // The places that an operand can name: Places.cpp.
    Place StackPlace(TVelkarnStackOperand operand, const State& state, bool pushesFirst);
    Place StaticPlace(TVelkarnStaticOperand operand);
    Kind Read(const Place& place, const State& state) const;
    void Write(const Place& place, Kind kind, State& state);

    const TVelkarnModule& module_;
    std::span<const TVelkarnInstruction> code_;
    std::vector<int> arrivals_; // the ways into each instruction, up to two
    TVelkarnUnfinishedEntries unfinished_;
    size_t registerCount_ = FirstExpressionRegister;
    const TVelkarnForeignSymbols foreign_;

    // The steps of the proof so far: each instruction walked, point of a walk reached, function queued and parameter
    // that a context keeps, each entry and global that StackEntries reads, writes or shows, each kind or link that a
    // row copies and each pair of its nodes that it compares or node that it looks into. And the bytes that the rows
    // and the points of the walks in progress hold. It outlives every row.
    Cost cost_;
    uint64_t budget_;
    int64_t heldBudget_;
    std::vector<int32_t>
        loopEnds_; // of each instruction that a jump leads back to, the end of the loops around it; else -1
    std::vector<bool> settlesAtOnce_; // whether that loop holds few others

    KindTable kinds_;
    StackEntries entries_{kinds_, cost_}; // every read and write of the stack, and the record of the globals
    std::deque<Context> contexts_;
    Context* initialisation_ = nullptr;
    std::unordered_map<uint64_t, Context*> functions_; // by entry, count of parameters and whether with a result
    std::deque<Context*> queue_;                       // of those that wait to be walked, and of some walked since
    int nesting_ = 0;                                  // of walks that wait for a call's function

    KindRow unknownRegisters_;                                   // every register not known
    std::unordered_map<int64_t, std::vector<Context*>> readers_; // of each global, each once
    // Which contexts call which, and which globals each reads, by their numbers: one set for all, which takes less
    // than one for each of many contexts.
    std::unordered_set<uint64_t> calls_, reads_;
    std::optional<int64_t> exitDepth_;
    int64_t highestGlobal_ = -1;

    // Of the context being analysed.
    Context* context_ = nullptr;
    int32_t at_ = -1; // the instruction whose rule is applied, or where paths meet
    Meetings meetings_;
};

} // namespace velkarn::verifier
