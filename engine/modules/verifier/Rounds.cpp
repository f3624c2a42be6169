// The rounds: each context is walked again while what it depends on grows, until nothing changes.
#include "engine/modules/UnfinishedGlobals.h"
#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

namespace {

// The budget. A step takes from 5 to 35 ns, so that 128 for each instruction decide any file in about the time that
// compiling a source of as much code takes, while the modules that the compiler makes take at most about 62 for each.
uint64_t Budget(size_t instructions) {
    return 128 * uint64_t{instructions} + (uint64_t{1} << 16);
}

// What the rows and points may hold at once: the modules that the compiler makes hold at most about 68 bytes for each
// instruction, and a file of the largest size that the loader takes is then checked in less than 256 MiB.
int64_t HeldBudget(size_t instructions) {
    return 128 * static_cast<int64_t>(instructions) + (int64_t{1} << 24);
}

} // namespace

CodeVerifier::CodeVerifier(const TVelkarnModule& module)
    : module_(module), code_(module.Instructions.Records()), arrivals_(code_.size()), unfinished_(module),
      foreign_(module), budget_(Budget(code_.size())), heldBudget_(HeldBudget(code_.size())),
      loopEnds_(code_.size(), -1), settlesAtOnce_(code_.size()), unknownRegisters_(cost_) {
    for (size_t index = 0; index < code_.size(); ++index) { // once over the code
        const TVelkarnInstruction& instruction = code_[index];
        if (index + 1 < code_.size() && FallsThrough(instruction.Code()))
            ++arrivals_[index + 1];
        if (IsJump(instruction.Code()) && size_t(instruction.Target()) < code_.size()) {
            arrivals_[instruction.Target()] = std::min(arrivals_[instruction.Target()] + 1, 2);
            if (size_t(instruction.Target()) <= index)
                loopEnds_[instruction.Target()] = static_cast<int32_t>(index);
        }
        for (const TVelkarnOperandInfo operand : instruction.Operands()) // the few of its row of the table
            if (operand.IsAccessedRegister())
                registerCount_ = std::max<size_t>(registerCount_, instruction.At<TVelkarnRegister>(operand.Offset) + 1);
    }
    unknownRegisters_ = KindRow(cost_, std::vector<Kind>(registerCount_, kAnything));
    // Of each head, whether its loop holds no other, and the last instruction of the loops that hold it, as far as
    // those that begin before it tell: a walk that starts there may lead to it again.
    const std::vector<int32_t> ownEnds = loopEnds_;
    int32_t nextHead = INT32_MAX, end = -1;
    for (int32_t index = 0; size_t(index) < code_.size(); ++index) { // once over the code
        if (loopEnds_[index] < 0)
            continue;
        end = index > end ? loopEnds_[index] : std::max(end, loopEnds_[index]);
        loopEnds_[index] = end;
    }
    for (auto index = static_cast<int32_t>(code_.size()) - 1; index >= 0; --index) { // once over the code
        if (loopEnds_[index] < 0)
            continue;
        settlesAtOnce_[index] = nextHead > ownEnds[index];
        nextHead = index;
    }
}

uint64_t CodeVerifier::Verify() {
    if (code_.empty())
        return cost_.Steps;
    initialisation_ = &contexts_.emplace_back();
    initialisation_->IsInitialisation = true;
    // Other modules may store anything of its type into a public variable.
    for (const TVelkarnVariable& variable : module_.PublicValues) { // once over the table that the file holds
        Require(variable.Index >= 0 && size_t(variable.Index) < code_.size(), NoSuchGlobal);
        entries_.GrowGlobal(variable.Index, kinds_.Of(variable.VariableType));
    }
    for (const TVelkarnFunction& function : module_.PublicFunctions) { // once over the table that the file holds
        Context& context = ContextFor(function.EntryIndex, function.Prototype.size(), !function.ReturnTypes.empty());
        for (size_t index = 0; index < function.Prototype.size(); ++index) // once over its types in the file
            JoinParameter(context, index, kinds_.Of(function.Prototype[index]));
    }
    // Each summary can grow only a few times, and each round is paid for out of the budget. The initialisation code
    // comes first, and then again only when no function waits: it is the longest context, and what functions write
    // reaches it through the globals, so that walking it after each function that writes one would cost its length
    // each time.
    Analyse(*initialisation_);
    while (!queue_.empty() || initialisation_->IsQueued) { // each turn walks a context, which the budget pays for
        Context& context = queue_.empty() ? *initialisation_ : *queue_.front();
        if (!queue_.empty())
            queue_.pop_front();
        at_ = -1;
        if (std::exchange(context.IsQueued, false))
            Analyse(context);
    }
    CheckSummaries();
    return cost_.Steps;
}

