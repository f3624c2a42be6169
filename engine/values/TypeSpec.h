// The types that the compiler reasons about.
#pragma once

#include <cstdint>
#include <string>

namespace velkarn {

class TVelkarnFunction;
class TVelkarnHostCallableBase;
class TVelkarnHostObjectType;

enum TVelkarnTypeKind : uint16_t { tkBuiltIn, tkExtended, tkFunction, tkHostFunction, tkHostMethod };
enum TVelkarnBuiltInType : uint16_t { btNil, btUnknown, btInt, btFloat, btString };

// Nil unless made otherwise.
struct TVelkarnTypeSpec {
    TVelkarnTypeKind Kind = tkBuiltIn;
    TVelkarnBuiltInType BuiltInType = btNil; // of tkBuiltIn
    const void* Reference = nullptr;         // of the other kinds

    bool Is(TVelkarnBuiltInType type) const { return Kind == tkBuiltIn && BuiltInType == type; }
    bool IsRoutine() const { return Kind >= tkFunction; }

    // The reference, for the kinds that have one of that sort.
    const TVelkarnHostObjectType& HostType() const { return *static_cast<const TVelkarnHostObjectType*>(Reference); }
    const TVelkarnFunction& Function() const { return *static_cast<const TVelkarnFunction*>(Reference); }
    const TVelkarnHostCallableBase& Callable() const {
        return *static_cast<const TVelkarnHostCallableBase*>(Reference);
    }

    bool operator==(const TVelkarnTypeSpec&) const = default;
};

constexpr TVelkarnTypeSpec BuiltInTypeSpec(TVelkarnBuiltInType type) {
    return {tkBuiltIn, type, nullptr};
}
constexpr TVelkarnTypeSpec ExtTypeSpec(const TVelkarnHostObjectType& type) {
    return {tkExtended, btNil, &type};
}
constexpr TVelkarnTypeSpec FunctionTypeSpec(const TVelkarnFunction& function) {
    return {tkFunction, btNil, &function};
}

// Whether a register of this type holds on to something until it is cleared.
inline bool TypeSpecNeedsClear(const TVelkarnTypeSpec& type) {
    return type.Is(btString) || type.Kind == tkExtended || type.Kind == tkHostMethod;
}

// These two ask host types, and are defined with them.
bool TypeSpecsCompatible(const TVelkarnTypeSpec& actual, const TVelkarnTypeSpec& expected);
std::string TypeSpecToString(const TVelkarnTypeSpec& type);

} // namespace velkarn
