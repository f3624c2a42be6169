/*
 * Checks the engine's values and constants directly, without loading a module or running a
 * program. Values are built with the three short makers and compared through the text that
 * Describe gives, so a wrong type shows as well as a wrong number: 2 and 2f differ. The folding
 * tests run tables of operands through the two fold functions, which report by their result
 * whether they folded and write the outcome over their first argument. The other tests pin string
 * copies, default values, type texts and the numbers that symbols map to.
 */
#include "engine/binding/HostParameter.h"
#include "engine/values/Folding.h"
#include "tests/engine/Describe.h"

#include <cmath>

namespace velkarn {
namespace {

constexpr auto Int = MakeIntValue;
constexpr auto Float = MakeFloatValue;
constexpr auto String = MakeStringValue;

// The text grows from 'ab' to 'abc' and then to 'abcabc'. In both steps the target is also an
// operand, in the second even both of them, so its old characters must be read before they are
// replaced.
TEST(Value, CopiesOfAStringDoNotSeeItGrow) {
    TVelkarnValue text = String("ab");
    const TVelkarnValue copy = text;
    text.SetConcatenation(text, String("c"));
    text.SetConcatenation(text, text);
    EXPECT_EQ(Describe(text), "'abcabc'");
    EXPECT_EQ(Describe(copy), "'ab'");
}

TEST(Value, StartsAsTheDefaultOfItsType) {
    const std::pair<TVelkarnBuiltInType, const char*> cases[] = {
        {btNil, "nil"}, {btUnknown, "Unknown"}, {btInt, "0"}, {btFloat, "0f"}, {btString, "''"}};
    for (const auto& [type, text] : cases)
        EXPECT_EQ(Describe(InitBuiltInValue(type)), text);
}

TEST(TypeSpec, HasATextForEveryKind) {
    EXPECT_EQ(TypeSpecToString(BuiltInTypeSpec(btFloat)), "float");
    EXPECT_EQ(TypeSpecToString(BuiltInTypeSpec(TVelkarnBuiltInType(7))), "errornous builtin type");
    EXPECT_EQ(TypeSpecToString({tkFunction}), "function");
    EXPECT_EQ(TypeSpecToString({tkHostFunction}), "errornous type");
}

TEST(TypeSpec, FollowsFromAHostCodeWhateverItsFlags) {
    const auto typeOf = [](int code) { return TypeSpecToString(VelkarnVarTypeToTypeSpec(TVelkarnVarType(code))); };
    // 0x93 carries the extra bit 0x80 and 0x6C the extra bit 0x40, and neither changes the type.
    // The errors below print the code in decimal, 21 for 0x15.
    for (const int code : {0x11, 0x14, 0x19, 0x1C, 0x93})
        EXPECT_EQ(typeOf(code), "int");
    for (const int code : {0x2B, 0x2D, 0x6C})
        EXPECT_EQ(typeOf(code), "float");
    EXPECT_EQ(typeOf(0x30), "string");
    EXPECT_ERROR(typeOf(0x38),
                 "EVelkarnException: Cannot convert htExt types to internal type using VelkarnVarTypeToTypeSpec.");
    for (const int code : {0x00, 0x15, 0x18, 0xBF})
        EXPECT_ERROR(typeOf(code), "EVelkarnException: Invalid value for VarType (" + std::to_string(code) +
                                       ") in VelkarnVarTypeToTypeSpec.");
}

TEST(Symbols, MapToOperationsAndOperators) {
    // From "<", which is symbol 16, to MOD.
    const int operations[] = {15, 15, 1, 2, 3, 4, 0, 15, 15, 15, 15, 1, 2, 3, 4, 15, 16, 11, 10, 19, 8, 9, 5, 7, 6};
    const int operators[] = {13, 12, 0, 1, 2, 3, 6, 11, 14, 15, 16, 0, 1, 2, 3, 15, 16, 17, 18, 19, 7, 8, 4, 6, 5};
    // Both tables are read by position, so a symbol inserted into the enumeration shifts every
    // entry after it. Index 2 is symbol 18 and index 11 is symbol 27; both give operation 1 and
    // operator 0.
    for (size_t index = 0; index < std::size(operations); ++index) {
        EXPECT_EQ(SymbolToOperation(TVelkarnSymbol(16 + index)), operations[index]) << index;
        EXPECT_EQ(SymbolToOperator(TVelkarnSymbol(16 + index)), operators[index]) << index;
    }
}

TEST(Folding, ComputesOperationsOnConstants) {
    // Integers wrap: INT64_MAX + 1 gives INT64_MIN. A shift by 64 gives 0, but one by 0x100000002
    // counts as its low 32 bits, 2, and makes 4 of 1. A right shift fills with zeros, so -1
    // shifted by 60 leaves 15.
    const struct {
        TVelkarnValue A;
        TVelkarnOperation Operation;
        TVelkarnValue B;
        const char* Result;
    } cases[] = {
        {Int(INT64_MAX), toAdd, Int(1), "-9223372036854775808"},
        {Int(1), toSubtract, Float(2.5), "-1.5f"},
        {Float(1.5), toMultiply, Int(3), "4.5f"},
        {Int(7), toDivide, Int(2), "3.5f"},
        {Int(-1), toDivide, Int(0), "-inff"},
        {Int(0), toDivide, Float(0), "nanf"},
        {Int(-7), toIntDiv, Int(2), "-3"},
        {Int(-7), toMod, Int(2), "-1"},
        {Int(INT64_MIN), toIntDiv, Int(-1), "-9223372036854775808"},
        {Int(INT64_MIN), toMod, Int(-1), "0"},
        {Int(12), toAnd, Int(10), "8"},
        {Int(12), toOr, Int(10), "14"},
        {Int(12), toXor, Int(10), "6"},
        {Int(1), toShl, Int(64), "0"},
        {Int(1), toShl, Int(0x100000002), "4"},
        {Int(-1), toShr, Int(60), "15"},
        {Int(INT64_MIN), toNegate, {}, "-9223372036854775808"},
        {Float(2), toNegate, String("ignored"), "-2f"},
        {Int(5), toNot, {}, "-6"},
        {Int(5), toBoolNot, {}, "0"},
        {Int(0), toBoolNot, {}, "1"},
        {String("ab"), toAdd, String("cd"), "'abcd'"},
        // These are left to run time.
        {Int(1), toIntDiv, Int(0), nullptr},
        {Int(1), toMod, Int(0), nullptr},
        {Float(7), toIntDiv, Int(2), nullptr},
        {Float(1), toNot, {}, nullptr},
        {String("ab"), toSubtract, String("cd"), nullptr},
        {String("ab"), toAdd, Int(1), nullptr},
        {Int(1), toCompare, Int(1), nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(Describe(test.A) + " " + OperationText(test.Operation) + " " + Describe(test.B));
        TVelkarnValue value = test.A;
        EXPECT_EQ(FoldConstantOperation(value, test.B, test.Operation), test.Result != nullptr);
        // A refused fold, with a null Result, must leave the operand as it was.
        EXPECT_EQ(Describe(value), test.Result ? test.Result : Describe(test.A));
    }
}

TEST(Folding, ComparesConstants) {
    // Each digit answers one operator in the order of the loop below, with a dash for a refusal.
    // "100011" therefore means less, less or equal, and not equal. Bytes compare unsigned, so 0xE9
    // comes after "z". As a double, 2^53 + 1 would round to 2^53 and seem equal.
    const std::tuple<TVelkarnValue, TVelkarnValue, const char*> cases[] = {
        {Int(INT64_MAX - 1), Int(INT64_MAX), "100011"},
        {Int(2), Float(2), "001110"},
        {Float(2.5), Int(2), "010101"},
        {String("ab"), String("abc"), "100011"},
        {String("\xE9"), String("z"), "010101"},
        {String("2"), Int(2), "------"},
        // As on the machine: a NaN makes floats "less", and an int "greater". An int keeps its exact value.
        {Float(NAN), Float(NAN), "100011"},
        {Float(1), Float(NAN), "100011"},
        {Float(NAN), Int(1), "100011"},
        {Int(1), Float(NAN), "010101"},
        {Int((1LL << 53) + 1), Float(1LL << 53), "010101"},
        {Float(0x1p63), Int(INT64_MAX), "010101"},
    };
    for (const auto& [a, b, expected] : cases) {
        std::string results;
        for (const TVelkarnSymbol symbol : {tsLesser, tsGreater, tsEqual, tsGreaterEqual, tsLesserEqual, tsNotEqual}) {
            TVelkarnValue value = a;
            results += FoldConstantComparison(value, b, symbol) ? Describe(value) : "-";
        }
        EXPECT_EQ(results, expected) << Describe(a);
    }
}

} // namespace
} // namespace velkarn
