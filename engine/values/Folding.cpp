#include "engine/values/Folding.h"

#include "engine/values/Arithmetic.h"

#include <compare>
#include <optional>

namespace velkarn {
namespace {

bool IsNumber(const TVelkarnValue& value) {
    return value.Is(btInt) || value.Is(btFloat);
}

double AsFloat(const TVelkarnValue& number) {
    return number.Is(btInt) ? static_cast<double>(number.IntValue()) : number.FloatValue();
}

std::optional<int64_t> FoldInts(int64_t a, int64_t b, TVelkarnOperation operation) {
    if (b == 0 && (operation == toIntDiv || operation == toMod))
        return std::nullopt;
    switch (operation) {
    case toAdd: return WrappingAdd(a, b);
    case toSubtract: return WrappingSubtract(a, b);
    case toMultiply: return WrappingMultiply(a, b);
    case toIntDiv: return Quotient(a, b);
    case toMod: return Remainder(a, b);
    case toAnd: return a & b;
    case toOr: return a | b;
    case toXor: return a ^ b;
    case toShr: return ShiftRight(a, b);
    case toShl: return ShiftLeft(a, b);
    case toNegate: return WrappingNegate(a);
    case toNot: return ~a;
    case toBoolNot: return a == 0;
    default: return std::nullopt;
    }
}

std::optional<double> FoldFloats(double a, double b, TVelkarnOperation operation) {
    switch (operation) {
    case toAdd: return a + b;
    case toSubtract: return a - b;
    case toMultiply: return a * b;
    case toDivide: return a / b;
    case toNegate: return -a;
    default: return std::nullopt;
    }
}

std::optional<std::partial_ordering> Order(const TVelkarnValue& a, const TVelkarnValue& b) {
    if (a.Is(btInt) && b.Is(btInt))
        return a.IntValue() <=> b.IntValue();
    if (IsNumber(a) && IsNumber(b))
        return AsFloat(a) <=> AsFloat(b);
    if (a.Is(btString) && b.Is(btString))
        return a.StringValue() <=> b.StringValue();
    return std::nullopt;
}

} // namespace

bool FoldConstantOperation(TVelkarnValue& a, const TVelkarnValue& b, TVelkarnOperation operation) {
    const TVelkarnValue& second = IsUnary(operation) ? a : b;
    if (a.Is(btInt) && second.Is(btInt) && operation != toDivide) {
        const std::optional<int64_t> result = FoldInts(a.IntValue(), second.IntValue(), operation);
        if (result)
            a.SetInt(*result);
        return result.has_value();
    }
    if (IsNumber(a) && IsNumber(second)) {
        const std::optional<double> result = FoldFloats(AsFloat(a), AsFloat(second), operation);
        if (result)
            a.SetFloat(*result);
        return result.has_value();
    }
    if (!a.Is(btString) || !b.Is(btString) || operation != toAdd ||
        a.StringValue().size() + b.StringValue().size() > MaxFoldedStringLength)
        return false;
    a.SetConcatenation(a, b);
    return true;
}

bool FoldConstantComparison(TVelkarnValue& a, const TVelkarnValue& b, TVelkarnSymbol comparison) {
    const std::optional<std::partial_ordering> order = Order(a, b);
    if (!order)
        return false;
    switch (comparison) {
    case tsLesser: a.SetInt(*order < 0); return true;
    case tsGreater: a.SetInt(*order > 0); return true;
    case tsEqual: a.SetInt(*order == 0); return true;
    case tsGreaterEqual: a.SetInt(*order >= 0); return true;
    case tsLesserEqual: a.SetInt(*order <= 0); return true;
    case tsNotEqual: a.SetInt(*order != 0); return true;
    default: return false;
    }
}

} // namespace velkarn
