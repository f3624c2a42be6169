// What the check of compiled code costs, in the steps that its budget counts, for code made to cost it the most: each
// shape makes one part of the check loop as long as it can, and is checked at two sizes. The steps for each
// instruction must not grow with the size, or else the shape must be refused for its cost.
#include "engine/modules/CodeVerifier.h"
#include "tests/support/TestLibrary.h"

#include <gmock/gmock.h>

#include <functional>

namespace velkarn {
namespace {

using Code = TVelkarnInstructionArray;
constexpr TVelkarnRegister A = 2;
constexpr TVelkarnStackOperand Global{scModule, 0};

int32_t Here(const Code& code) {
    return static_cast<int32_t>(code.size());
}

// Initialisation code that pushes n globals and leaves the code, and then a function that returns at once, at `f`.
struct WithGlobals {
    Code Init;
    int32_t F = 0;
};

class ProofCost : public testing::Test {
protected:
    // Steps for each instruction, or nothing if the proof is refused for its cost. Any other refusal fails.
    std::optional<double> StepsPerInstruction(const Code& code, std::optional<int32_t> function = {}) {
        TVelkarnModule module(&engine, "main");
        module.RequiredLibraries = {engine.FindLibrary("core.std"), engine.FindLibrary("test")};
        module.Instructions.AddInstructions(code);
        if (function)
            module.PublicFunctions.emplace_back(module, "F").EntryIndex = *function;
        try {
            return static_cast<double>(ProofSteps(module)) / static_cast<double>(code.size());
        } catch (const EVelkarnUnprovenCode& refusal) {
            EXPECT_EQ(refusal.Rule, TVelkarnProofRule::TooCostly)
                << NameOf(refusal.Rule) << " at " << refusal.Instruction;
            return std::nullopt;
        }
    }

    // The initialisation code pushes n globals, then repeats the step n times, then leaves the code; the function at
    // the end returns at once.
    Code Initialisation(int32_t n, const std::function<void(Code&, int32_t f)>& step) {
        Code code(n, Instr_INT_S(7));
        // The function's entry comes after n steps of equal length, whose length one step shows.
        Code one;
        step(one, 0);
        const int32_t f = n + n * Here(one) + 1;
        for (int32_t round = 0; round < n; ++round)
            step(code, f);
        code.push_back(Instr_JMP(-2));
        code.push_back(Instr_RET());
        return code;
    }

    // A public function that pushes n locals and then repeats the step n times; each path ends where the step says.
    static Code Function(int32_t n, const std::function<void(Code&)>& step, const Code& start = {}) {
        Code code = {Instr_JMP(-2)};
        code.insert(code.end(), start.begin(), start.end());
        code.insert(code.end(), n, Instr_INT_S(7));
        for (int32_t round = 0; round < n; ++round)
            step(code);
        code.push_back(Instr_FNC(0, A));
        return code;
    }

    TestEngine engine;
    const TVelkarnHostCallableBase& adopt = *engine.FindLibrary("test")->FindHostFunction("ADOPT");
    TVelkarnLibraryProperty& root = *engine.FindLibrary("test")->FindProperty("root");
};

// Sizes at which the check takes a few milliseconds, and four times as much code.
constexpr int32_t Small = 5'000, Large = 20'000;

TEST_F(ProofCost, StaysTheSameForEachInstructionOfShapesThatCostTheMost) {
    const auto call = [](Code& code, int32_t f) { code.push_back(Instr_CALL(f, 1, 0, 0)); };
    const std::pair<const char*, std::function<Code(int32_t)>> shapes[] = {
        // Each call may use every global pushed before it.
        {"globals lent to each call", [&](int32_t n) { return Initialisation(n, call); }},
        {"globals lent to each call where paths meet",
         [&](int32_t n) {
             return Initialisation(n, [](Code& code, int32_t f) {
                 code.push_back(Instr_JE(Here(code) + 1));
                 code.push_back(Instr_CALL(f, 1, 0, 0));
             });
         }},
        {"the first global counted up before each call",
         [&](int32_t n) {
             return Initialisation(n, [](Code& code, int32_t f) {
                 code.push_back(Instr_INCI_S(Global));
                 code.push_back(Instr_CALL(f, 1, 0, 0));
             });
         }},
        {"the initialisation code left on each path",
         [&](int32_t n) { return Initialisation(n, [](Code& code, int32_t) { code.push_back(Instr_JE(-2)); }); }},
        // An object under host control waits for the host routine at the end, above the globals that each call may
        // use.
        {"an entry that goes to the host above the globals lent to each call",
         [&](int32_t n) {
             Code code(n, Instr_INT_S(7));
             code.insert(code.end(), {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A)});
             const int32_t f = Here(code) + n + 2;
             code.insert(code.end(), n, Instr_CALL(f, 1, 0, 0));
             code.insert(code.end(), {Instr_XCALL(&adopt), Instr_JMP(-2), Instr_RET()});
             return code;
         }},
        // Paths that each end over a deep stack.
        {"returns over every local",
         [&](int32_t n) {
             return Function(n, [](Code& code) { code.insert(code.end(), {Instr_JE(Here(code) + 2), Instr_RET()}); });
         }},
        {"every local popped",
         [&](int32_t n) {
             return Function(n, [n](Code& code) {
                 code.insert(code.end(), {Instr_JE(Here(code) + 3), Instr_POP_S(n), Instr_RET()});
             });
         }},
        {"pops above an entry that goes to the host",
         [&](int32_t n) {
             return Function(n,
                             [](Code& code) {
                                 code.insert(code.end(), {Instr_INT_S(1), Instr_POP_S(1)});
                             },
                             {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A)});
         }},
    };
    for (const auto& [what, shape] : shapes) {
        const Code small = shape(Small), large = shape(Large);
        const bool isFunction = small[0].Code() == tiJMP;
        const std::optional<double> few = StepsPerInstruction(small, isFunction ? std::optional(1) : std::nullopt);
        const std::optional<double> many = StepsPerInstruction(large, isFunction ? std::optional(1) : std::nullopt);
        ASSERT_TRUE(few && many) << what;
        EXPECT_LT(*many, *few * 1.1 + 1) << what << ": from " << *few;
        EXPECT_LT(*many, 64) << what;
    }
}

// The work of these grows with the square of their size, so the budget refuses them once they are large.
TEST_F(ProofCost, RefusesShapesWhoseWorkGrowsFasterThanTheirSize) {
    // Calls on separate paths, each of which takes every entry as its parameters.
    const auto calls = [&](int32_t n) {
        return Function(n, [n](Code& code) {
            code.insert(code.end(), {Instr_JE(Here(code) + 3), Instr_CALL(1, 1, 0, n), Instr_RET()});
        });
    };
    EXPECT_TRUE(StepsPerInstruction(calls(100), 1));
    EXPECT_FALSE(StepsPerInstruction(calls(Small), 1));
}

} // namespace
} // namespace velkarn
