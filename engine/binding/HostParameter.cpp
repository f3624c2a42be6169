#include "engine/binding/HostParameter.h"

#include "engine/values/Errors.h"

namespace velkarn {

TVelkarnTypeSpec VelkarnVarTypeToTypeSpec(TVelkarnVarType code) {
    const TVelkarnVarType type = WithoutFlags(code);
    if ((type >= htI8 && type <= htI64) || (type >= htI8S && type <= htI64S))
        return BuiltInTypeSpec(btInt);
    if (type >= htF32 && type <= htF80)
        return BuiltInTypeSpec(btFloat);
    if (type == htString)
        return BuiltInTypeSpec(btString);
    if (type == htExt)
        throw EVelkarnException("Cannot convert htExt types to internal type using VelkarnVarTypeToTypeSpec.");
    throw EVelkarnException("Invalid value for VarType (" + std::to_string(code) + ") in VelkarnVarTypeToTypeSpec.");
}

TVelkarnTypeSpec HostParameterTypeToTypeSpec(const TVelkarnHostParameterType& parameter) {
    if (parameter.BaseType() == htExt && parameter.ExtendedType)
        return ExtTypeSpec(*parameter.ExtendedType);
    return VelkarnVarTypeToTypeSpec(parameter.VarType);
}

} // namespace velkarn
