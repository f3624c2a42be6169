// The rounds: each context is walked again while what it depends on grows, until nothing changes.
#include "engine/modules/UnfinishedGlobals.h"
#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

CodeVerifier::CodeVerifier(const TVelkarnModule& module)
    : module_(module), code_(module.Instructions.Records()), arrivals_(code_.size()),
      unfinished_(UnfinishedEntriesAtCalls(module)), budget_((uint64_t{1} << 24) + 1024 * code_.size()),
      unknownRegisters_(work_) {
    for (const TVelkarnModule* other : module.RequiredModules) {
        for (const TVelkarnVariable& variable : other->PublicValues)
            foreignVariables_.emplace(std::pair(other->EngineIndex, variable.Index), &variable);
        for (const TVelkarnFunction& function : other->PublicFunctions)
            foreignFunctions_.emplace(std::pair(other->EngineIndex, function.EntryIndex), &function);
    }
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
    unknownRegisters_ = KindRow(work_, std::vector<Kind>(registerCount_, kAnything));
}

void CodeVerifier::Verify() {
    if (code_.empty())
        return;
    initialisation_ = &contexts_.emplace_back();
    initialisation_->IsInitialisation = true;
    Enqueue(*initialisation_);
    // Other modules may store anything of its type into a public variable.
    for (const TVelkarnVariable& variable : module_.PublicValues) {
        Require(variable.Index >= 0 && size_t(variable.Index) < code_.size());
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
        Require(round < roundLimit);
        Context& context = *queue_.front();
        queue_.pop_front();
        context.IsQueued = false;
        Analyse(context);
    }
    CheckSummaries();
}

Context& CodeVerifier::ContextFor(int32_t entry, size_t parameterCount, bool hasResult) {
    Require(entry >= 0 && size_t(entry) < code_.size() && parameterCount <= INT32_MAX);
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
    Require(size_t(context.ParameterCount) == parameterCount && context.HasResult == hasResult);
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

void CodeVerifier::CheckSummaries() {
    Require(exitDepth_.has_value() && highestGlobal_ < *exitDepth_);
    for (const TVelkarnFunction& function : module_.PublicFunctions)
        if (!function.ReturnTypes.empty())
            Require(kinds_.Serves(functions_.at(function.EntryIndex)->Result, kinds_.Of(function.ReturnTypes[0])));
    for (const TVelkarnVariable& variable : module_.PublicValues)
        Require(variable.Index >= 0 && variable.Index < *exitDepth_ &&
                kinds_.Serves(Global(variable.Index), kinds_.Of(variable.VariableType)));
}

Kind CodeVerifier::Global(size_t index) const {
    return index < globals_.size() ? globals_[index] : kNothing;
}

} // namespace velkarn::verifier
