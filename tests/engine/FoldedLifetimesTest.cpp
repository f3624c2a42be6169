// Random code that makes, copies, moves, overwrites and drops nodes, strings and ints in four registers and on the
// stack, and counts the live nodes as it goes. Folded or not, it must count the same: folding may change when a
// string is let go of, but never an object.
#include "engine/code/InstructionText.h"
#include "tests/engine/Describe.h"
#include "tests/support/TestLibrary.h"

#include <random>

namespace velkarn {
namespace {

// What the generator knows of a register or stack entry. Nothing also stands for contents that are
// no longer known, and such a register is not put on the stack.
enum class Holds { Nothing, Int, String, Node };

// Writes random code and, with each instruction, updates registers_ and stack_ to the kinds that
// the machine will hold at that point. The next choice depends on them, so strings are added only
// to strings and nothing is popped from an empty stack. A new instruction must update both in the
// same way, or later code works on the wrong kinds.
class RandomCode {
public:
    RandomCode(uint32_t seed, const TVelkarnLibrary& test) : random_(seed), test_(test) {}

    // The code starts with a function at 1, which writes a string over its caller's second register and gives the
    // count of nodes.
    TVelkarnInstructionArray Make() {
        // The jump at 0 passes over the function at 1 to 4 and goes on at 5. INT_S(0) makes the
        // entry that the call to nodes fills with its result.
        Add({Instr_JMP(5), Instr_STR(Register(1)), Instr_INT_S(0), Count(), Instr_RET()});
        // The length is drawn once. It counts attempts, since a choice whose condition is not met
        // adds no instruction.
        for (int length = Pick(6, 36); length > 0; --length)
            AddOne();
        Add({Instr_INT_S(0), Count()});
        // Hands over the code itself, so Make is meant for one call on each object.
        return std::move(code_);
    }

private:
    void AddOne() {
        const int a = Pick(0, 3), b = Pick(0, 3), c = Pick(0, 3);
        // Draws an entry only when called, which must be while stack_ is not empty: the range
        // would otherwise end at -1.
        const auto entry = [&] { return TVelkarnStackOperand{scModule, Pick(0, int(stack_.size()) - 1)}; };
        switch (Pick(0, 18)) {
        case 0:
            // The three entries pushed here are used up by the call and the move, so stack_ stays
            // as it was.
            Add({Instr_EXT_S(&Node()), Instr_INT_S(1), Instr_STRL_S(0), Instr_XCALL(Node().FindStaticMethod("NEW")),
                 Instr_MOVEST(Register(a))});
            registers_[a] = Holds::Node;
            return;
        case 1:
            Add({Instr_STRL(1, Register(a))});
            registers_[a] = Holds::String;
            return;
        case 2:
            Add({Instr_INT(Pick(0, 2), Register(a))});
            registers_[a] = Holds::Int;
            return;
        case 3:
            Add({Instr_COPYR(Register(a), Register(b))});
            registers_[b] = registers_[a];
            return;
        case 4:
            Add({Instr_CLR(Register(a))});
            registers_[a] = Holds::Nothing;
            return;
        case 5:
            if (registers_[a] != Holds::Nothing) {
                Add({Instr_MOVER_ST(Register(a))});
                // The move leaves the register without a value, while the copy in the next case
                // leaves both holding the same one.
                stack_.push_back(std::exchange(registers_[a], Holds::Nothing));
            }
            return;
        case 6:
            if (registers_[a] != Holds::Nothing) {
                Add({Instr_COPYR_ST(Register(a))});
                stack_.push_back(registers_[a]);
            }
            return;
        case 7:
            if (!stack_.empty()) {
                Add({Instr_MOVEST(Register(a))});
                registers_[a] = stack_.back();
                stack_.pop_back();
            }
            return;
        case 8:
            if (!stack_.empty()) {
                Add({Instr_POP_S(1)});
                stack_.pop_back();
            }
            return;
        case 9:
            if (!stack_.empty()) {
                const TVelkarnStackOperand from = entry();
                Add({Instr_MOVES(from, Register(a))});
                // Offsets in scModule count from the bottom of the stack, so they serve as indices
                // into stack_ as well. The entry stays where it is.
                registers_[a] = stack_[from.Offset];
            }
            return;
        case 10:
        case 11:
            if (!stack_.empty() && registers_[a] != Holds::Nothing) {
                const TVelkarnStackOperand into = entry();
                const bool moves = Pick(0, 1);
                Add({moves ? Instr_MOVER_S(Register(a), into) : Instr_COPYR_S(Register(a), into)});
                // Writing over an entry may let go of the last reference to a node, which a later
                // count would show.
                stack_[into.Offset] = registers_[a];
                if (moves)
                    registers_[a] = Holds::Nothing;
            }
            return;
        case 12:
            if (stack_.size() >= 2) {
                // The upper bound leaves out the top entry, which is the one being moved. With two
                // entries, only offset 0 can be chosen.
                const TVelkarnStackOperand into{scModule, Pick(0, int(stack_.size()) - 2)};
                Add({Instr_MOVES_S(into)});
                stack_[into.Offset] = stack_.back();
                stack_.pop_back();
            }
            return;
        case 13:
            if (registers_[a] == Holds::String && registers_[b] == Holds::String) {
                Add({Instr_ADDS(Register(a), Register(b), Register(c))});
                registers_[c] = Holds::String;
            }
            return;
        case 14:
            if (registers_[a] == Holds::Int && registers_[b] == Holds::Int) {
                Add({Instr_ADDI(Register(a), Register(b), Register(c))});
                registers_[c] = Holds::Int;
            }
            return;
        case 15:
            if (registers_[a] == Holds::Node) {
                // a and b may be the same register; the label then takes the place of the node it
                // was read from.
                Add({Instr_XFGET(*Node().HasFieldID("LABEL"), Register(a), Register(b))});
                registers_[b] = Holds::String;
            }
            return;
        case 16:
            // A branch over ints, which leaves the kinds as they are on both ways.
            if (registers_[a] == Holds::Int && registers_[b] == Holds::Int) {
                const int over = Pick(1, 3);
                // The target is the index just past the skipped loads. With 10 instructions so far
                // and over at 3, the compare is 10, the jump 11, the loads 12 to 14 and the target
                // 15. The size is read before Add appends anything.
                Add({Instr_CMPI(Register(a), Register(a)),
                     Instr_JE(static_cast<uint32_t>(code_.size()) + 2 + static_cast<uint32_t>(over))});
                for (int skipped = 0; skipped < over; ++skipped)
                    Add({Instr_INT(skipped, Register(b))});
            }
            return;
        case 17: {
            // Nothing above the registers that the call gives back is known afterwards.
            const int high = Pick(0, 3);
            // The function writes over register 1, so with high at 1 or more the call has to bring
            // the old value back. With high at 1, registers 0 and 1 keep their kinds, and 2 and 3
            // become Nothing.
            Add({Instr_CALL(1, Register(high), 1, 0)});
            stack_.push_back(Holds::Int);
            for (int number = high + 1; number < 4; ++number)
                registers_[number] = Holds::Nothing;
            return;
        }
        default: Add({Instr_INT_S(0), Count()}); stack_.push_back(Holds::Int);
        }
    }

