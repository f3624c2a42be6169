// The rounds: each context is walked again while what it depends on grows, until nothing changes.
#include "engine/modules/UnfinishedGlobals.h"
#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

CodeVerifier::CodeVerifier(const TVelkarnModule& module)
    : module_(module), code_(module.Instructions.Records()), arrivals_(code_.size()),
      unfinished_(UnfinishedEntriesAtCalls(module)), foreign_(module) {
    for (size_t index = 0; index < code_.size(); ++index) {
        const TVelkarnInstruction& instruction = code_[index];
        if (index + 1 < code_.size() && FallsThrough(instruction.Code()))
            ++arrivals_[index + 1];
        if (IsJump(instruction.Code()) && size_t(instruction.Target()) < code_.size())
            arrivals_[instruction.Target()] = std::min(arrivals_[instruction.Target()] + 1, 2);
        for (const TVelkarnOperandInfo operand : instruction.Operands())
            if (operand.IsAccessedRegister())
                registerCount_ = std::max<size_t>(registerCount_, instruction.At<TVelkarnRegister>(operand.Offset) + 1);
    }
}

void CodeVerifier::Verify() {
    if (code_.empty())
        return;
    initialisation_ = &contexts_.emplace_back();
    initialisation_->IsInitialisation = true;
    Enqueue(*initialisation_);
    // Other modules may store anything of its type into a public variable.
    for (const TVelkarnVariable& variable : module_.PublicValues) {
        Require(variable.Index >= 0 && size_t(variable.Index) < code_.size(), NoSuchGlobal);
        JoinGlobal(globals_, variable.Index, kinds_.Of(variable.VariableType));
    }
    for (const TVelkarnFunction& function : module_.PublicFunctions) {
        Context& context = ContextFor(function.EntryIndex, function.Prototype.size(), !function.ReturnTypes.empty());
        for (size_t index = 0; index < function.Prototype.size(); ++index)
            JoinParameter(context, index, kinds_.Of(function.Prototype[index]));
    }
    // Each summary can grow only a few times, so a module that needs more rounds than this is made to.
    const size_t roundLimit = 64 * contexts_.size() + 1024;
    for (size_t round = 0; !queue_.empty(); ++round) {
        at_ = -1;
        Require(round < roundLimit, TooManyRounds);
        Context& context = *queue_.front();
        queue_.pop_front();
        context.IsQueued = false;
        Analyse(context);
    }
    CheckSummaries();
}

Context& CodeVerifier::ContextFor(int32_t entry, size_t parameterCount, bool hasResult) {
    Require(entry >= 0 && size_t(entry) < code_.size() && parameterCount <= INT32_MAX, CallShape);
    const auto [place, isNew] = functions_.try_emplace(entry, nullptr);
    if (isNew) {
        place->second = &contexts_.emplace_back();
        place->second->Entry = entry;
        place->second->ParameterCount = static_cast<int32_t>(parameterCount);
        place->second->HasResult = hasResult;
        place->second->Parameters.assign(parameterCount, kNothing);
        Enqueue(*place->second);
    }
    Context& context = *place->second;
    Require(size_t(context.ParameterCount) == parameterCount && context.HasResult == hasResult, CallShape);
    return context;
}

void CodeVerifier::Enqueue(Context& context) {
    if (!std::exchange(context.IsQueued, true))
        queue_.push_back(&context);
}

void CodeVerifier::JoinParameter(Context& context, size_t index, Kind kind) {
    const Kind joined = kinds_.Join(context.Parameters[index], kinds_.Widened(kind));
    if (joined != context.Parameters[index]) {
        context.Parameters[index] = joined;
        Enqueue(context);
    }
}

bool CodeVerifier::JoinGlobal(std::vector<Kind>& globals, size_t index, Kind kind) {
    if (index >= globals.size())
        globals.resize(index + 1, kNothing);
    const Kind joined = kinds_.Join(globals[index], kinds_.Widened(kind));
    return joined != std::exchange(globals[index], joined);
}

// A global holds what the initialisation code leaves, what it has finished below each call that it makes (the
// function called can use those, and no others), and what functions write into it.
void CodeVerifier::ShowGlobals(const State& state, size_t from, size_t end) {
    for (size_t index = from; index < end; ++index)
        globalsChanged_ |= JoinGlobal(globals_, index, entries_.At(state, index));
}

void CodeVerifier::CheckSummaries() {
    at_ = -1;
    Require(exitDepth_.has_value(), Control);
    Require(highestGlobal_ < *exitDepth_, NoSuchGlobal);
    for (const TVelkarnFunction& function : module_.PublicFunctions) {
        if (function.ReturnTypes.empty())
            continue;
        const Kind result = functions_.at(function.EntryIndex)->Result;
        at_ = function.EntryIndex;
        Require(kinds_.Serves(result, kinds_.Of(function.ReturnTypes[0])), WrongKind);
        Require(!kinds_.MayBeBlock(result), BlockLeaves);
    }
    at_ = -1;
    for (const TVelkarnVariable& variable : module_.PublicValues) {
        Require(variable.Index >= 0 && variable.Index < *exitDepth_, NoSuchGlobal);
        Require(kinds_.Serves(Global(variable.Index), kinds_.Of(variable.VariableType)), WrongKind);
    }
}

Kind CodeVerifier::Global(size_t index) const {
    return index < globals_.size() ? globals_[index] : kNothing;
}

} // namespace velkarn::verifier
