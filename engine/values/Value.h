// A script value. It owns what it holds: a copy takes a hold of its own on the string or object, a move takes it
// along, and assigning or destroying lets go of it. Numbers hold nothing, so moving one leaves the source as it was.
// The texts of strings count as script memory, so making or growing one can throw std::bad_alloc.
#pragma once

#include "engine/values/ScriptMemory.h"
#include "engine/values/TypeSpec.h"

#include <cstring>
#include <string>
#include <utility>

namespace velkarn {

// What a host type makes of one of its objects. Null is a value without an object.
using TVelkarnInstance = void*;

// What a value asks of its host type. They are defined with the host types.
TVelkarnInstance CreateInstanceOf(const TVelkarnHostObjectType& type);
TVelkarnInstance DuplicateInstanceOf(const TVelkarnHostObjectType& type, TVelkarnInstance instance) noexcept;
void DisposeInstanceOf(const TVelkarnHostObjectType& type, TVelkarnInstance instance) noexcept;

class TVelkarnValue {
public:
    static constexpr size_t MaxStringLength = INT32_MAX;

    TVelkarnValue() = default; // nil
    TVelkarnValue(const TVelkarnValue& other) : payload_(other.payload_), tag_(other.tag_) {
        if (Owns()) [[unlikely]]
            payload_ = Hold(payload_, tag_);
    }
    TVelkarnValue(TVelkarnValue&& other) noexcept : payload_(other.payload_), tag_(other.tag_) {
        if (Owns()) [[unlikely]]
            other.Forget();
    }
    TVelkarnValue& operator=(TVelkarnValue other) noexcept {
        Set(other.payload_, other.tag_);
        other.Forget();
        return *this;
    }
    // Inlined even where an error unwinds, or no temporary could live in the processor's registers.
    [[gnu::always_inline]] ~TVelkarnValue() {
        if (Owns()) [[unlikely]]
            LetGo(payload_, tag_);
    }

    TVelkarnTypeKind Kind() const;
    bool Is(TVelkarnBuiltInType type) const { return tag_ == type; }
    bool Owns() const { return tag_ >= btString; }

    // The caller knows the type. A value whose string or object was taken reads as empty.
    int64_t IntValue() const { return payload_.Int; }
    double FloatValue() const { return payload_.Float; }
    const std::string& StringValue() const { return payload_.String ? payload_.String->Text : EmptyString; }
    TVelkarnInstance Instance() const { return payload_.Instance; }
    const TVelkarnHostObjectType& HostType() const { return TypeOf(tag_); }

    void SetInt(int64_t number) { Set({.Int = number}, btInt); }
    void SetFloat(double number) { Set({.Float = number}, btFloat); }

    // Makes this the string a + b. A text that this shares with no one is reused, and just grows if this is a.
    void SetConcatenation(const TVelkarnValue& a, const TVelkarnValue& b);

    // Lets go of a string or object, which leaves nil. A number stays.
    void Release() {
        if (Owns()) [[unlikely]] {
            LetGo(payload_, tag_);
            Forget();
        }
    }

    // A value holds no pointer into itself, so its bytes can move as they are. This moves values into raw memory and
    // leaves nil in their place.
    static void MoveToRaw(TVelkarnValue* from, size_t count, TVelkarnValue* to) noexcept {
        static_assert(btNil == 0, "nil is all zeros");
        std::memcpy(static_cast<void*>(to), from, count * sizeof(TVelkarnValue));
        std::memset(static_cast<void*>(from), 0, count * sizeof(TVelkarnValue));
    }
    // Whether any of the values owns what it holds, found with no branch for each.
    static bool AnyOwns(const TVelkarnValue* values, size_t count) noexcept {
        static_assert(btString == 4 && btFloat < 4, "the tags that own nothing are below 4");
        Tag tags = 0;
        for (const TVelkarnValue* value = values; value < values + count; ++value)
            tags |= value->tag_;
        return (tags & ~Tag{3}) != 0;
    }
    // And this moves them back from raw memory, which it leaves raw, over values that own nothing.
    static void MoveFromRaw(TVelkarnValue* from, size_t count, TVelkarnValue* to) noexcept {
        std::memcpy(static_cast<void*>(to), from, count * sizeof(TVelkarnValue));
    }

    friend TVelkarnValue InitValueFromTypeSpec(const TVelkarnTypeSpec& type);
    friend TVelkarnValue MakeStringValue(std::string text);
    friend TVelkarnValue MakeExtValue(const TVelkarnHostObjectType& type, TVelkarnInstance instance);
    friend TVelkarnTypeSpec ValueTypeSpec(const TVelkarnValue& value);

private:
    struct StringCell {
        size_t Holds;
        std::string Text;
    };
    // What a cell with a text of that capacity takes of the script memory, near enough: a short text lies inside the
    // cell, a longer one beside it.
    static constexpr size_t Footprint(size_t capacity) { return sizeof(StringCell) + capacity; }
    static StringCell* NewCell(std::string&& text);
    union Payload {
        int64_t Int;
        double Float;
        StringCell* String; // null for the empty string
        TVelkarnInstance Instance;
        const void* Routine;
    };
    // A built-in type, the address of a host type, or minus the kind of a routine: one comparison tells who owns.
    using Tag = intptr_t;

    TVelkarnValue(Payload payload, Tag tag) : payload_(payload), tag_(tag) {}

    void Set(Payload payload, Tag tag) {
        if (Owns()) [[unlikely]]
            LetGo(payload_, tag_);
        payload_ = payload;
        tag_ = tag;
    }
    void Forget() {
        payload_ = {};
        tag_ = btNil;
    }

    static Payload Hold(Payload payload, Tag tag) noexcept {
        if (tag != btString)
            return {.Instance = DuplicateInstanceOf(TypeOf(tag), payload.Instance)};
        if (payload.String)
            ++payload.String->Holds;
        return payload;
    }
    static void LetGo(Payload payload, Tag tag) noexcept;
    static const TVelkarnHostObjectType& TypeOf(Tag tag) {
        return *reinterpret_cast<const TVelkarnHostObjectType*>(tag);
    }

    static const std::string EmptyString;

    Payload payload_{};
    Tag tag_ = btNil;
};

// Zero, the empty string, or a fresh instance of the host type.
TVelkarnValue InitValueFromTypeSpec(const TVelkarnTypeSpec& type);
TVelkarnValue InitBuiltInValue(TVelkarnBuiltInType type);

TVelkarnValue MakeStringValue(std::string text);

// The value takes over the claim that the instance carries.
TVelkarnValue MakeExtValue(const TVelkarnHostObjectType& type, TVelkarnInstance instance);

inline TVelkarnValue MakeIntValue(int64_t number) {
    TVelkarnValue value;
    value.SetInt(number);
    return value;
}

inline TVelkarnValue MakeFloatValue(double number) {
    TVelkarnValue value;
    value.SetFloat(number);
    return value;
}

TVelkarnTypeSpec ValueTypeSpec(const TVelkarnValue& value);

} // namespace velkarn
