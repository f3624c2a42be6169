// The places that an operand can name: an entry of the stack, a global of the module, or another module's public
// variable.
#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

Place CodeVerifier::StackPlace(TVelkarnStackOperand operand, const State& state, bool pushesFirst) {
    const int64_t size = static_cast<int64_t>(entries_.Depth(state));
    const int64_t frame = context_->ParameterCount;
    int64_t index = 0;
    switch (operand.Scope) {
    case scModule:
        // Each global is pushed by an instruction of its own.
        Require(operand.Offset >= 0 && size_t(operand.Offset) < code_.size(), NoSuchEntry);
        if (!context_->IsInitialisation) {
            ReadGlobal(operand.Offset);
            highestGlobal_ = std::max<int64_t>(highestGlobal_, operand.Offset);
            return {Place::Global, operand.Offset};
        }
        index = operand.Offset;
        break;
    case scParameters:
    case scLocals:
        Require(!context_->IsInitialisation, NoSuchEntry);
        index = frame + operand.Offset + (operand.Scope == scLocals);
        break;
    // Counted from the entry that the instruction pushes, if it pushes one, which the operand must not name.
    case scTop: index = size - 1 + operand.Offset + pushesFirst; break;
    default: Refuse(NoSuchEntry);
    }
    Require(index >= 0 && index < size && (context_->IsInitialisation || index != frame), NoSuchEntry);
    return {Place::Entry, index};
}

Place CodeVerifier::StaticPlace(TVelkarnStaticOperand operand) {
    const TVelkarnVariable* variable = foreign_.FindVariable(operand);
    Require(variable != nullptr, NoSuchSymbol);
    return {Place::Foreign, operand.Offset, kinds_.Of(variable->VariableType), variable->Static};
}

Kind CodeVerifier::Read(const Place& place, const State& state) const {
    switch (place.Where) {
    case Place::Entry: return entries_.At(state, place.Index);
    case Place::Global: return entries_.Global(place.Index);
    case Place::Foreign: return place.Fixed;
    }
    return kAnything;
}

// An entry of this function's, or of the initialisation code's, takes the new kind; a global may hold this kind
// from now on, and a foreign variable must keep the one that its module declares.
void CodeVerifier::Write(const Place& place, Kind kind, State& state) {
    switch (place.Where) {
    case Place::Entry:
        Require(!kinds_.GoesToHost(entries_.At(state, place.Index)), HostControl);
        entries_.Set(state, place.Index, kind);
        return;
    case Place::Global:
        if (entries_.WriteGlobal(place.Index, kind))
            Enqueue(*initialisation_);
        return;
    case Place::Foreign:
        Require(!place.IsReadOnly, ReadOnly);
        Require(kinds_.Serves(kind, place.Fixed), WrongKind);
        return;
    }
}

} // namespace velkarn::verifier
