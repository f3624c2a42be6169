/*
 * Runs short programs, given as instructions or as source text, and compares what is left on the
 * stack, or the error, with an expected string. Every test is a parameterised one that runs with
 * and without folding, so both ways of executing must agree on values, faults and cleanup. Most
 * programs push their registers at the end, because the result string shows only the stack. Later
 * tests keep the engine after the run and call public functions on it, to see that globals, frames
 * and error states are still in order. Several programs are arranged so that a shortcut taken by
 * folding would show as a different value.
 */
#include "engine/code/Selection.h"
#include "engine/values/Folding.h"
#include "engine/values/ScopeExit.h"
#include "platform/StopRequest.h"
#include "tests/engine/Assembled.h"

#include <cmath>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>

namespace velkarn {
namespace {

using Machine = Assembled;
WITH_AND_WITHOUT_FOLDING(Machine);

TEST_P(Machine, Computes) {
    // All integer operations share the operand layout of ADDI, so the code is swapped into one
    // built instruction. The result goes into the second operand's register, so both operands have
    // to be read before it is written.
    const auto ints = [&](TVelkarnInstructionCode code, int64_t a, int64_t b) {
        return Run({Instr_INT(a, A), Instr_INT(b, B), WithCode(code, Instr_ADDI(A, B, B)), Instr_MOVER_ST(B)});
    };
    // Results wrap at 64 bits: INT64_MAX times 2 gives -2. Division rounds toward zero and the
    // remainder takes the sign of the dividend, so -7 by 2 gives -3 and -1. INT64_MIN by -1, which
    // overflows in C++ and traps on x86, has to give INT64_MIN and 0. A shift by 64 gives 0,
    // unlike the x86 instruction, which masks the count. Shifting right brings in zeros, so -1 by
    // 60 gives 15.
    const std::tuple<TVelkarnInstructionCode, int64_t, int64_t, int64_t> cases[] = {
        {tiADDI, INT64_MAX, 1, INT64_MIN},
        {tiSUBI, INT64_MIN, 1, INT64_MAX},
        {tiMULI, INT64_MAX, 2, -2},
        {tiDIVI, -7, 2, -3},
        {tiDIVI, 1LL << 40, 3, 366503875925},
        {tiDIVI, INT64_MIN, -1, INT64_MIN},
        {tiMOD, -7, 2, -1},
        {tiMOD, 7, -2, 1},
        {tiMOD, INT64_MIN, -1, 0},
        {tiAND, 12, 10, 8},
        {tiOR, 12, 10, 14},
        {tiXOR, 12, 10, 6},
        {tiSHL, 1, 63, INT64_MIN},
        {tiSHL, 1, 64, 0},
        {tiSHR, -1, 60, 15},
    };
    for (const auto& [code, a, b, result] : cases)
        EXPECT_EQ(ints(code, a, b), std::to_string(result)) << InfoOf(code).Name;
    // Only integers fault on a zero divisor; the float division below gives infinity or NaN.
    for (const TVelkarnInstructionCode code : {tiDIVI, tiMOD})
        EXPECT_EQ(ints(code, 1, 0), "EDivByZero ('Division by zero')");

    const std::tuple<TVelkarnInstructionCode, double, double, const char*> floats[] = {
        {tiADDF, 1.5, 2, "3.5f"},  {tiSUBF, 1.5, 2, "-0.5f"}, {tiMULF, 1.5, 2, "3f"},
        {tiDIVF, 1.5, 2, "0.75f"}, {tiDIVF, -1, 0, "-inff"},  {tiDIVF, 0, 0, "nanf"}};
    // Here the target is the first operand, the other overlap than for the integers above.
    for (const auto& [code, a, b, result] : floats)
        EXPECT_EQ(Run({Instr_FLT(a, A), Instr_FLT(b, B), WithCode(code, Instr_ADDF(A, B, A)), Instr_MOVER_ST(A)}),
                  result);
}

TEST_P(Machine, ConcatenatesIntoEitherOperand) {
    // A is "ab" after the first concatenation, then B is "ab" plus "b", and A added to itself is
    // "abab". The push of literal 0 at the end gives 'a' again, which shows that growing the
    // string in the register left the literal as it was.
    EXPECT_EQ(Run({Instr_STRL(Literal("a"), A), Instr_STRL(Literal("b"), B), Instr_ADDS(A, B, A), Instr_COPYR_ST(A),
                   Instr_ADDS(A, B, B), Instr_COPYR_ST(B), Instr_ADDS(A, A, A), Instr_STR(C), Instr_ADDS(C, A, C),
                   Instr_MOVER_ST(C), Instr_STRL_S(0)}),
              "'ab' 'abb' 'abab' 'a'");
}

TEST_P(Machine, ChangesValuesInPlace) {
    // The two globals pushed first, 10 and 0.5, reached by way of the running module.
    const TVelkarnStackOperand first{scModule, 0}, second{scModule, 1};
    // Unchanged, the stack would read "10 0.5f 5 1.5f", so each row differs from that in one
    // place. NOT works on bits, ~5 being -6, while BNOT turns any nonzero value into 0. The FS
    // forms reach the same globals by module number and index.
    const std::pair<TVelkarnInstruction, const char*> cases[] = {
        {Instr_NEGI(A), "10 0.5f -5 1.5f"},         {Instr_NEGF(B), "10 0.5f 5 -1.5f"},
        {Instr_NOT(A), "10 0.5f -6 1.5f"},          {Instr_BNOT(A), "10 0.5f 0 1.5f"},
        {Instr_CASTIF(A, A), "10 0.5f 5f 1.5f"},    {Instr_INCI(A), "10 0.5f 6 1.5f"},
        {Instr_DECI(A), "10 0.5f 4 1.5f"},          {Instr_INCF(B), "10 0.5f 5 2.5f"},
        {Instr_DECF(B), "10 0.5f 5 0.5f"},          {Instr_INCI_S(first), "11 0.5f 5 1.5f"},
        {Instr_DECI_S(first), "9 0.5f 5 1.5f"},     {Instr_INCF_S(second), "10 1.5f 5 1.5f"},
        {Instr_DECF_S(second), "10 -0.5f 5 1.5f"},  {Instr_INCI_FS({0, 0}), "11 0.5f 5 1.5f"},
        {Instr_DECI_FS({0, 0}), "9 0.5f 5 1.5f"},   {Instr_INCF_FS({0, 1}), "10 1.5f 5 1.5f"},
        {Instr_DECF_FS({0, 1}), "10 -0.5f 5 1.5f"},
    };
    for (const auto& [change, stack] : cases)
        EXPECT_EQ(Run({Instr_INT_S(10), Instr_FLT_S(0.5), Instr_INT(5, A), Instr_FLT(1.5, B), change, Instr_MOVER_ST(A),
                       Instr_MOVER_ST(B)}),
                  stack)
            << InfoOf(change.Code()).Name;
}

TEST_P(Machine, ComparesForTestsAndForJumps) {
    // This order is the order of the digits in the strings below.
    const std::pair<TVelkarnCondition, TVelkarnInstructionCode> conditions[] = {
        {cdEqual, tiJE},    {cdNotEqual, tiJNE},  {cdLess, tiJLT},
        {cdGreater, tiJGT}, {cdLessEqual, tiJLE}, {cdGreaterEqual, tiJGE}};
    // One digit per condition: after "less", the conditions not equal, less and less or equal
    // hold, hence 011010.
    const std::string less = "011010", equal = "100011", greater = "010101";
    const auto text = [&](const char* literal, TVelkarnRegister target) {
        return Instr_STRL(Literal(literal), target);
    };
    // 2^53 + 1 has no exact double. Converting the int before comparing would round it to 2^53 and
    // make the two equal, so the mixed comparisons have to be exact.
    const int64_t big = 1LL << 53; // The next int is no float.
    // A NaN has a fixed place instead of being unordered: between two floats the result is "less"
    // whichever side it is on, and against an int the NaN counts as the smaller. Strings compare
    // by unsigned bytes, so \xE9 comes after "zz".
    const struct {
        TVelkarnInstruction LoadA, LoadB, Compare;
        std::string Holds;
    } cases[] = {
        {Instr_INT(-3, A), Instr_INT(5, B), Instr_CMPI(A, B), less},
        {Instr_INT(5, A), Instr_INT(5, B), Instr_CMPI(A, B), equal},
        {Instr_INT(INT64_MAX, A), Instr_INT(INT64_MIN, B), Instr_CMPI(A, B), greater},
        {Instr_FLT(0.0, A), Instr_FLT(-0.0, B), Instr_CMPF(A, B), equal},
        {Instr_FLT(2, A), Instr_FLT(1, B), Instr_CMPF(A, B), greater},
        {Instr_FLT(NAN, A), Instr_FLT(1, B), Instr_CMPF(A, B), less},
        {Instr_FLT(1, A), Instr_FLT(NAN, B), Instr_CMPF(A, B), less},
        {Instr_INT(1, A), Instr_FLT(1.5, B), Instr_CMPIF(A, B), less},
        {Instr_INT(1, A), Instr_FLT(NAN, B), Instr_CMPIF(A, B), greater},
        {Instr_INT(big + 1, A), Instr_FLT(big, B), Instr_CMPIF(A, B), greater},
        {Instr_FLT(big, A), Instr_INT(big + 1, B), Instr_CMPFI(A, B), less},
        {Instr_FLT(NAN, A), Instr_INT(1, B), Instr_CMPFI(A, B), less},
        {Instr_FLT(2, A), Instr_INT(2, B), Instr_CMPFI(A, B), equal},
        {text("ab", A), text("abc", B), Instr_CMPS(A, B), less},
        {text("\xE9", A), text("zz", B), Instr_CMPS(A, B), greater},
        {text("", A), Instr_STR(B), Instr_CMPS(A, B), equal},
        {Instr_STR(A), Instr_STR(B), Instr_CLR(A), "101111"}, // no comparison yet
    };
    for (const auto& [loadA, loadB, compare, holds] : cases) {
        std::string tested, jumped;
        for (const auto& [condition, jump] : conditions) {
            // The condition as a value: INTB turns the outcome of the comparison into 0 or 1.
            tested += Run({loadA, loadB, compare, Instr_INTB(C, condition), Instr_MOVER_ST(C)});
            // The condition as a jump: if taken, it lands on instruction 6, which pushes 1. If
            // not, instruction 4 pushes 0 and the jump to 7, one past the end, finishes the run.
            jumped += Run(
                {loadA, loadB, compare, WithCode(jump, Instr_JMP(6)), Instr_INT_S(0), Instr_JMP(7), Instr_INT_S(1)});
        }
        EXPECT_EQ(tested, holds) << InfoOf(compare.Code()).Name;
        EXPECT_EQ(jumped, holds) << InfoOf(compare.Code()).Name;
    }
    // A condition number that is not one of the six never holds.
    EXPECT_EQ(Run({Instr_INTB(A, 0x3007), Instr_MOVER_ST(A)}), "0");
}

// Folding a comparison of two constants gives what the machine's comparison and test of the flags give, also for "!=",
// which no source text can write.
TEST_P(Machine, ComparesAsFoldingDoes) {
    const int64_t big = 1LL << 53;
    // Chosen for the edges: both zeros, both signs of NaN, both infinities, 2^53 beside 2^53 + 1,
    // and 2^63, which is one more than INT64_MAX and equals it after rounding to double.
    const std::vector<TVelkarnValue> numbers = {
        MakeIntValue(0),         MakeIntValue(-1),      MakeIntValue(big + 1),    MakeIntValue(INT64_MAX),
        MakeIntValue(INT64_MIN), MakeFloatValue(0.0),   MakeFloatValue(-0.0),     MakeFloatValue(1.5),
        MakeFloatValue(NAN),     MakeFloatValue(-NAN),  MakeFloatValue(INFINITY), MakeFloatValue(-INFINITY),
        MakeFloatValue(big),     MakeFloatValue(0x1p63)};
    // The last one is a single zero byte, which differs from the empty string only if the length
    // is taken into account.
    const std::vector<TVelkarnValue> texts = {MakeStringValue(""), MakeStringValue("a"), MakeStringValue("ab"),
                                              MakeStringValue("\xE9"), MakeStringValue(std::string(1, '\0'))};
    const auto load = [&](const TVelkarnValue& value, TVelkarnRegister target) {
        if (value.Is(btInt))
            return Instr_INT(value.IntValue(), target);
        return value.Is(btFloat) ? Instr_FLT(value.FloatValue(), target)
                                 : Instr_STRL(Literal(value.StringValue()), target);
    };
    // Numbers are paired with numbers and strings with strings, as no comparison is selected for a
    // mix of the two. That is why the optional below can be dereferenced unchecked.
    for (const auto* values : {&numbers, &texts}) {
        for (const TVelkarnValue& a : *values) {
            for (const TVelkarnValue& b : *values) {
                const std::optional<TVelkarnInstruction> compare =
                    SelectCompareInstruction(A, B, ValueTypeSpec(a), ValueTypeSpec(b));
                for (const TVelkarnSymbol symbol :
                     {tsLesser, tsGreater, tsEqual, tsGreaterEqual, tsLesserEqual, tsNotEqual}) {
                    // Folding writes its result over the first operand, so it gets a copy and a
                    // stays usable for the next symbol.
                    TVelkarnValue folded = a;
                    ASSERT_TRUE(FoldConstantComparison(folded, b, symbol));
                    EXPECT_EQ(Run({load(a, A), load(b, B), *compare, Instr_INTB(C, *ConditionCodeOf(symbol)),
                                   Instr_MOVER_ST(C)}),
                              Describe(folded))
                        << Describe(a) << " " << SymbolInfos[symbol].Spelling << " " << Describe(b);
                }
            }
        }
    }
}

TEST_P(Machine, CopiesAndMovesBetweenRegistersAndTheStack) {
    // Before: the stack is 'x' 'y', A is 'a' and B is 'b'. Afterwards A and B are pushed, unless A has moved out.
    const struct {
        TVelkarnInstruction Instruction;
        const char* Stack;
        // Set when the instruction empties A. A is then cleared and not pushed, and the expected
        // stack has no entry for it.
        bool TakesA = false;
    } cases[] = {
        {Instr_COPYR_S(A, {scModule, 0}), "'a' 'y' 'a' 'b'"},
        {Instr_COPYR_FS(A, {0, 1}), "'x' 'a' 'a' 'b'"},
        {Instr_MOVER_FS(A, {0, 1}), "'x' 'a' 'a' 'b'"},
        {Instr_COPYR_ST(A), "'x' 'y' 'a' 'a' 'b'"},
        {Instr_COPYS_ST({scTop, -1}), "'x' 'y' 'y' 'a' 'b'"},
        {Instr_MOVES_ST({scTop, -2}), "'x' 'y' 'x' 'a' 'b'"},
        {Instr_COPYS({scTop, 0}, A), "'x' 'y' 'y' 'b'"},
        {Instr_MOVES({scBottom, 0}, A), "'x' 'y' 'x' 'b'"},
        {Instr_MOVES({TVelkarnScope(9), 1}, A), "'x' 'y' 'y' 'b'"},
        {Instr_COPYFS({0, 0}, B), "'x' 'y' 'a' 'x'"},
        {Instr_MOVEFS({0, 1}, B), "'x' 'y' 'a' 'y'"},
        {Instr_COPYR(A, B), "'x' 'y' 'a' 'a'"},
        {Instr_MOVER(B, A), "'x' 'y' 'b' 'b'"},
        {Instr_MOVES_S({scModule, 0}), "'y' 'a' 'b'"},
        {Instr_MOVEST(A), "'x' 'y' 'b'"},
        {Instr_MOVER_S(A, {scTop, -1}), "'a' 'y' 'b'", true},
        {Instr_MOVER_ST(A), "'x' 'y' 'a' 'b'", true},
        {Instr_STR_S(), "'x' 'y' '' 'a' 'b'"},
        {Instr_POP_S(1), "'x' 'a' 'b'"},
        {Instr_POP_S(3), "'a' 'b'"},
        {Instr_POP_S(-1), "'x' 'a' 'b'"},
        {Instr_POP_S(-2), "'x' 'y' 'a' 'b'"},
    };
    // Instructions that push count scTop from the new entry: COPYS_ST at -1 copies 'y', the top
    // before the push, whereas COPYS at 0 reads that same 'y' into a register. MOVES_S and MOVEST
    // take the top entry off the stack, but MOVES from a given entry leaves its string readable
    // there. A pop of more entries than there are empties the stack.
    for (const auto& [instruction, stack, takesA] : cases)
        EXPECT_EQ(Run({Instr_STRL_S(Literal("x")), Instr_STRL_S(Literal("y")), Instr_STRL(Literal("a"), A),
                       Instr_STRL(Literal("b"), B), instruction, takesA ? Instr_CLR(A) : Instr_MOVER_ST(A),
                       Instr_MOVER_ST(B)}),
                  stack)
            << InfoOf(instruction.Code()).Name;
}

TEST_P(Machine, ALoadedValueIsNotChangedByALaterStore) {
    // A takes 1 before entry 0 goes up to 2. It then takes 1 from entry 1, which is popped and
    // overwritten with 7. If folding put off either load until A is pushed, it would push 2 or 7
    // in place of 1.
    EXPECT_EQ(Run({Instr_INT_S(1), Instr_COPYS({scModule, 0}, A), Instr_INCI_S({scBottom, 0}), Instr_MOVER_ST(A),
                   Instr_COPYS({scBottom, 1}, A), Instr_POP_S(1), Instr_INT_S(7), Instr_MOVER_ST(A)}),
              "2 7 1");
}

TEST_P(Machine, RunsALoopWhileTheStackGrows) {
    // Four times the first capacity, so the stack has to grow while the loop is running and still
    // addresses entry 0, its counter.
    constexpr int Pushes = 4 * TVelkarnStack::FirstCapacity;
    std::string expected = std::to_string(Pushes);
    for (int number = 0; number < Pushes; ++number)
        expected += " " + std::to_string(number);
    // Instruction 1 reads the counter back from the stack on each turn, and 5 pushes a copy of it
    // before it is raised. The jump to 8, one past the end, leaves the loop, so the counter itself
    // ends at Pushes.
    EXPECT_EQ(Run({Instr_INT_S(0), Instr_COPYS({scBottom, 0}, A), Instr_INT(Pushes, B), Instr_CMPI(A, B), Instr_JGE(8),
                   Instr_COPYS_ST({scBottom, 0}), Instr_INCI_S({scBottom, 0}), Instr_JMP(1)}),
              expected);
}

TEST_P(Machine, ACallReplacesItsArgumentsByItsResult) {
    // The call names its entry, the last register to keep, the number of results and the number of
    // parameters. In the first call parameter -2 is 10 and -1 is 3, so 7 takes the place of both.
    // The function overwrites A, yet 'kept' is there at the end because each call saves A. The
    // last call drops the empty string as its argument and leaves nothing for it.
    EXPECT_EQ(
        Run({Instr_JMP(10),
             // 1: the first parameter less the second, by way of a local
             Instr_COPYS_ST({scParameters, -2}), Instr_COPYS({scLocals, 0}, A), Instr_COPYS({scParameters, -1}, B),
             Instr_SUBI(A, B, A), Instr_POP_S(1), Instr_MOVER_ST(A), Instr_RET(),
             // 8: a result without parameters; 9: no result
             Instr_INT_S(5), Instr_RET(),
             // 10
             Instr_STRL(Literal("kept"), A), Instr_INT_S(10), Instr_INT_S(3), Instr_CALL(1, A, 1, 2),
             Instr_CALL(8, A, 1, 0), Instr_STR_S(), Instr_CALL(9, A, 0, 1), Instr_MOVER_ST(A)}),
        "7 5 'kept'");
}

TEST_P(Machine, ACallRestoresOnlyTheRegistersThatItSaves) {
    // The call keeps registers up to 5, so 5 is back at 10 after it, while the raise of 6 to 21
    // lasts.
    EXPECT_EQ(Run({Instr_JMP(4), Instr_INCI(5), Instr_INCI(6), Instr_RET(), Instr_INT(10, 5), Instr_INT(20, 6),
                   Instr_CALL(1, 5, 0, 0), Instr_MOVER_ST(5), Instr_MOVER_ST(6)}),
              "10 21");
}

// Calls in a row that keep the same registers give them back after the last, whatever the function writes there.
TEST_P(Machine, CallsInARowGiveBackWhatTheyKeep) {
    // The function writes both registers, a string and an int, so a value not given back shows up
    // at the end.
    const int32_t kept = Literal("kept"), other = Literal("other");
    EXPECT_EQ(Run({Instr_JMP(5), Instr_STRL(other, A), Instr_INT(9, B), Instr_INT_S(1), Instr_RET(),
                   Instr_STRL(kept, A), Instr_INT(5, B), Instr_CALL(1, B, 1, 0), Instr_CALL(1, B, 1, 0),
                   Instr_CALL(1, B, 1, 0), Instr_MOVER_ST(A), Instr_MOVER_ST(B)}),
              "1 1 1 'kept' 5");
    // Unfolded, the first keeps C as well.
    EXPECT_EQ(
        Run({Instr_JMP(5), Instr_STRL(other, A), Instr_INT(9, B), Instr_INT_S(1), Instr_RET(), Instr_STRL(kept, A),
             Instr_INT(5, B), Instr_CALL(1, C, 1, 0), Instr_CALL(1, B, 1, 0), Instr_MOVER_ST(A), Instr_MOVER_ST(B)}),
        "1 1 'kept' 5");
}

TEST_P(Machine, ACallInTheSameFrameChangesWhatItsReturnDrops) {
    // By itself, the call at instruction 8 would drop one entry, the 4, and give no result. CALL_D
    // goes on at 2 in the same frame and changes the counts, so the return drops 2, 3 and 4 and
    // leaves the 9.
    EXPECT_EQ(Run({Instr_JMP(4), Instr_CALL_D(2, 1, 1, 0, 1), Instr_INT_S(9), Instr_RET(), Instr_INT_S(1),
                   Instr_INT_S(2), Instr_INT_S(3), Instr_INT_S(4), Instr_CALL(1, 0, 0, 1)}),
              "1 9");
}

// Code that the compiler does not make, which folding must not read otherwise than the machine reads each instruction.
TEST_P(Machine, FoldsOnlyWhereTheStepsMeanWhatTheInstructionsDo) {
    const TVelkarnHostCallableBase& create = *test.FindHostType("Leaf")->FindStaticMethod("CREATE");
    // Taken before the cases so that the count can be compared after each: a node let go of too
    // late or twice would change it.
    const int alive = Node::Alive;
    // In the last case B holds 7.0, whose bits are 0x401C000000000000. NEGI negates those bits as
    // an integer, which gives the long number. Folding has to keep the bits and may not treat the
    // cast and the negation as arithmetic on 7.
    const std::pair<Code, const char*> cases[] = {
        // A string function whose return gives the first entry above its frame, not the int pushed last.
        {{Instr_JMP(4), Instr_STRL_S(Literal("hello")), Instr_INT_S(0x4141414141), Instr_RET(), Instr_CALL(1, A, 1, 0),
          Instr_MOVEST(A), Instr_ADDS(A, A, A), Instr_MOVER_ST(A)},
         "'hellohello'"},
        // A call's result moved into its own entry, which the move then drops: the new leaf is let go of.
        {{Instr_JMP(7), Instr_EXT_S(test.FindHostType("Leaf")), Instr_XCALL(&create), Instr_RET(),
          Instr_CALL(1, A, 1, 0), Instr_MOVES_S({scLocals, 0}), Instr_RET(), Instr_CALL(4, A, 0, 0), Instr_INT_S(1),
          Instr_INT_S(2)},
         "1 2"},
        // A pop drops the string that the push after it would have copied.
        {{Instr_JMP(5), Instr_STRL_S(Literal("a")), Instr_POP_S(1), Instr_COPYS_ST({scLocals, 0}), Instr_RET(),
          Instr_CALL(1, A, 1, 0)},
         "nil"},
        // A function called with a result, which goes on in its frame without one.
        {{Instr_JMP(4), Instr_CALL_D(3, 0, 0, 0, 0), Instr_RET(), Instr_RET(), Instr_INT_S(5), Instr_CALL(1, A, 1, 0),
          Instr_MOVEST(A), Instr_MOVER_ST(A)},
         "5"},
        // A register that is read after it is cleared holds nil, not what it held before a load that folding leaves
        // out.
        {{Instr_STRL(Literal("old"), B), Instr_STRL(Literal("new"), B), Instr_STRL(Literal("new"), C), Instr_CMPS(B, C),
          Instr_CLR(B), Instr_CLR(C), Instr_MOVER_ST(B)},
         "nil"},
        // An entry above the top is read before a push writes it.
        {{Instr_COPYS({scLocals, 0}, A), Instr_INT_S(9), Instr_ADDI(A, A, B), Instr_MOVER_ST(B)}, "9 0"},
        // A float that the next instruction reads as an int.
        {{Instr_INT(7, A), Instr_ADDI(A, A, C), Instr_CASTIF(A, B), Instr_NEGI(B), Instr_MOVER_ST(B)},
         "-4619567317775286272"},
    };
    for (const auto& [code, stack] : cases) {
        EXPECT_EQ(Run(code), stack);
        // Clears what the program left on the stack, so that only nodes that have leaked are still
        // counted.
        Reset();
        EXPECT_EQ(Node::Alive, alive) << stack;
    }
}

TEST_P(Machine, EachModuleHasItsOwnGlobals) {
    // The modules are numbered in the order they are assembled: "first" is 0, "empty" is 1
    // although it has no globals, and "counter" is 2.
    Assemble({Instr_INT_S(1)}, "first");
    Assemble({}, "empty");
    Assemble({Instr_INT_S(10), Instr_JMP(4), Instr_INCI_S({scModule, 0}), Instr_RET()}, "counter");
    // The far call enters instruction 2 of module 2, where scModule means that module, so the 10
    // becomes 11. Back in the caller scModule is the caller's own again, and 20 becomes 19. The
    // last two steps read the counter by its module number.
    Assemble({Instr_INT_S(20), Instr_FCALL(2, 2, A, 0, 0), Instr_DECI_S({scModule, 0}), Instr_COPYFS({2, 0}, A),
              Instr_MOVER_ST(A)});
    EXPECT_EQ(Start(), "1 11 19 11");
}

TEST_P(Machine, RefusesWhatItCannotRun) {
    for (const TVelkarnInstructionCode code :
         {tiFNC, tiFNCE, tiCASTIE, tiCASTFE, tiCASTSE, tiCASTEI, tiCASTEF, tiCASTES, tiCASTE, tiCMPIE, tiCMPFE, tiCMPSE,
          tiCMPE, tiCMPEI, tiCMPEF, tiCMPES})
        EXPECT_EQ(Run({TVelkarnInstruction(code)}),
                  std::string(code == tiCASTES ? "EVelkarnException" : "EVelkarnRuntimeException") + " ('Instruction " +
                      InfoOf(code).Mnemonic + " not implemented yet.')");
    // Unknown codes are reported with number and name, "unknown" if there is none. The next rows
    // use a literal, a module and a return that do not exist, and the cause names each.
    const std::pair<TVelkarnInstruction, const char*> cases[] = {
        {TVelkarnInstruction(tiPOPP_S), "EVelkarnRuntimeException ('Unknown opcode: 30 (tiPOPP_S)')"},
        {TVelkarnInstruction(tiXSFGET), "EVelkarnRuntimeException ('Unknown opcode: 87 (tiXSFGET)')"},
        {TVelkarnInstruction(tiNOOP), "EVelkarnRuntimeException ('Unknown opcode: 125 (tiNOOP)')"},
        {TVelkarnInstruction(TVelkarnInstructionCode(999)),
         "EVelkarnRuntimeException ('Unknown opcode: 999 (unknown)')"},
        {Instr_STRL_S(4), "EStringListError ('List index (4) out of bounds')"},
        {Instr_COPYFS({7, 0}, A), "EListError ('List index out of bounds (7)')"},
        {Instr_RET(), "EVelkarnRuntimeException ('There is no call to return from.')"},
    };
    for (const auto& [instruction, cause] : cases) {
        EXPECT_EQ(Run({instruction}), cause);
        // Folding may see the bad instruction in advance, but must not fault for code that is
        // jumped over.
        EXPECT_EQ(Run({Instr_JMP(2), instruction, Instr_INT_S(1)}), "1") << "only when it is reached";
    }
}

// A module has only the globals that its initialisation left: none before the first, and none after the last.
TEST_P(Machine, AGlobalOutsideItsModuleIsAFaultWhenReached) {
    const std::string none = "EVelkarnRuntimeException ('There is no such global variable.')";
    // Index -1 would be the entry before the first global, so the lower end needs its own check.
    EXPECT_EQ(Run({Instr_INT_S(1), Instr_COPYFS({0, -1}, A), Instr_MOVER_ST(A)}), none);
    EXPECT_EQ(Run({Instr_INT_S(1), Instr_INCI_S({scModule, -1})}), none);

    Reset();
    Assemble({Instr_INT_S(1), Instr_INT_S(2)}, "first");
    // Reading global 1 works and pushes a 2. That entry lies directly behind the globals of
    // "first", so global 2 would find a value there if only the size of the stack were checked.
    Assemble({Instr_COPYFS({0, 1}, A), Instr_MOVER_ST(A), Instr_COPYFS({0, 2}, A), Instr_MOVER_ST(A)});
    EXPECT_EQ(Start(), none);

    // The function that reads past the end of its module's globals runs once they are all there.
    Reset();
    // The jump to 5 passes over the function, so initialisation leaves two globals. The function,
    // entered at 3, then asks for the third.
    TVelkarnModule& first =
        Assemble({Instr_INT_S(1), Instr_INT_S(2), Instr_JMP(5), Instr_INCI_S({scModule, 2}), Instr_RET()}, "first");
    first.PublicFunctions.emplace_back(first, "BUMP").EntryIndex = 3;
    // The jump to 4 skips the bad read, so Start succeeds with the fault still in the code.
    Assemble({Instr_COPYFS({0, 1}, A), Instr_MOVER_ST(A), Instr_JMP(4), Instr_COPYFS({0, 2}, A)});
    ASSERT_EQ(Start(), "1 2 2");
    EXPECT_ERROR(
        first.PublicFunctions[0].Call({}),
        "EVelkarnRuntimeExecutionException: Instruction at 00000003 'inci.s %sp($0x0000, $0x00000002)' raised "
        "exception EVelkarnRuntimeException ('There is no such global variable.') in module first at code line "
        "104.");
}

TEST_P(Machine, AFaultNamesItsInstructionModuleAndLine) {
    // The jump to -2 ends the module's initialisation at once, so the division runs only when the
    // next module calls instruction 1.
    Assemble({Instr_JMP(-2), Instr_INT(1, A), Instr_INT(0, B), Instr_DIVI(A, B, A), Instr_MOVER_ST(A), Instr_RET()},
             "inner");
    Assemble({Instr_FCALL(1, 0, A, 1, 0)});
    EXPECT_ERROR(engine.InstallVirtualMachine(GetParam()),
                 "EVelkarnRuntimeExecutionException: Instruction at 00000003 'divi %exp1 %exp2 %exp1' raised exception "
                 "EDivByZero ('Division by zero') in module inner at code line 104.");
    // A fault during installation must not leave the engine locked.
    EXPECT_FALSE(engine.IsLocked());
}

TEST_P(Machine, ExecutesFromAnyInstruction) {
    // The jump to -2 stops the first run after one push, so instructions 2 to 4 have not run yet.
    EXPECT_EQ(Run({Instr_INT_S(1), Instr_JMP(-2), Instr_INT_S(2), Instr_INCI_S({scModule, 0}), Instr_RET()}), "1");
    // Starts at the INCI_S, which raises the global from 1 to 2, and stops at the return.
    engine.VirtualMachine()->Execute(0, 3, true);
    // There are five instructions, so 5 is the first index past the end.
    for (const int32_t outside : {-1, 5})
        EXPECT_ERROR(engine.VirtualMachine()->Execute(0, outside, true),
                     "EVelkarnRuntimeException: Instruction index out of bounds.");
    EXPECT_EQ(Stack(), "2");
}

TEST_P(Machine, TheHostCallsPublicFunctionsWithCheckedArguments) {
    RunSource(R"(int calls;
                 public string tag(Node n, string suffix) { calls++; return n.tag(suffix); }
                 public void shade(Leaf l) { calls++; })");
    const TVelkarnValue aNode = MakeExtValue(node, Node::New(1, "n").Detach());
    const TVelkarnValue aLeaf = MakeExtValue(*test.FindHostType("Leaf"), MakeHeld<Leaf>().Detach());
    EXPECT_EQ(Call("TAG", {aNode, MakeStringValue("!")}), "'n!'");
    // A leaf is accepted where a node is asked for, but not the other way round, as the SHADE call
    // with a node shows. Its own text is empty, so only the suffix comes back.
    EXPECT_EQ(Call("TAG", {aLeaf, MakeStringValue("?")}), "'?'");
    EXPECT_EQ(Call("SHADE", {aLeaf}), "nil");
    // Parameters are numbered from 0 in the message.
    EXPECT_EQ(Call("SHADE", {aNode}), "EVelkarnRuntimeException: Incompatible parameter #0");
    EXPECT_EQ(Call("TAG", {aNode, MakeIntValue(1)}), "EVelkarnRuntimeException: Incompatible parameter #1");
    EXPECT_EQ(Call("TAG", {aNode}), "EVelkarnRuntimeException: Invalid parameter count (got 1, expected 2).");
    // Three calls were accepted. The refused ones never entered the function, or calls would be
    // higher.
    EXPECT_EQ(Stack(), "3");
    // Public functions are found by their upper-case name, and the lookup is case-sensitive.
    EXPECT_EQ(engine.GetModule(0).FindPublicFunction("tag"), nullptr);

    engine.ReleaseVirtualMachine();
    EXPECT_EQ(Call("SHADE", {aLeaf}), "EVelkarnRuntimeException: Virtual machine not initialized.");
}

TEST_P(Machine, RunawayRecursionIsAFaultAfterWhichTheMachineStillWorks) {
    RunSource(R"(int step = 1;
                 public int depth(int n) { if (n == 0) return 0; return step + depth(n - 1); })");
    // Counting down from -1 does not reach 0, so the recursion ends only at the stack's limit. The
    // sum is made after the inner call returns, so each level has to keep its frame.
    EXPECT_EQ(Call("DEPTH", {MakeIntValue(-1)}), "EStackOverflow ('Stack overflow')");
    // A deep but finite recursion on the same machine shows that the frames of the failed call are
    // gone.
    EXPECT_EQ(Call("DEPTH", {MakeIntValue(250'000)}), "250000");
    EXPECT_EQ(Stack(), "1");
}

TEST_P(Machine, AStopRequestEndsAScriptAtItsNextBackwardJumpOrCall) {
    RunSource(R"(int turns;
                 void nothing() {}
                 public void spin() { while (turns < 1000) turns++; }
                 public void count() { for (int i = 0; i < 1000; i++) turns++; }
                 public void repeat() { do turns++; while (turns < 1000); }
                 public void recurse() { turns++; if (turns < 1000) recurse(); }
                 public void call() { turns++; nothing(); }
                 public int finish() { if (turns > 0) turns = turns * 10; return turns; })");
    // Withdraws the request on every way out, so that a failed assertion or an exception does not
    // stop the tests that follow.
    const ScopeExit withdraw(platform::WithdrawStopRequest);
    platform::RequestStop(SIGTERM);
    platform::RequestStop(SIGINT); // The first cause is kept.
    for (const char* name : {"SPIN", "COUNT", "REPEAT", "RECURSE", "CALL"})
        EXPECT_EQ(Call(name), "EVelkarnScriptStopped ('Stopped by SIGTERM')") << name;
    // Each has made one turn, and code that neither goes back nor calls runs to its end.
    EXPECT_EQ(Call("FINISH"), "50");
    EXPECT_THAT(ErrorOf([&] { engine.GetModule(0).FindPublicFunction("SPIN")->Call({}); }),
                testing::AllOf(testing::StartsWith("EVelkarnRuntimeExecutionException: Instruction at "),
                               testing::EndsWith(" raised exception EVelkarnScriptStopped ('Stopped by SIGTERM') in "
                                                 "module main at code line 4.")));
    platform::WithdrawStopRequest();
    // The SPIN call above added one more turn, so 51 becomes 510.
    EXPECT_EQ(Call("FINISH"), "510");
}

// The most that the process has held at once since the last call, in bytes.
size_t PeakMemory(bool reset) {
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stoull(line.substr(6)) * 1024;
    // Reached only when the status has no such line.
    return 0;
}

// A chain of calls that each keep all the registers ends as a deep stack does, at the same limit.
TEST_P(Machine, RegistersThatCallsKeepCountTowardTheStacksLimit) {
    const TVelkarnRegister highest = RegisterCount - 1;
    // Jumps over the function to the call at the end. The function is one load per register, the
    // call to itself, one read per register and the return, which is 2 * RegisterCount + 2
    // instructions from index 1 on.
    Code code = {Instr_JMP(2 * RegisterCount + 3)};
    for (TVelkarnRegister number = 0; number <= highest; ++number)
        code.push_back(Instr_INT(number, number));
    code.push_back(Instr_CALL(1, highest, 0, 0));
    for (TVelkarnRegister number = 0; number <= highest; ++number)
        code.push_back(Instr_CMPI(number, number)); // Each register is read after the call, so each is kept.
    code.insert(code.end(), {Instr_RET(), Instr_CALL(1, highest, 0, 0)});

    // Resets the peak first, so this is the present size and the difference below is what the run
    // added.
    const size_t before = PeakMemory(true);
    EXPECT_EQ(Run(code), "EStackOverflow ('Stack overflow')");
    // The stack's limit is a gigabyte of entries, which the registers that the calls keep stay within.
    EXPECT_LT(PeakMemory(false) - before, size_t{1} << 30);
}

// Two calls of one function that are alike but for the arguments that wait under them: each finds the globals that
// are finished at its own place, whichever comes first.
TEST_P(Machine, EachCallOfAnInitialiserFindsTheGlobalsFinishedAtItsPlace) {
    const std::string before = "int early = 5; int add(int a, int b) { return a + b; } int f(int use); ";
    const std::string after = "int f(int use) { if (use == 1) return early; if (use == 2) return late; return 0; }";
    // f(1) reads early, which is finished, and gives 5. f(0) runs while 1 waits as the first
    // argument of add, so late becomes 1 + 0.
    EXPECT_EQ(RunSource(before + "int first = f(1); int late = add(1, f(0)); " + after), "5 5 1");
    // Now f(2) reads late from inside late's own initialiser, which must fail even though the
    // earlier call of f went through.
    EXPECT_EQ(RunSource(before + "int first = f(0); int late = add(1, f(2)); " + after),
              "EVelkarnRuntimeException ('A global variable is used before its initialiser has finished.')");
}

TEST_P(Machine, AGlobalDoesNotExistUntilItsInitialiserHasFinished) {
    // Where the global "late" is going to be, each of these has a frame, an argument, a local or nothing.
    const char* initialisers[] = {
        "int late = f();",
        "int first = f(); int late;",
        "int first = f(); int second; int third; int fourth; int late;",
        "int late = add(1, f());",
        "int first = add(1, add(2, f())); int late;",
        "int late = sum(1, f());",
        "string first = format(\"%d\", f()); int late;",
    };
    const std::string before = "int early = 5; int f(); int add(int a, int b) { return a + b; }";
    for (const char* initialiser : initialisers) {
        // Reading, writing and raising reach the global in different ways, and each needs the
        // check.
        for (const char* use : {"local = late;", "late = 1;", "late++;"})
            EXPECT_EQ(RunSource(before + initialiser + "int f() { int local; " + use + " return local; }"),
                      "EVelkarnRuntimeException ('A global variable is used before its initialiser has finished.')")
                << initialiser << use;
        // The same places must still allow a global that is finished: f raises early from 5 to 6,
        // the first entry of the stack.
        EXPECT_TRUE(RunSource(before + initialiser + "int f() { early++; return 0; }").starts_with("6 "))
            << initialiser;
    }
}

} // namespace
} // namespace velkarn
