// What the table of stack effects says of an instruction, against what the machine does when it runs one.
#include "engine/code/StackEffect.h"
#include "engine/binding/Callable.h"
#include "tests/engine/Assembled.h"

namespace velkarn {
namespace {

using StackEffect = Assembled;
WITH_AND_WITHOUT_FOLDING(StackEffect);

using Effect = TVelkarnStackEffect;

TEST_P(StackEffect, IsWhatTheMachineDoes) {
    const TVelkarnHostCallableBase& length = *engine.FindLibrary("core.std")->FindHostFunction("LENGTH");
    const TVelkarnHostCallableBase& sum = *test.FindHostFunction("SUM");
    const TVelkarnHostCallableBase& tag = *node.FindMethod("TAG");
    // Six ints, a string and a node lie on the stack; the registers hold an int, the string, the node and a table.
    // The function at 1 gives an int, the one at 3 nothing.
    Code start = {Instr_JMP(4), Instr_INT_S(7), Instr_RET(), Instr_RET()};
    for (int64_t number = 1; number <= 6; ++number)
        start.push_back(Instr_INT_S(number));
    start.insert(start.end(),
                 {Instr_STRL_S(Literal("text")), Instr_EXT_S(&node), Instr_INT(0, A), Instr_STRL(0, B),
                  Instr_XPGET(test.FindProperty("root"), C), Instr_XPGET(test.FindProperty("table"), C + 1)});
    // The entry of a result and the arguments of a host routine.
    const Code string = {Instr_INT_S(0), Instr_COPYR_ST(B)};
    const Code list = {Instr_INT_S(0), Instr_VASTART(4, false), Instr_VA_I16S(A), Instr_INT_S(1)};
    const Code method = {Instr_STR_S(), Instr_COPYR_ST(B)};
    const struct {
        TVelkarnInstruction Instruction;
        Effect Is;
        Code Before{};
    } cases[] = {
        {Instr_INT_S(1), {Effect::Plain, 0, 1}},
        {Instr_COPYS_ST({scTop, -1}), {Effect::Plain, 0, 1}},
        {Instr_MOVER_ST(B), {Effect::Plain, 0, 1}},
        {Instr_VASTART(4, false), {Effect::Plain, 0, 1}},
        {Instr_MOVES_S({scBottom, 0}), {Effect::Plain, 1, 0}},
        {Instr_MOVEST(A), {Effect::Plain, 1, 0}},
        {Instr_POP_S(3), {Effect::Plain, 3, 0}},
        {Instr_POP_S(-2), {.Sort = Effect::CutToCount, .Remaining = 2}},
        {Instr_EXT(&node, A), {Effect::Plain, 0, 0}},
        {Instr_XISET(A, B, C + 1), {Effect::Plain, 0, 0}},
        {Instr_COPYR_S(A, {scTop, 0}), {Effect::Plain, 0, 0}},
        {Instr_CALL(1, A, 1, 2), {Effect::Call, 2, 1}},
        {Instr_CALL(3, A, 0, 2), {Effect::Call, 2, 0}},
        {Instr_CALL(3, A, 2, 2), {Effect::Call, 2, 0}}, // Only a count of one gives a result.
        {Instr_FCALL(1, 0, A, 1, 2), {Effect::Call, 2, 1}},
        {Instr_CALL(3, A, 0, -1), {Effect::Irregular}},
        {Instr_XCALL(&length), {Effect::Plain, 2, 1}, string},
        {Instr_XCALL(&sum), {Effect::Plain, 3, 1}, list},
        {Instr_XCALL_M(&tag, C), {Effect::Plain, 2, 1}, method},
        // In the initialisation code, each of these is a fault.
        {Instr_RET(), {Effect::Return}},
        {Instr_CALL_D(3, 0, 0, 0, 0), {Effect::CallInFrame}},
        {Instr_NOOP(0, nullptr, 0, 0), {Effect::Fault}},
        {TVelkarnInstruction(TVelkarnInstructionCode(999)), {Effect::Fault}},
    };
    for (const auto& [instruction, effect, before] : cases) {
        SCOPED_TRACE(InfoOf(instruction.Code()).Name);
        EXPECT_EQ(StackEffectOf(instruction), effect);
        Code code = start;
        code.insert(code.end(), before.begin(), before.end());
        const std::string started = Run(code);
        ASSERT_TRUE(engine.IsLocked()) << started;
        const int32_t depth = engine.VirtualMachine()->GetStack().Count();
        code.push_back(instruction);
        const std::string outcome = Run(code);
        if (effect.IsCount() || effect.Sort == Effect::CutToCount) {
            ASSERT_TRUE(engine.IsLocked()) << outcome;
            const int32_t count = engine.VirtualMachine()->GetStack().Count();
            EXPECT_EQ(effect.IsCount() ? count - depth : count,
                      effect.IsCount() ? effect.Pushes - effect.Pops : effect.Remaining);
        } else if (effect.Sort != Effect::Irregular) {
            EXPECT_FALSE(engine.IsLocked()) << outcome;
        }
    }
}

} // namespace
} // namespace velkarn
