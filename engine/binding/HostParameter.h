// The one-byte codes that describe the parameters and the result of a host routine.
#pragma once

#include "engine/values/TypeSpec.h"

#include <vector>

namespace velkarn {

struct TVelkarnClass;

// Six bits of type and two flags. In a number's code the low three bits give its size and the fourth its sign.
enum TVelkarnVarType : uint8_t {
    htNone = 0x00,
    htI8 = 0x11,
    htI16,
    htI32,
    htI64,
    htI8S = 0x19,
    htI16S,
    htI32S,
    htI64S,
    htF32 = 0x2B,
    htF64,
    htF80,
    htString = 0x30,
    htExt = 0x38,
    htUntyped = 0x3F, // only in a list
    htByRef = 0x40,
    htVarArgs = 0x80, // a list of any length, as the last parameter
};

constexpr TVelkarnVarType operator|(TVelkarnVarType a, TVelkarnVarType b) {
    return TVelkarnVarType(+a | +b);
}

constexpr TVelkarnVarType WithoutFlags(TVelkarnVarType code) {
    return TVelkarnVarType(code & 0x3F);
}

// A function, so that classes can mention each other and themselves.
using TVelkarnClassReference = const TVelkarnClass& (*)();

struct TVelkarnHostParameterType {
    TVelkarnVarType VarType = htNone;
    TVelkarnClassReference Class = nullptr;               // of htExt, where the routine's signature names one
    const TVelkarnHostObjectType* ExtendedType = nullptr; // of htExt; found from Class unless it is set by hand
    bool HostControl = false;                             // the object passed goes under host control

    TVelkarnVarType BaseType() const { return WithoutFlags(VarType); }
    bool IsList() const { return VarType & htVarArgs; }
};

using TVelkarnHostFunctionParameterSpec = std::vector<TVelkarnHostParameterType>;

// Both ignore the flags, and throw for a code that stands for no script type.
TVelkarnTypeSpec VelkarnVarTypeToTypeSpec(TVelkarnVarType code);
TVelkarnTypeSpec HostParameterTypeToTypeSpec(const TVelkarnHostParameterType& parameter);

} // namespace velkarn
