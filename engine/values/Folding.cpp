/*
 * Evaluates operations on constants and leaves the result in the first operand. A false return
 * means that nothing was folded and the operand is unchanged. Ints are tried first, then numbers
 * as floats, then the joining of strings, and the arithmetic comes from the shared helpers so that
 * wrapping and shifts match those at run time.
 */
#include "engine/values/Folding.h"

#include "engine/values/Arithmetic.h"
#include "engine/values/Comparison.h"

#include <optional>

namespace velkarn {
namespace {

bool IsNumber(const TVelkarnValue& value) {
    return value.Is(btInt) || value.Is(btFloat);
}

// The value must be an int or a float, which the caller checks with IsNumber.
double AsFloat(const TVelkarnValue& number) {
    return number.Is(btInt) ? ToFloat(number.IntValue()) : number.FloatValue();
}

std::optional<int64_t> FoldInts(int64_t a, int64_t b, TVelkarnOperation operation) {
    // Quotient and Remainder throw on a zero divisor. Refusing here leaves the operation unfolded
    // instead of throwing while folding.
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

// The flags that the machine's comparison of the two sets.
std::optional<CompareFlags> FlagsOf(const TVelkarnValue& a, const TVelkarnValue& b) {
    // The order of the operands matters when one is a NaN: an int against a NaN is greater, a NaN
    // against an int is less. So the two mixed cases cannot be merged by swapping. A string with a
    // number gives no flags.
    if (a.Is(btInt) && b.Is(btInt))
        return Compare(a.IntValue(), b.IntValue());
    if (a.Is(btInt) && b.Is(btFloat))
        return CompareIntWithFloat(a.IntValue(), b.FloatValue());
    if (a.Is(btFloat) && b.Is(btInt))
        return CompareFloatWithInt(a.FloatValue(), b.IntValue());
    if (a.Is(btFloat) && b.Is(btFloat))
        return Compare(a.FloatValue(), b.FloatValue());
    if (a.Is(btString) && b.Is(btString))
        return CompareTexts(a.StringValue(), b.StringValue());
    return std::nullopt;
}

} // namespace

bool FoldConstantOperation(TVelkarnValue& a, const TVelkarnValue& b, TVelkarnOperation operation) {
    // A unary operation ignores b and uses a twice, so the type of b cannot affect which branch is
    // taken for a number.
    const TVelkarnValue& second = IsUnary(operation) ? a : b;
    // "/" on two ints goes on to the floats below, so 7 / 2 gives 3.5, while toIntDiv stays here
    // and gives 3.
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
    const std::optional<TVelkarnCondition> condition = ConditionCodeOf(comparison);
    const std::optional<CompareFlags> flags = FlagsOf(a, b);
    if (!condition || !flags)
        return false;
    // The flags were taken before this overwrites a. For 3 < 5 they are LessFlag, which cdLess
    // accepts, so a becomes the int 1; a condition that fails gives 0.
    a.SetInt(ConditionOf(*condition).Holds(*flags));
    return true;
}

} // namespace velkarn
