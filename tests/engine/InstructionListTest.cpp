/*
 * Checks that an instruction list keeps its indexes right while code is inserted, deleted and
 * finished. Jump targets, indexes registered by address and the entries of a jump list must go on
 * naming the same instruction, while the entry index in a call stays as it is. Each test builds a
 * short list, changes it and compares whole records, so an operand that moved by mistake shows up
 * as well.
 */
#include "engine/modules/Module.h"
#include "tests/engine/Describe.h"

namespace velkarn {
namespace {

class InstructionList : public testing::Test {
protected:
    TVelkarnInstructionArray Records() const { return {list.Records().begin(), list.Records().end()}; }

    TVelkarnInstructions list;
    TVelkarnJumpList jumps;
};

TEST_F(InstructionList, InsertionKeepsJumpsAndRegisteredIndexesOnTheirInstructions) {
    list.AddInstructions({{Instr_JE(1), Instr_JMP(2), Instr_RET(), Instr_JLE(3), Instr_CALL(3, 0, 0, 0)}});
    // Only behind moves, from 2 to 4, and by two rather than four although its address is
    // registered twice. Index 1 lies before the insertion point, and withdrawn is no longer
    // registered.
    int32_t before = 1, behind = 2, withdrawn = 4;
    for (int32_t* address : {&before, &behind, &behind, &withdrawn})
        list.RegisterAddress(*address);
    list.UnregisterAddress(withdrawn);
    jumps.Add(0);
    jumps.Add(3);
    list.RegisterJumpList(jumps);

    list.SetInsertionPoint(2);
    EXPECT_EQ(list.AddInstruction(Instr_STR_S()), 2);
    list.SetInsertionPoint(100); // ignored
    // A target at or past the insertion point is numbered as before the insertions, so 4 means the
    // call and ends as 6.
    EXPECT_EQ(list.AddInstruction(Instr_JNE(4)), 3);
    list.SetInsertionPoint(list.Count());
    EXPECT_EQ(list.AddInstruction(Instr_JMP(2)), 7);
    list.SetInsertionPoint(list.Count());

    EXPECT_EQ(Records(), (TVelkarnInstructionArray{Instr_JE(1), Instr_JMP(4), Instr_STR_S(), Instr_JNE(6), Instr_RET(),
                                                   Instr_JLE(5), Instr_CALL(3, 0, 0, 0), Instr_JMP(2)}));
    EXPECT_EQ(jumps.Items(), (TVelkarnIntList{0, 5}));
    EXPECT_EQ((TVelkarnIntList{before, behind, withdrawn}), (TVelkarnIntList{1, 4, 4}));
}

TEST_F(InstructionList, AJumpListResolvesOnlyItsTail) {
    for (int count = 0; count < 3; ++count)
        jumps.Add(list.AddInstruction(Instr_JMP(0)));
    // Entries from position 1 on get target 20 and leave the jump list, while entry 0 waits for a
    // later target.
    jumps.ResolveFrom(1, 20, list);
    EXPECT_EQ(Records(), (TVelkarnInstructionArray{Instr_JMP(0), Instr_JMP(20), Instr_JMP(20)}));
    EXPECT_EQ(jumps.Items(), TVelkarnIntList{0});
}

TEST_F(InstructionList, AJumpListFollowsADeletion) {
    list.AddInstructions({{Instr_JMP(4), Instr_STR_S(), Instr_STR_S(), Instr_JE(0), Instr_RET()}});
    jumps.Add(0);
    jumps.Add(3);
    list.DeleteInstructions(1, 2);
    // Indexes from 3 on go down by two: the jump list's 3 becomes 1 and the target 4 becomes 2,
    // while target 0 stays.
    jumps.ShiftFrom(-2, 3, list);
    EXPECT_EQ(Records(), (TVelkarnInstructionArray{Instr_JMP(2), Instr_JE(0), Instr_RET()}));
    EXPECT_EQ(jumps.Items(), (TVelkarnIntList{0, 1}));
    EXPECT_EQ(list.GetInstruction(3), nullptr);
    EXPECT_EQ(list.AddInstruction(Instr_RET()), 3);
}

TEST_F(InstructionList, FinishTurnsPlaceholdersIntoCalls) {
    const TVelkarnModule module(nullptr, "main");
    TVelkarnFunction function(module, "LATER");
    function.Prototype = {BuiltInTypeSpec(btInt), BuiltInTypeSpec(btString)};
    function.ReturnTypes = {BuiltInTypeSpec(btInt)};
    function.ForwardDeclared = true;
    const TVelkarnInstruction other = Instr_NOOP(2, nullptr, 0, 0);
    list.AddInstructions({{CallPlaceholder(function, -1, 5), CallPlaceholder(function, 3, 6), other}});
    // Finish must refuse while the function is only declared, and must leave the placeholders
    // usable for the second call below.
    EXPECT_ERROR(list.Finish(), "EVelkarnCompilerException: Forward declaration not solved: 'LATER'.");

    function.ForwardDeclared = false;
    // The entry index is set after the placeholders were added, so Finish has to read it from the
    // function. Module -1 gives a plain call and module 3 a far one, with one result and two
    // parameters counted from the prototype.
    function.EntryIndex = 9;
    list.Finish();
    EXPECT_EQ(Records(), (TVelkarnInstructionArray{Instr_CALL(9, 5, 1, 2), Instr_FCALL(9, 3, 6, 1, 2), other}));
}

} // namespace
} // namespace velkarn