    static TVelkarnRegister Register(int index) {
        return static_cast<TVelkarnRegister>(FirstExpressionRegister + index);
    }
    const TVelkarnHostObjectType& Node() const { return *test_.FindHostType("Node"); }
    TVelkarnInstruction Count() const { return Instr_XCALL(test_.FindHostFunction("nodes")); }
    // Both ends are included, and low must not exceed high. The standard leaves the distribution's
    // algorithm open, so a seed may give other code with another standard library.
    int Pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
    void Add(std::initializer_list<TVelkarnInstruction> instructions) { code_.insert(code_.end(), instructions); }

    std::mt19937 random_;
    const TVelkarnLibrary& test_;
    TVelkarnInstructionArray code_;
    // Zero is Holds::Nothing, so no register counts as filled at the start.
    Holds registers_[4] = {};
    std::vector<Holds> stack_;
};

// The stack that the code leaves as its module's initialisation code, bottom first.
std::string StackLeftBy(TestEngine& engine, const TVelkarnInstructionArray& code, TVelkarnFolding folding,
                        std::string* listing = nullptr) {
    auto module = std::make_unique<TVelkarnModule>(&engine, "main");
    for (TVelkarnInstruction instruction : code) {
        // Lines start at 101 for instruction 0. The count is read before the instruction is added.
        instruction.SetCodeLine(101 + module->Instructions.Count());
        module->Instructions.AddInstruction(instruction);
        if (listing)
            *listing += InstructionToString(instruction) + "\n";
    }
    // The literals that STRL and STRL_S name by index: 0 is 'n' and 1 is 's'.
    module->StringTable = {"n", "s"};
    module->Compiled = true;
    engine.AddModule(std::move(module));
    engine.InstallVirtualMachine(folding);
    TVelkarnStack& stack = engine.VirtualMachine()->GetStack();
    std::string text;
    // Peek(0) is the top, so counting down from Count() - 1 starts at the bottom.
    for (int32_t depth = stack.Count() - 1; depth >= 0; --depth)
        text += Describe(stack.Peek(depth)) + (depth ? " " : "");
    return text;
}

// The code is made afresh for each engine, because its instructions point to types and functions
// of that engine's own test library. The same seed gives the same sequence both times.
std::string StackLeftBy(uint32_t seed, TVelkarnFolding folding, std::string* listing = nullptr) {
    TestEngine engine;
    return StackLeftBy(engine, RandomCode(seed, *engine.FindLibrary("test")).Make(), folding, listing);
}

// Strings in every register, kept over a long stretch, make the pass give up on the module. A node that a call keeps
// and a load then writes over must still go where it would.
TEST(FoldedLifetimes, StayTheSameWhereTheWorkOfFindingThemIsTooMuch) {
    for (const TVelkarnFolding folding : {TVelkarnFolding::Off, TVelkarnFolding::On}) {
        TestEngine engine;
        const TVelkarnLibrary& test = *engine.FindLibrary("test");
        const TVelkarnHostObjectType& node = *test.FindHostType("Node");
        const TVelkarnInstruction count = Instr_XCALL(test.FindHostFunction("nodes"));
        constexpr TVelkarnRegister A = FirstExpressionRegister;
        TVelkarnInstructionArray code = {Instr_JMP(3), Instr_STR(A), Instr_RET(), Instr_STRL_S(1)};
        // Fills the registers from entry 0, the 's' pushed just before.
        for (TVelkarnRegister number = 0; number < RegisterCount; ++number)
            code.push_back(Instr_COPYS({scModule, 0}, number));
        for (int filler = 0; filler < 2'000; ++filler)
            code.insert(code.end(), {Instr_INT_S(0), Instr_POP_S(1)});
        code.insert(code.end(),
                    {Instr_EXT_S(&node), Instr_INT_S(1), Instr_STRL_S(0), Instr_XCALL(node.FindStaticMethod("NEW")),
                     Instr_MOVEST(A), Instr_INT_S(0), count, Instr_CALL(1, A, 0, 0), Instr_INT_S(0), count,
                     Instr_XFGET(*node.HasFieldID("LABEL"), A, A + 1), Instr_STRL(1, A), Instr_MOVER_ST(A),
                     Instr_INT_S(0), count});
        // The first 2 is counted with the new node in A, and the second after a call that wrote a
        // string over A but had to keep the node. The literal then replaces the node, which leaves
        // 1.
        EXPECT_EQ(StackLeftBy(engine, code, folding), "'s' 2 2 's' 1")
            << (folding == TVelkarnFolding::On ? "folded" : "unfolded");
    }
}

TEST(FoldedLifetimes, CountTheSameLiveNodesAsTheInstructions) {
    for (uint32_t seed = 0; seed < 20'000; ++seed) {
        const std::string unfolded = StackLeftBy(seed, TVelkarnFolding::Off);
        // The listing is built only in a further run after a mismatch, which spares the other runs
        // the work.
        if (unfolded != StackLeftBy(seed, TVelkarnFolding::On)) {
            std::string listing;
            ADD_FAILURE() << "seed " << seed << " leaves " << unfolded << " unfolded, and "
                          << StackLeftBy(seed, TVelkarnFolding::On, &listing) << " folded:\n"
                          << listing;
            return;
        }
    }
}

} // namespace
} // namespace velkarn
