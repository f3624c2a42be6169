// What the machine keeps of a module's code for each instruction stays the same however large the module is, for the
// shapes that cost the most: every register filled and live across each of many calls that save them all, and calls
// that each keep registers of their own.
#include "tests/engine/Assembled.h"

namespace velkarn {
namespace {

using Preparation = Assembled;

constexpr TVelkarnRegister Highest = RegisterCount - 1;

// Fills every register with a string, makes the calls, and pushes every register; the function returns at once.
TVelkarnInstructionArray Calling(size_t calls, bool distinct) {
    TVelkarnInstructionArray code;
    for (TVelkarnRegister number = 0; number <= Highest; ++number)
        code.push_back(Instr_STRL(0, number));
    for (size_t call = 0; call < calls; ++call) {
        code.push_back(Instr_CALL(0, Highest, 0, 0));
        if (distinct) { // No two calls keep the same registers.
            code.push_back(Instr_CLR(TVelkarnRegister(call % RegisterCount)));
            code.push_back(Instr_STRL(0, TVelkarnRegister((call * 7 + 3) % RegisterCount)));
        }
    }
    for (TVelkarnRegister number = 0; number <= Highest; ++number)
        code.push_back(Instr_COPYR_ST(number));
    code.push_back(Instr_JMP(int32_t(code.size()) + 2)); // out of the code
    for (TVelkarnInstruction& instruction : code)
        if (instruction.Code() == tiCALL)
            instruction.SetTarget(int32_t(code.size()));
    code.push_back(Instr_RET());
    return code;
}

TEST_P(Preparation, KeepsAFewWordsForEachInstructionWhateverTheSize) {
    Literal("crafted");
    for (const bool distinct : {false, true}) {
        double bytes[2] = {}, instructions[2] = {};
        for (const int size : {0, 1}) {
            Reset();
            const TVelkarnModule& module = Assemble(Calling(size ? 24'000 : 3'000, distinct));
            const TVelkarnModule* modules[] = {&module};
            const TVelkarnIntList bases{0};
            TVelkarnProgram program(modules, bases, GetParam());
            ASSERT_TRUE(program.StepAt(0, 0));
            bytes[size] = double(program.KeptBytes());
            instructions[size] = module.Instructions.Count();
        }
        // For each instruction, and for each that the larger module adds.
        EXPECT_LT(bytes[0] / instructions[0], 256) << distinct;
        EXPECT_LT((bytes[1] - bytes[0]) / (instructions[1] - instructions[0]), 256) << distinct;
    }
    // And it runs as its instructions say.
    // The first ten calls have cleared the registers 0 to 9, and each has filled again one that is cleared later or
    // was full.
    std::string stack;
    for (TVelkarnRegister number = 0; number <= Highest; ++number)
        stack += std::string(number < 10 ? "nil" : "'crafted'") + (number < Highest ? " " : "");
    EXPECT_EQ(Run(Calling(10, true)), stack);
}

WITH_AND_WITHOUT_FOLDING(Preparation);

} // namespace
} // namespace velkarn
