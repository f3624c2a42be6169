// What the check of compiled code costs, in the steps that its budget counts, for code made to cost it the most.
#include "engine/modules/CodeVerifier.h"
#include "tests/support/CostlyCode.h"

#include <gmock/gmock.h>

namespace velkarn {
namespace {

using costly::Code;

class ProofCost : public testing::Test {
protected:
    // Steps for each instruction, or nothing if the proof is refused for its cost. Any other refusal fails.
    std::optional<double> StepsPerInstruction(const Code& code, bool hasFunction) {
        TVelkarnModule module(&engine, "main");
        module.RequiredLibraries = {engine.FindLibrary("core.std"), &test};
        module.Instructions.AddInstructions(code);
        if (hasFunction)
            module.PublicFunctions.emplace_back(module, "F").EntryIndex = 1;
        try {
            return static_cast<double>(ProofSteps(module)) / static_cast<double>(code.size());
        } catch (const EVelkarnUnprovenCode& refusal) {
            EXPECT_EQ(refusal.Rule, TVelkarnProofRule::TooCostly)
                << NameOf(refusal.Rule) << " at " << refusal.Instruction;
            return std::nullopt;
        }
    }

    TestEngine engine;
    const TVelkarnLibrary& test = *engine.FindLibrary("test");
};

// Sizes at which the check takes a few milliseconds, and four times as much code.
constexpr int32_t Small = 10'000, Large = 40'000;

// Each shape makes one part of the check loop as long as it can. None of them may cost more for each instruction at
// four times the size.
TEST_F(ProofCost, StaysTheSameForEachInstructionOfTheShapesThatCostTheMost) {
    for (const costly::Shape& shape : costly::Shapes) {
        const std::optional<double> few = StepsPerInstruction(shape.Make(Small, test), shape.HasFunction);
        const std::optional<double> many = StepsPerInstruction(shape.Make(Large, test), shape.HasFunction);
        ASSERT_TRUE(few && many) << shape.Name;
        EXPECT_LT(*many, *few * 1.1 + 1) << shape.Name << ": from " << *few;
        EXPECT_LT(*many, 100) << shape.Name;
    }
}

TEST_F(ProofCost, RefusesAShapeWhoseWorkGrowsFasterThanItsSize) {
    EXPECT_TRUE(StepsPerInstruction(costly::CallsOfEveryEntry(200), true));
    EXPECT_FALSE(StepsPerInstruction(costly::CallsOfEveryEntry(Small), true));
}

} // namespace
} // namespace velkarn