// The function that begins at the entry, as the calls of this shape see it. The machine takes the shape from each
// call, so that an entry may serve several, and is checked once for each.
Context& CodeVerifier::ContextFor(int32_t entry, size_t parameterCount, bool hasResult) {
    Require(entry >= 0 && size_t(entry) < code_.size() && parameterCount <= INT32_MAX, CallShape);
    const uint64_t shape = uint64_t(entry) << 32 | parameterCount << 1 | uint64_t{hasResult};
    const auto [place, isNew] = functions_.try_emplace(shape, nullptr);
    if (isNew) {
        // What it keeps of its parameters is paid for as it is made.
        Spend(parameterCount);
        place->second = &contexts_.emplace_back();
        place->second->Number = static_cast<uint32_t>(contexts_.size() - 1);
        place->second->Entry = entry;
        place->second->ParameterCount = static_cast<int32_t>(parameterCount);
        place->second->HasResult = hasResult;
        place->second->Parameters.assign(parameterCount, kNothing);
        Enqueue(*place->second);
    }
    return *place->second;
}

// After a walk of the context: its callers, if its result grew, and the readers of each global that grew.
void CodeVerifier::Wake(Context& context, Kind result) {
    if (context.Result != result)
        for (Context* caller : context.Callers) // each paid for as it is queued
            Enqueue(*caller);
    for (const size_t index : entries_.TakeGrownGlobals()) // each paid for as it grew
        if (const auto found = readers_.find(static_cast<int64_t>(index)); found != readers_.end())
            for (Context* reader : found->second) // each paid for as it is queued
                Enqueue(*reader);
}

void CodeVerifier::Enqueue(Context& context) {
    Spend(1);
    if (!std::exchange(context.IsQueued, true) && !context.IsInitialisation)
        queue_.push_back(&context);
}

void CodeVerifier::AddCaller(Context& callee) {
    if (calls_.insert(uint64_t{callee.Number} << 32 | context_->Number).second)
        callee.Callers.push_back(context_);
}

// A function that waits to be walked is walked before its call goes on, so that the caller sees its result at once
// rather than on a walk of its own after it: else a chain of calls whose results feed each other through one long
// function would walk that function once for each of them. Only a few levels deep, and not a function that is
// being walked already, which then is walked again after its caller.
void CodeVerifier::WalkNow(Context& callee) {
    constexpr int MostNested = 32;
    if (!callee.IsQueued || callee.IsBeingWalked || nesting_ == MostNested)
        return;
    callee.IsQueued = false;
    ++nesting_;
    Context* const caller = context_;
    const int32_t at = at_;
    Meetings meetings = std::exchange(meetings_, {});
    Analyse(callee);
    context_ = caller;
    at_ = at;
    meetings_ = std::move(meetings);
    --nesting_;
}

void CodeVerifier::JoinParameter(Context& context, size_t index, Kind kind) {
    const Kind joined = kinds_.Join(context.Parameters[index], kinds_.Widened(kind));
    if (joined != context.Parameters[index]) {
        context.Parameters[index] = joined;
        Enqueue(context);
    }
}

void CodeVerifier::CheckSummaries() {
    at_ = -1;
    Require(exitDepth_.has_value(), Control);
    Require(highestGlobal_ < *exitDepth_, NoSuchGlobal);
    for (const TVelkarnFunction& function : module_.PublicFunctions) { // once over the table that the file holds
        if (function.ReturnTypes.empty())
            continue;
        const Kind result = ContextFor(function.EntryIndex, function.Prototype.size(), true).Result;
        at_ = function.EntryIndex;
        Require(kinds_.Serves(result, kinds_.Of(function.ReturnTypes[0])), WrongKind);
        Require(!kinds_.MayBeBlock(result), BlockLeaves);
    }
    at_ = -1;
    for (const TVelkarnVariable& variable : module_.PublicValues) { // once over the table that the file holds
        Require(variable.Index >= 0 && variable.Index < *exitDepth_, NoSuchGlobal);
        Require(kinds_.Serves(entries_.Global(variable.Index), kinds_.Of(variable.VariableType)), WrongKind);
    }
}

void CodeVerifier::ReadGlobal(int64_t index) {
    // A global's index lies within the code.
    if (reads_.insert(uint64_t(index) << 32 | context_->Number).second)
        readers_[index].push_back(context_);
}

} // namespace velkarn::verifier
