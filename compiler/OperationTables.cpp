#include "compiler/OperationTables.h"

#include "engine/binding/HostObjectType.h"

namespace velkarn {
namespace {

template <class... Operations>
constexpr uint32_t SetOf(Operations... operations) {
    return ((1u << operations) | ...);
}

constexpr uint32_t Arithmetic = SetOf(toAdd, toSubtract, toMultiply, toDivide);

struct Rule {
    TVelkarnBuiltInType Left;
    TVelkarnBuiltInType Right;
    uint32_t Operations;
    TVelkarnBuiltInType Result;
};

constexpr Rule Rules[] = {
    {btInt, btInt, SetOf(toAssign, toAdd, toSubtract, toMultiply, toIntDiv, toMod, toAnd, toOr, toXor), btInt},
    {btInt, btInt, SetOf(toNegate, toNot, toBoolNot, toCompare, toIncDec), btInt},
    {btInt, btInt, SetOf(toDivide), btFloat},
    {btInt, btFloat, Arithmetic, btFloat},
    {btInt, btFloat, SetOf(toCompare), btInt},
    {btFloat, btInt, Arithmetic | SetOf(toAssign), btFloat},
    {btFloat, btInt, SetOf(toCompare), btInt},
    {btFloat, btFloat, Arithmetic | SetOf(toAssign, toNegate, toIncDec), btFloat},
    {btFloat, btFloat, SetOf(toCompare), btInt},
    {btString, btString, SetOf(toAssign, toAdd), btString},
    {btString, btString, SetOf(toCompare), btInt},
};

} // namespace

bool IsOperationAvailable(const TVelkarnTypeSpec& left, const TVelkarnTypeSpec& right, TVelkarnOperation operation,
                          TVelkarnTypeSpec& resultType) {
    if (left.Kind == tkExtended)
        return left.HostType().IsTypeCompatible(left, right, operation, resultType);
    if (left.Kind == tkBuiltIn && right.Kind == tkExtended)
        return right.HostType().IsTypeCompatible(right, left, operation, resultType);
    for (const Rule& rule : Rules) {
        if (left.Is(rule.Left) && right.Is(rule.Right) && rule.Operations & SetOf(operation)) {
            resultType = BuiltInTypeSpec(rule.Result);
            return true;
        }
    }
    return false;
}

bool IsUnaryOperationAvailable(const TVelkarnTypeSpec& operand, TVelkarnOperation operation,
                               TVelkarnTypeSpec& resultType) {
    if (operand.Kind == tkExtended)
        return operand.HostType().IsTypeOperationAvailable(operand, operation, resultType);
    return IsOperationAvailable(operand, operand, operation, resultType);
}

} // namespace velkarn
