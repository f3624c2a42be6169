// What the check knows of a value in place of the value: its kind.
#pragma once

#include "engine/modules/Module.h"

#include <map>
#include <optional>
#include <unordered_map>

namespace velkarn::verifier {

// What a register or an entry can hold. Nothing means that no value reaches it (a function that has not been seen
// to return), so that every use of it holds; Anything means that nothing is known, so that only copies may use it.
// ToHost is an object under host control, or a block that holds one, of which nothing else is known: it must reach a
// host routine that takes it, since the count would never free it, and no routine takes what is not known.
using Kind = uint32_t;
enum : Kind { kNothing, kAnything, kInt, kFloat, kString, kToHost, kFirstMade };

// In a row of stack entries a kind may carry this mark, of an entry written since the globals were shown what it holds.
// No other part sees it.
constexpr Kind kUnshown = Kind{1} << 31;

// An argument block on the stack: its elements are typed, packed by one instruction code, or untyped values.
struct BlockShape {
    bool Typed;
    int32_t Element; // the code that packs them, or -1 while there are none
    int32_t Count;
    bool ToHost = false; // Some element is under host control.
    auto operator<=>(const BlockShape&) const = default;
};

// Kinds of objects, of known ints and of blocks, each made once.
class KindTable {
public:
    Kind Object(const TVelkarnHostObjectType& type);
    // An object that has been put under host control, on its way to the host routine that takes it.
    Kind ToHost(const TVelkarnHostObjectType& type);
    Kind Constant(int64_t number);
    Kind Block(BlockShape shape);
    Kind Of(const TVelkarnTypeSpec& type);

    const TVelkarnHostObjectType* TypeOf(Kind kind) const { return IsObject(kind) ? MadeOf(kind).Type : nullptr; }
    bool IsObject(Kind kind) const { return Is(kind, Made::Object) || Is(kind, Made::ToHost); }
    // Whether it must reach a host routine that takes objects under host control, and nothing else may drop it.
    bool GoesToHost(Kind kind) const {
        return kind == kToHost || Is(kind, Made::ToHost) || (Is(kind, Made::Block) && MadeOf(kind).Shape.ToHost);
    }
    bool IsConstant(Kind kind) const { return Is(kind, Made::Constant); }
    int64_t NumberOf(Kind kind) const { return MadeOf(kind).Number; }
    std::optional<BlockShape> ShapeOf(Kind kind) const {
        return Is(kind, Made::Block) ? std::optional(MadeOf(kind).Shape) : std::nullopt;
    }

    bool IsInt(Kind kind) const { return kind == kInt || IsConstant(kind); }
    Kind Widened(Kind kind) const { return IsConstant(kind) ? kInt : kind; }
    // Whether letting go of it, or handing it on, can leave nil behind.
    bool Owns(Kind kind) const {
        return kind == kString || kind == kAnything || kind == kToHost || IsObject(kind) || ShapeOf(kind);
    }
    Kind Taken(Kind kind) const { return Owns(kind) ? kAnything : kind; }
    // Whether it can be an argument block, which must reach no place but the host routine that its list is for: what
    // the host keeps outlives the machine that the block belongs to. A value that nothing is known of can be a copy of
    // one.
    bool MayBeBlock(Kind kind) const { return kind == kAnything || kind == kToHost || ShapeOf(kind).has_value(); }
    // A copy of an argument block is a new, empty one; a copy of an object on its way to the host is a plain hold on
    // it, while the object itself goes on.
    Kind Copied(Kind kind);

    // The type whose questions a host type answers, for a kind that has one.
    std::optional<TVelkarnTypeSpec> SpecOf(Kind kind) const;

    // Fits: every value of the first kind is one of the second. An object of a descendant's type will do.
    bool Fits(Kind actual, Kind required) const;
    // Serves: as Fits, and also met by anything where the requirement comes from a value that cannot be there.
    bool Serves(Kind actual, Kind required) const { return required == kNothing || Fits(actual, required); }

    // The least kind that both fit. The usual cases are answered here, at every entry of a join of states.
    Kind Join(Kind a, Kind b) const {
        if (a == b || b == kNothing)
            return a;
        if (a == kNothing)
            return b;
        return IsInt(a) && IsInt(b) ? kInt : JoinApart(a, b);
    }

private:
    struct Made {
        enum Sort : uint8_t { Object, ToHost, Constant, Block };
        Sort Is;
        const TVelkarnHostObjectType* Type = nullptr;
        int64_t Number = 0;
        BlockShape Shape{};
    };

    Kind JoinApart(Kind a, Kind b) const;
    bool Is(Kind kind, Made::Sort sort) const { return kind >= kFirstMade && MadeOf(kind).Is == sort; }
    const Made& MadeOf(Kind kind) const { return made_[kind - kFirstMade]; }

    template <class Index, class Key>
    Kind Make(Index& index, const Key& key, Made made);

    std::vector<Made> made_;
    std::map<const TVelkarnHostObjectType*, Kind> objects_;
    std::map<const TVelkarnHostObjectType*, Kind> toHost_;
    std::unordered_map<int64_t, Kind> constants_;
    std::map<BlockShape, Kind> blocks_;
};

} // namespace velkarn::verifier
