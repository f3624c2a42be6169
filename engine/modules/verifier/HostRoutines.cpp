// Calls of host routines, with the argument blocks of their lists, and the fields and elements of host objects.
#include "engine/binding/Callable.h"
#include "engine/binding/ListElements.h"
#include "engine/binding/NativeCall.h"
#include "engine/modules/verifier/Verifier.h"

namespace velkarn::verifier {

void CodeVerifier::HostCall(const TVelkarnInstruction& instruction, const TVelkarnStackEffect& effect, State& state) {
    const auto& callable = *instruction.Operand<const TVelkarnHostCallableBase*>(0);
    if (instruction.Code() == tiXCALL_M) {
        Require(callable.OwnerType != nullptr, HostRoutine);
        Require(kinds_.Serves(state.Registers[instruction.Register(1)], kinds_.Object(*callable.OwnerType)), WrongKind);
    }
    // The arguments lie above the entry of the result. What goes to the host goes only where the host takes it.
    const bool hasResult = callable.ReturnType.BaseType() != htNone;
    const size_t first = FirstTaken(state, effect);
    Require(!hasResult || !kinds_.GoesToHost(entries_.At(state, first)), HostControl);
    size_t at = first + size_t{hasResult};
    for (const TVelkarnHostParameterType& parameter : callable.Parameters) { // as the host declares, each read paid for
        Require(parameter.HostControl || !kinds_.GoesToHost(entries_.At(state, at)), HostControl);
        if (parameter.IsList()) {
            CheckList(parameter, entries_.At(state, at), entries_.At(state, at + 1));
            at += 2;
        } else {
            Require(kinds_.Serves(entries_.At(state, at++), KindOf(parameter)), WrongKind);
        }
    }
    Require(entries_.Apply(state, effect, hasResult ? KindOf(callable.ReturnType) : kNothing, true), HostControl);
}

Kind CodeVerifier::KindOf(const TVelkarnHostParameterType& parameter) {
    try {
        return kinds_.Of(HostParameterTypeToTypeSpec(parameter));
    } catch (const EVelkarnException&) {
        Refuse(HostRoutine);
    }
}

// A list is its block and then the number of its elements, which the routine believes.
void CodeVerifier::CheckList(const TVelkarnHostParameterType& parameter, Kind block, Kind count) const {
    if (block == kNothing || count == kNothing)
        return;
    const std::optional<BlockShape> shape = kinds_.ShapeOf(block);
    Require(shape && kinds_.IsConstant(count) && kinds_.NumberOf(count) == shape->Count, ListShape);
    if (shape->Count == 0)
        return;
    const TVelkarnListElement* element = ListElementOf(parameter.BaseType());
    Require(shape->Typed ? element && shape->Element == element->Code : parameter.BaseType() == htUntyped, ListShape);
}

void CodeVerifier::AddElement(State& state, bool typed, int32_t element, bool toHost) {
    Require(Pushed(state) >= 1, StackDepth);
    const std::optional<BlockShape> shape = kinds_.ShapeOf(entries_.Top(state));
    Require(shape && shape->Typed == typed && (shape->Element == -1 || shape->Element == element) &&
                shape->Count < INT32_MAX,
            ListShape);
    entries_.SetTop(state, kinds_.Block({typed, element, shape->Count + 1, shape->ToHost || toHost}));
}

Kind CodeVerifier::FieldKind(int64_t field, Kind object) {
    Require(IsObject(object), WrongKind);
    if (object == kNothing)
        return kNothing;
    const std::optional<TVelkarnIdentifierInfo> info = kinds_.TypeOf(object)->GetFieldType(field);
    Require(info && (info->Kind == ikVariable || info->Kind == ikStaticVariable) &&
                (info->TypeSpec.Kind == tkExtended || kinds_.Of(info->TypeSpec) != kAnything),
            NoSuchMember);
    return kinds_.Of(info->TypeSpec);
}

// The count never frees an object under host control, so the object must go to the host at once: onto the stack or
// into a list for the call that takes it, or into a field that the host keeps. Nothing would free one left anywhere
// else.
bool CodeVerifier::HandsToHost(int32_t at, const State& state) const {
    const TVelkarnRegister object = code_[at].Register(0);
    if (size_t(at) + 1 >= code_.size())
        return false;
    const TVelkarnInstruction& next = code_[at + 1];
    switch (next.Code()) {
    case tiMOVER_ST:
    case tiVAT_X: return next.Register(0) == object;
    case tiXFSET: {
        const Kind owner = state.Registers[next.Register(1)];
        return next.Register(2) == object && IsObject(owner) &&
               (owner == kNothing || kinds_.TypeOf(owner)->FieldNeedsHostControl(next.Operand<int64_t>(0)));
    }
    default: return false;
    }
}

Kind CodeVerifier::ElementKind(Kind object, Kind index) {
    Require(IsObject(object), WrongKind);
    if (object == kNothing || index == kNothing)
        return kNothing;
    const TVelkarnHostObjectType& type = *kinds_.TypeOf(object);
    const std::optional<TVelkarnTypeSpec> indexType = kinds_.SpecOf(index);
    Require(indexType && type.HasIndices(), NoSuchMember);
    const std::optional<TVelkarnIdentifierInfo> info = type.GetIndexedType(*indexType);
    Require(info && (info->TypeSpec.Kind == tkExtended || kinds_.Of(info->TypeSpec) != kAnything), NoSuchMember);
    return kinds_.Of(info->TypeSpec);
}

} // namespace velkarn::verifier
