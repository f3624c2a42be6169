/*
 * Gives out the numbers that stand for kinds and decides how two kinds relate. Kinds that carry
 * data are made on demand through Make, which gives one key one number, so that kinds can be
 * compared as plain numbers. Fits is the one-way test of whether one kind will do for another, and
 * JoinApart builds on it to find a kind that covers both.
 */
#include "engine/modules/verifier/Kinds.h"

namespace velkarn::verifier {

template <class Index, class Key>
Kind KindTable::Make(Index& index, const Key& key, Made made) {
    // The number offered is the next position in made_, offset by kFirstMade, so the record must
    // be added exactly when the key is new.
    const auto [place, isNew] = index.try_emplace(key, static_cast<Kind>(kFirstMade + made_.size()));
    if (isNew)
        made_.push_back(made);
    return place->second;
}

Kind KindTable::Object(const TVelkarnHostObjectType& type) {
    // The key is the address of the type, not its content, so the type must stay in place while
    // its kind is in use.
    return Make(objects_, &type, {Made::Object, &type});
}

Kind KindTable::ToHost(const TVelkarnHostObjectType& type) {
    return Make(toHost_, &type, {Made::ToHost, &type});
}

Kind KindTable::Constant(int64_t number) {
    return Make(constants_, number, {Made::Constant, nullptr, number});
}

Kind KindTable::Block(BlockShape shape) {
    return Make(blocks_, shape, {Made::Block, nullptr, 0, shape});
}

Kind KindTable::Of(const TVelkarnTypeSpec& type) {
    if (type.Kind == tkExtended)
        return Object(type.HostType());
    if (type.Kind != tkBuiltIn)
        return kAnything;
    switch (type.BuiltInType) {
    case btInt: return kInt;
    case btFloat: return kFloat;
    case btString: return kString;
    default: return kAnything;
    }
}

Kind KindTable::Copied(Kind kind) {
    if (const std::optional<BlockShape> shape = ShapeOf(kind))
        return Block({shape->Typed, -1, 0});
    if (Is(kind, Made::ToHost))
        return Object(*TypeOf(kind));
    return kind == kToHost ? kAnything : kind;
}

std::optional<TVelkarnTypeSpec> KindTable::SpecOf(Kind kind) const {
    if (IsInt(kind))
        return BuiltInTypeSpec(btInt);
    if (kind == kFloat)
        return BuiltInTypeSpec(btFloat);
    if (kind == kString)
        return BuiltInTypeSpec(btString);
    if (const TVelkarnHostObjectType* type = TypeOf(kind))
        return ExtTypeSpec(*type);
    return std::nullopt;
}

bool KindTable::Fits(Kind actual, Kind required) const {
    if (actual == required || actual == kNothing || required == kAnything)
        return true;
    if (required == kInt)
        return IsInt(actual);
    // Both must be objects before TypeOf is followed for either.
    return IsObject(actual) && IsObject(required) &&
           TypeSpecsCompatible(ExtTypeSpec(*TypeOf(actual)), ExtTypeSpec(*TypeOf(required)));
}

Kind KindTable::JoinApart(Kind a, Kind b) const {
    // What may be on its way to the host stays so, on every path.
    if (GoesToHost(a) || GoesToHost(b))
        return kToHost;
    // If one side fits the other, the wider one is the answer, so kNothing yields to the other
    // kind. kFloat and kString fit neither way and end as kAnything.
    if (Fits(a, b))
        return b;
    if (Fits(b, a))
        return a;
    return IsInt(a) && IsInt(b) ? kInt : kAnything;
}

} // namespace velkarn::verifier
