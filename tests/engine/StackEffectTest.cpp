// What the table of stack effects says of an instruction, against what the machine does when it runs one and what the
// check of compiled code finds that it does.
#include "engine/code/StackEffect.h"
#include "engine/binding/Callable.h"
#include "engine/modules/CodeVerifier.h"
#include "tests/engine/Assembled.h"

namespace velkarn {
namespace {

class StackEffect : public Assembled {
protected:
    // The depth at which the check of compiled code finds the initialisation code to end, which is the count of the
    // module's globals: the least index that a public variable cannot have. None if it refuses the code for another
    // reason.
    std::optional<int64_t> ProvenDepth(const Code& code) {
        Reset();
        TVelkarnModule& module = Assemble(code);
        TVelkarnVariable& variable = module.PublicValues.emplace_back(module, "V");
        variable.VariableType = BuiltInTypeSpec(btUnknown);
        for (;; ++variable.Index) {
            try {
                VerifyCode(module);
            } catch (const EVelkarnUnprovenCode& refusal) {
                if (refusal.Rule != TVelkarnProofRule::NoSuchGlobal)
                    return std::nullopt;
                return variable.Index;
            }
        }
    }
};
WITH_AND_WITHOUT_FOLDING(StackEffect);

using Effect = TVelkarnStackEffect;

TEST_P(StackEffect, IsWhatTheMachineDoesAndWhatTheCheckFinds) {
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
    std::vector<std::string> proven;
    for (const auto& [instruction, effect, before] : cases) {
        const std::string name = InfoOf(instruction.Code()).Name;
        SCOPED_TRACE(name);
        EXPECT_EQ(StackEffectOf(instruction), effect);
        Code code = start;
        code.insert(code.end(), before.begin(), before.end());
        const std::string started = Run(code);
        ASSERT_TRUE(engine.IsLocked()) << started;
        const int32_t depth = engine.VirtualMachine()->GetStack().Count();
        const std::optional<int64_t> provenBefore = ProvenDepth(code);
        EXPECT_EQ(provenBefore, depth);
        code.push_back(instruction);
        // Where the check accepts the instruction, the depth changes by as much as the table says.
        if (const std::optional<int64_t> provenAfter = ProvenDepth(code); provenAfter && provenBefore) {
            EXPECT_TRUE(effect.IsCount());
            EXPECT_EQ(*provenAfter - *provenBefore, effect.Pushes - effect.Pops);
            proven.push_back(name);
        }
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
    // The others are refused: a pop of a negative count, a call of two results, of a negative count of parameters or in
    // its own frame, a function of a module that is not required, an operand counted from the bottom, a return from
    // the initialisation code, and what the machine does not run.
    EXPECT_EQ(proven, (std::vector<std::string>{"tiINT_S", "tiCOPYS_ST", "tiMOVER_ST", "tiVASTART", "tiMOVEST",
                                                "tiPOP_S", "tiEXT", "tiXISET", "tiCOPYR_S", "tiCALL", "tiCALL",
                                                "tiXCALL", "tiXCALL", "tiXCALL_M"}));
}

} // namespace
} // namespace velkarn
