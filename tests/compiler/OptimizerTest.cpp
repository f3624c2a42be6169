/*
 * Runs Optimize over short hand-written instruction sequences and compares the module's listing
 * with the expected text. Check builds a new module for each case, and jump targets in the
 * sequences are absolute instruction indexes, counted from 0. The cases that must stay unchanged
 * mark the limits of each pattern. The last test compiles a source instead and looks at what
 * refers to instructions by position: calls, entries and fixups.
 */
#include "compiler/Optimizer.h"
#include "tests/compiler/Fixtures.h"
#include "tests/compiler/Listing.h"

namespace velkarn {
namespace {

// A listing shows these as %exp1 to %exp4, so register 2 is %exp1.
constexpr TVelkarnRegister Exp1 = 2, Exp2 = 3, Exp3 = 4, Exp4 = 5;
constexpr TVelkarnStackOperand Global{scModule, 0};
// Null makes Check expect the listing that it took before the run, and 0 removed instructions.
constexpr const char* Unchanged = nullptr;

// Reads a register in a way that no pattern touches.
constexpr auto Use = Instr_VAT_I;

void Check(std::initializer_list<std::pair<TVelkarnInstructionArray, const char*>> cases) {
    for (const auto& [code, expected] : cases) {
        TVelkarnModule module(nullptr, "m");
        module.StringTable = {"text"};
        module.Instructions.AddInstructions(code);
        const std::string before = Listing(module);
        const int32_t removed = Optimize(module);
        EXPECT_EQ(Listing(module), expected ? expected : before) << before;
        EXPECT_EQ(removed, std::ssize(code) - module.Instructions.Count()) << before;
    }
}

// The float is loaded where the int load stood, not where the cast was: in the second case flt 2
// comes before the vat.i of %exp3. So nothing in between may read or change the int, or use the
// cast's target, which would be overwritten too early.
TEST(Optimizer, FoldsTheCastOfAConstant) {
    const TVelkarnInstruction load = Instr_INT(2, Exp1), cast = Instr_CASTIF(Exp1, Exp2);
    Check({
        {{load, cast, Use(Exp2)}, "flt 2 %exp2; vat.i %exp2"},
        {{load, Use(Exp3), Instr_CASTIF(Exp1, Exp1), Use(Exp1)}, "flt 2 %exp1; vat.i %exp3; vat.i %exp1"},
        {{load, Instr_NEGI(Exp1), cast}, Unchanged},
        {{load, Instr_INCI(Exp1), cast}, Unchanged},
        {{load, Use(Exp1), cast}, Unchanged},
        {{load, cast, Use(Exp1)}, Unchanged},   // The int is still needed.
        {{load, Use(Exp2), cast}, Unchanged},   // So is what the target held.
        {{load, cast, Instr_JE(1)}, Unchanged}, // The cast is reached from elsewhere too.
        {{load, Instr_JE(3), cast, Use(Exp1)}, Unchanged},
    });
}

// A load and its push become one instruction if the register is not read afterwards; CLR(Exp1)
// merely overwrites it. Popping into a register and pushing it again cancel out. INT, CASTIF and
// push need two patterns in turn. JE(1) lands on the push without passing the load, so that pair
// has to stay.
TEST(Optimizer, PushesWithoutARegister) {
    const TVelkarnInstruction push = Instr_MOVER_ST(Exp1);
    Check({
        {{Instr_INT(3, Exp1), push, Instr_FLT(1.5, Exp1), push}, "int.s 3; flt.s 1.5"},
        {{Instr_STR(Exp1), push, Instr_STRL(0, Exp1), push}, "str.s; strl.s 'text'"},
        {{Instr_COPYS(Global, Exp1), push}, "copys.st %sp(0, 0)"},
        {{Instr_MOVES(Global, Exp1), push}, "moves_st %sp(0, 0)"},
        {{Instr_MOVEST(Exp1), push, Instr_RET()}, "ret"},
        {{Instr_INT(3, Exp1), Instr_CASTIF(Exp1, Exp1), push}, "flt.s 3"},
        {{Instr_STR(Exp1), push, Instr_CLR(Exp1)}, "str.s; clr %exp1"},
        {{Instr_INT(3, Exp2), push}, Unchanged},
        {{Instr_MOVEST(Exp2), push}, Unchanged},
        {{Instr_INT(3, Exp1), push, Use(Exp1)}, Unchanged},
        {{Instr_INT(3, Exp1), push, Instr_JE(1)}, Unchanged},
    });
}

// A chain of jumps is followed to its end: JE(2) lands on JMP(4), that one on JMP(6), so all three
// go to 6. A jump to a RET becomes a RET, but a conditional one cannot. JMP(0) jumps to itself,
// and following it must still come to an end.
TEST(Optimizer, ShortensJumps) {
    const TVelkarnInstruction work = Instr_INCI(Exp1), done = Instr_RET();
    Check({
        {{Instr_JMP(1), done}, "ret"},
        {{Instr_JE(3), Instr_JMP(3), Instr_JMP(3), work}, "inci %exp1"},
        {{Instr_JE(2), work, Instr_JMP(4), work, Instr_JMP(6), work, work},
         "je L1; inci %exp1; jmp L1; inci %exp1; jmp L1; inci %exp1; L1: inci %exp1"},
        {{Instr_JE(2), work, Instr_JMP(-2), work}, "je -2; inci %exp1; jmp -2; inci %exp1"},
        {{Instr_JMP(2), work, done}, "ret; inci %exp1; ret"},
        {{Instr_JE(2), work, done}, Unchanged},
        {{Instr_JMP(2), work}, Unchanged},
        {{Instr_JMP(0)}, Unchanged},
    });
}

// COPYR(Exp1, Exp2) copies Exp1 to Exp2, and ADDI writes its last operand, so add reads the copy
// and then overwrites it. The copy can go because nobody reads it later.
TEST(Optimizer, ReadsARegisterInPlaceOfItsCopy) {
    const TVelkarnInstruction copy = Instr_COPYR(Exp1, Exp2), add = Instr_ADDI(Exp2, Exp3, Exp2);
    // The call keeps the registers up to saved: with Exp3, Exp1 can still be read afterwards, but
    // Exp4 cannot.
    const auto call = [](TVelkarnRegister saved) { return Instr_CALL(-2, saved, 0, 0); };
    Check({
        {{copy, Instr_CMPI(Exp2, Exp3)}, "cmpi %exp1 %exp3"},
        {{copy, Instr_CMPF(Exp3, Exp2)}, "cmpf %exp3 %exp1"},
        {{copy, Instr_MULI(Exp3, Exp4, Exp3), add, Use(Exp2)},
         "muli %exp3 %exp4 %exp3; addi %exp1 %exp3 %exp2; vat.i %exp2"},
        {{copy, Instr_COPYR(Exp1, Exp3), add}, "addi %exp1 %exp1 %exp2"},
        {{copy, call(Exp3), add}, "call -2 {%exp3}; addi %exp1 %exp3 %exp2"},

        // The copy is changed or needed.
        {{copy, Instr_NEGI(Exp2), add}, Unchanged},
        {{copy, Instr_CASTIF(Exp2, Exp2), add}, Unchanged},
        {{copy, Instr_ADDI(Exp3, Exp4, Exp2), add}, Unchanged},
        {{copy, Use(Exp2), add}, Unchanged},
        {{copy, Instr_CMPI(Exp2, Exp3), Use(Exp2)}, Unchanged},
        {{copy, Instr_MULI(Exp2, Exp2, Exp2)}, Unchanged},
        // The source is changed.
        {{copy, Instr_INCI(Exp1), add}, Unchanged},
        {{copy, Instr_MOVER_S(Exp1, Global), add}, Unchanged},
        {{Instr_COPYR(Exp4, Exp2), call(Exp3), add}, Unchanged},
        // Control does not go straight from the one to the other.
        {{copy, add, Instr_JE(1)}, Unchanged},
        {{copy, Instr_JE(3), add, Use(Exp2)}, Unchanged},
        {{copy, Instr_RET(), add}, Unchanged},
    });
}

using OptimizedModule = Compilation;

TEST_F(OptimizedModule, KeepsCallsEntriesAndFixupsRight) {
    ASSERT_EQ(ErrorOf(Imports + std::string("int a = 1; public int late(); public int early() return late();"
                                            "int late() { if (a) return early(); return nodes(); } float b = 2;")),
              "");
    // The functions stand between the initialisers of a and b, hence the jump to L4.
    EXPECT_EQ(Listing(module_),
              "int.s 1; jmp L4; L1: call L2 {%exp2}; ret; int.s 0; ret; "
              "L2: copys %sp(0, 0) %exp1; int 0 %exp2; cmpi %exp1 %exp2; je L3; call L1 {%exp2}; ret; "
              "L3: int.s 0; xcall NODES; ret; int.s 0; ret; L4: flt.s 2");
    EXPECT_EQ(module_.RemovedInstructionCount, 11);
    EXPECT_EQ(module_.FindPublicFunction("EARLY")->EntryIndex, 2);
    EXPECT_EQ(module_.FindPublicFunction("LATE")->EntryIndex, 6);
    // The xcall of NODES has index 13 in the listing above, and the offset has to follow it there:
    // 13 * 30 + 2 = 392.
    EXPECT_EQ(module_.HostFunctionRefs.at(0).Offset, 13u * 30 + 2);
}

} // namespace
} // namespace velkarn
