// The C++ types that routines and properties can have, each with its codes and its way into and out of a value:
// integers, floats, std::string, and objects as a TVelkarnHold or a plain pointer.
#pragma once

#include "engine/binding/NativeCall.h"
#include "engine/binding/Persistent.h"

#include <bit>
#include <concepts>

namespace velkarn {

// These codes are part of a host type's digest.
enum TVelkarnPropertyKind : uint8_t {
    pkInteger = 1,
    pkEnumeration = 3,
    pkFloat = 4,
    pkSet = 5,
    pkShortString = 7,
    pkLongString = 8,
    pkCountedString = 9,
    pkWideString = 10,
    pkClass = 15,
    pkBoolean = 18,
    pkInt64 = 19,
    pkUnsignedInt64 = 20,
};

template <class T>
const TVelkarnClass& ClassOf();

// The instance of a class-bound type is always the address of the object's TVelkarnPersistent part.
template <class T>
T* ObjectOf(const void* instance) {
    return static_cast<T*>(static_cast<TVelkarnPersistent*>(const_cast<void*>(instance)));
}

template <class T>
struct Marshal;

// What a type leaves unsaid.
struct MarshalDefaults {
    static constexpr TVelkarnClassReference Class = nullptr;
};

// An integer that is too wide keeps its low bits.
template <class T>
requires std::integral<T> || std::is_enum_v<T>
struct Marshal<T> : MarshalDefaults {
    // Of the same width, but with every bit pattern a valid value, which is not so for a bool.
    using Bits = std::make_unsigned_t<std::conditional_t<std::same_as<T, bool>, char, T>>;

    static constexpr auto VarType = TVelkarnVarType(htI8 + std::countr_zero(sizeof(T)) + 8 * std::is_signed_v<T>);
    static constexpr TVelkarnPropertyKind PropertyKind = std::same_as<T, bool> ? pkBoolean
                                                         : std::is_enum_v<T>   ? pkEnumeration
                                                         : VarType == htI64S   ? pkInt64
                                                         : VarType == htI64    ? pkUnsignedInt64
                                                                               : pkInteger;

    static T FromSlot(const TVelkarnNativeArgument& slot) { return T(Bits(slot.Integer)); }
    static T FromValue(const TVelkarnValue& value) { return T(Bits(value.IntValue())); }
    static TVelkarnValue ToValue(T number, const TVelkarnHostObjectType*) { return MakeIntValue(int64_t(number)); }
};

template <std::floating_point T>
struct Marshal<T> : MarshalDefaults {
    static constexpr TVelkarnVarType VarType = std::same_as<T, float> ? htF32 : std::same_as<T, double> ? htF64 : htF80;
    static constexpr TVelkarnPropertyKind PropertyKind = pkFloat;

    static T FromSlot(const TVelkarnNativeArgument& slot) {
        if constexpr (VarType == htF32)
            return slot.Single;
        else if constexpr (VarType == htF64)
            return slot.Double;
        else
            return slot.Extended;
    }
    static T FromValue(const TVelkarnValue& value) { return T(value.FloatValue()); }
    static TVelkarnValue ToValue(T number, const TVelkarnHostObjectType*) { return MakeFloatValue(double(number)); }
};

template <>
struct Marshal<std::string> : MarshalDefaults {
    static constexpr TVelkarnVarType VarType = htString;
    static constexpr TVelkarnPropertyKind PropertyKind = pkCountedString;

    static const std::string& FromSlot(const TVelkarnNativeArgument& slot) { return *slot.Text; }
    static const std::string& FromValue(const TVelkarnValue& value) { return value.StringValue(); }
    static TVelkarnValue ToValue(std::string text, const TVelkarnHostObjectType*) {
        return MakeStringValue(std::move(text));
    }
};

// Null stands for a value without an object. The pointer itself holds nothing.
template <class T>
struct Marshal<T*> {
    static constexpr TVelkarnVarType VarType = htExt;
    static constexpr TVelkarnPropertyKind PropertyKind = pkClass;
    static constexpr TVelkarnClassReference Class = &ClassOf<T>;

    static T* FromSlot(const TVelkarnNativeArgument& slot) { return ObjectOf<T>(slot.Instance); }
    static T* FromValue(const TVelkarnValue& value) { return ObjectOf<T>(value.Instance()); }
    static TVelkarnValue ToValue(T* object, const TVelkarnHostObjectType* type) {
        return MakeExtValue(*type, object ? object->Reference.GetReference() : nullptr);
    }
};

template <class T>
struct Marshal<TVelkarnHold<T>> : Marshal<T*> {
    static TVelkarnHold<T> FromSlot(const TVelkarnNativeArgument& slot) {
        return TVelkarnHold<T>(Marshal<T*>::FromSlot(slot));
    }
    static TVelkarnHold<T> FromValue(const TVelkarnValue& value) {
        return TVelkarnHold<T>(Marshal<T*>::FromValue(value));
    }
    static TVelkarnValue ToValue(TVelkarnHold<T> hold, const TVelkarnHostObjectType* type) {
        return MakeExtValue(*type, static_cast<TVelkarnPersistent*>(hold.Detach()));
    }
};

// An object of any host type, which the routine's ExtendedType must name. A result carries its claim already.
template <>
struct Marshal<TVelkarnInstance> : MarshalDefaults {
    static constexpr TVelkarnVarType VarType = htExt;

    static TVelkarnInstance FromSlot(const TVelkarnNativeArgument& slot) { return slot.Instance; }
    static TVelkarnValue ToValue(TVelkarnInstance instance, const TVelkarnHostObjectType* type) {
        return MakeExtValue(*type, instance);
    }
};

// The plain signature of anything that std::invoke can call. A member takes its object first.
template <class F>
struct SignatureOf : SignatureOf<decltype(std::function{std::declval<F>()})> {};
template <class R, class... A>
struct SignatureOf<std::function<R(A...)>> : std::type_identity<R(A...)> {};
template <class M, class C>
struct SignatureOf<M C::*> : std::type_identity<M(C&)> {};
template <class R, class C, class... A, bool nothrow>
struct SignatureOf<R (C::*)(A...) noexcept(nothrow)> : std::type_identity<R(C&, A...)> {};
template <class R, class C, class... A, bool nothrow>
struct SignatureOf<R (C::*)(A...) const noexcept(nothrow)> : std::type_identity<R(C&, A...)> {};

// To be passed to a function that takes the signature apart.
template <class F>
inline constexpr typename SignatureOf<F>::type* SignatureTag = nullptr;

} // namespace velkarn
