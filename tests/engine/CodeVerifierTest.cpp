// Code that is put together by hand, as a damaged or crafted file can hold it, and what the check of it says.
#include "engine/modules/CodeVerifier.h"
#include "tests/engine/Assembled.h"
#include "tests/engine/Describe.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestLibrary.h"

namespace velkarn {
namespace {

constexpr TVelkarnRegister A = 2, B = 3, C = 4;
constexpr TVelkarnTypeSpec Int = BuiltInTypeSpec(btInt);

TVelkarnStackOperand Entry(TVelkarnScope scope, int32_t offset) {
    return {scope, offset};
}

// A public function: its entry, its parameters and its result, if any.
struct Function {
    int32_t Entry;
    TVelkarnParameters Parameters{};
    std::optional<TVelkarnTypeSpec> Result{};
};

class Verifier : public testing::Test {
protected:
    // What the check says of the code.
    std::string Check(const TVelkarnInstructionArray& code, const std::vector<Function>& functions = {}) {
        module_ = std::make_unique<TVelkarnModule>(&engine, "main");
        module_->RequiredLibraries = {engine.FindLibrary("core.std"), &test};
        for (const TVelkarnInstruction& instruction : code)
            module_->Instructions.AddInstruction(instruction);
        for (const Function& given : functions) {
            TVelkarnFunction& function = module_->PublicFunctions.emplace_back(*module_, "F");
            function.EntryIndex = given.Entry;
            function.Prototype = given.Parameters;
            if (given.Result)
                function.ReturnTypes = {*given.Result};
        }
        return ErrorOf([&] { VerifyCode(*module_); });
    }

    // Whether the check refuses the code for what its proof would cost.
    bool RefusedForItsCost(const TVelkarnInstructionArray& code) {
        Check(code);
        try {
            VerifyCode(*module_);
        } catch (const EVelkarnRefusedCode& refusal) {
            return refusal.Reason == TVelkarnRefusal::TooCostly;
        } catch (const EVelkarnVerificationException&) {
        }
        return false;
    }

    // Code that begins with initialisation code that leaves nothing.
    std::string CheckFunction(TVelkarnInstructionArray body, TVelkarnParameters parameters = {},
                              std::optional<TVelkarnTypeSpec> result = {}) {
        body.insert(body.begin(), Instr_JMP(-2));
        return Check(body, {{1, std::move(parameters), result}});
    }

    TestEngine engine;
    const TVelkarnLibrary& test = *engine.FindLibrary("test");
    const TVelkarnHostObjectType& node = *test.FindHostType("Node");
    TVelkarnLibraryProperty& root = *test.FindProperty("root");
    TVelkarnLibraryProperty& title = *test.FindProperty("title");
    const TVelkarnHostCallableBase& tag = *node.FindMethod("TAG");
    const TVelkarnHostCallableBase& sum = *test.FindHostFunction("SUM");
    const TVelkarnHostCallableBase& length = *engine.FindLibrary("core.std")->FindHostFunction("LENGTH");
    std::unique_ptr<TVelkarnModule> module_;
};

constexpr const char* Refused = "EVelkarnVerificationException: Corrupted file.";
constexpr const char* Accepted = "no error";

TEST_F(Verifier, RefusesCodeThatWouldReadAValueAsWhatItIsNot) {
    const std::pair<const char*, TVelkarnInstructionArray> cases[] = {
        {"an object added as a string", {Instr_XPGET(&root, A), Instr_ADDS(A, A, C), Instr_RET()}},
        {"a field of a register that nothing has written", {Instr_XFGET(0, C, C + 1), Instr_RET()}},
        {"a string compared as an int", {Instr_STRL(0, A), Instr_INT(1, B), Instr_CMPI(A, B), Instr_RET()}},
        {"an int taken as a float", {Instr_INT(1, A), Instr_NEGF(A), Instr_RET()}},
        {"a string that was handed on", {Instr_STRL(0, A), Instr_XPSET(&title, A), Instr_ADDS(A, A, B), Instr_RET()}},
        {"a method of another type",
         {Instr_XPGET(&title, A), Instr_STR_S(), Instr_STR_S(), Instr_XCALL_M(&tag, A), Instr_POP_S(1), Instr_RET()}},
        {"an int where a host routine takes a string",
         {Instr_INT_S(0), Instr_INT_S(5), Instr_XCALL(&length), Instr_POP_S(1), Instr_RET()}},
        {"a field that the type does not have", {Instr_XPGET(&root, A), Instr_XFGET(1000, A, B), Instr_RET()}},
        {"a float stored into an int field",
         {Instr_XPGET(&root, A), Instr_FLT(1, B), Instr_XFSET(0, A, B), Instr_RET()}},
        {"a property that scripts may not set", {Instr_EXT(&node, A), Instr_XPSET(&root, A), Instr_RET()}},
        {"an element of what has none", {Instr_XPGET(&root, A), Instr_INT(0, B), Instr_XIGET(B, A, C), Instr_RET()}},
    };
    for (const auto& [what, body] : cases)
        EXPECT_EQ(CheckFunction(body), Refused) << what;
    EXPECT_EQ(CheckFunction({Instr_XPGET(&root, A), Instr_XFGET(0, A, B), Instr_INCI(B), Instr_XFSET(0, A, B),
                             Instr_STRL(0, C), Instr_XPSET(&title, C), Instr_RET()}),
              Accepted);
}

TEST_F(Verifier, RefusesOperandsOutsideTheStack) {
    const std::pair<const char*, TVelkarnStackOperand> cases[] = {
        {"far below the bottom", Entry(scBottom, -100'000'000)},
        {"counted from the bottom at all", Entry(scBottom, 0)},
        {"far above the top", Entry(scTop, 100'000'000)},
        {"a parameter that there is not", Entry(scParameters, -100'000)},
        {"the frame itself", Entry(scParameters, 0)},
        {"a local that there is not", Entry(scLocals, 100'000)},
        {"a global that there is not", Entry(scModule, 3)},
        {"a scope that there is not", Entry(TVelkarnScope(7), 0)},
    };
    for (const auto& [what, operand] : cases) {
        EXPECT_EQ(CheckFunction({Instr_INT_S(1), Instr_COPYS(operand, A), Instr_POP_S(1), Instr_RET()}, {Int}), Refused)
            << what;
        EXPECT_EQ(Check({Instr_INT_S(1), Instr_COPYS(operand, A)}), Refused) << what << ", initialising";
    }
    EXPECT_EQ(CheckFunction({Instr_INT_S(1), Instr_COPYS_ST(Entry(scTop, 0)), Instr_POP_S(2), Instr_RET()}), Refused)
        << "the entry that is about to be pushed";
    // The same operands, each naming an entry that is there.
    for (const TVelkarnStackOperand operand : {Entry(scTop, 0), Entry(scParameters, -1), Entry(scLocals, 0)})
        EXPECT_EQ(
            CheckFunction({Instr_INT_S(1), Instr_COPYS(operand, A), Instr_INCI(A), Instr_POP_S(1), Instr_RET()}, {Int}),
            Accepted);
    EXPECT_EQ(Check({Instr_INT_S(1), Instr_COPYS(Entry(scModule, 0), A), Instr_INCI(A)}), Accepted);
}

TEST_F(Verifier, RefusesPathsThatLeaveAFunctionOtherwiseThanByReturning) {
    const std::pair<const char*, TVelkarnInstructionArray> cases[] = {
        {"a jump past the end", {Instr_INT(1, A), Instr_JMP(5000), Instr_RET()}},
        {"a jump before the start", {Instr_INT(1, A), Instr_JMP(-100), Instr_RET()}},
        {"a jump to the end", {Instr_JMP(4), Instr_RET(), Instr_RET()}},
        {"a branch past the end", {Instr_INT(1, A), Instr_CMPI(A, A), Instr_JE(5000), Instr_RET()}},
        {"a pop of more than the function pushed", {Instr_INT_S(1), Instr_POP_S(1'000'000), Instr_RET()}},
        {"a pop of its parameter", {Instr_POP_S(1), Instr_RET()}},
        {"a pop of a negative count", {Instr_INT_S(1), Instr_POP_S(-1), Instr_RET()}},
        {"running off the end", {Instr_INT(1, A)}},
        {"a call in its own frame", {Instr_CALL_D(1, 0, 0, 0, 0), Instr_RET()}},
        {"two paths with stacks of different depths",
         {Instr_INT(1, A), Instr_CMPI(A, A), Instr_JE(5), Instr_INT_S(1), Instr_POP_S(0), Instr_RET()}},
        {"a loop that pushes", {Instr_INT_S(1), Instr_JMP(1)}},
    };
    for (const auto& [what, body] : cases)
        EXPECT_EQ(CheckFunction(body, {Int}), Refused) << what;
    EXPECT_EQ(Check({Instr_RET()}), Refused) << "a return from the initialisation code";
    EXPECT_EQ(Check({Instr_INT_S(1), Instr_JMP(7)}), Refused) << "a jump out of the initialisation code elsewhere";
    for (const int32_t end : {-2, 2})
        EXPECT_EQ(Check({Instr_INT_S(1), Instr_JMP(end)}), Accepted);
    EXPECT_EQ(Check({Instr_INT_S(1)}), Accepted);
    EXPECT_EQ(CheckFunction({Instr_INT(1, A), Instr_CMPI(A, A), Instr_JE(5), Instr_INT(2, A), Instr_RET()}, {Int}),
              Accepted);
}

// A loop that gives a string local an int on its first round, which the call of the next round would read as a string.
TEST_F(Verifier, FollowsEveryWayIntoALoop) {
    const auto loop = [&](TVelkarnInstruction store) {
        return CheckFunction({Instr_STR_S(), Instr_INT(0, A), Instr_INT(2, B), Instr_CMPI(A, B), Instr_JGE(13),
                              Instr_INT_S(0), Instr_COPYS_ST(Entry(scLocals, 0)), Instr_XCALL(&length), Instr_MOVEST(C),
                              store, Instr_INCI(A), Instr_JMP(4), Instr_POP_S(1), Instr_RET()});
    };
    EXPECT_EQ(loop(Instr_CLR(C)), Accepted);
    EXPECT_EQ(loop(Instr_MOVER_S(C, Entry(scLocals, 0))), Refused);
}

// A loop whose kinds settle one entry at a time: from the top down, each entry of a deep stack takes a copy of the one
// a stride below it, where paths meet, so that the string at the bottom reaches one more entry in each round.
TVelkarnInstructionArray Widening(int32_t depth, int32_t stride) {
    TVelkarnInstructionArray code(stride, Instr_STR_S());
    code.insert(code.end(), depth - stride, Instr_INT_S(0));
    for (int32_t entry = depth - 1; entry >= stride; --entry) {
        code.push_back(Instr_JE(static_cast<int32_t>(code.size()) + 1));
        code.push_back(Instr_COPYS(Entry(scModule, entry - stride), A));
        code.push_back(Instr_COPYR_S(A, Entry(scModule, entry)));
    }
    code.push_back(Instr_JE(depth));
    return code;
}

TEST_F(Verifier, RefusesCodeWhoseProofWouldTakeTooLong) {
    // Entries next to each other, and each in a chunk of kinds of its own.
    for (const int32_t stride : {1, 16}) {
        EXPECT_TRUE(RefusedForItsCost(Widening(2'000, stride))) << stride;
        EXPECT_EQ(Check(Widening(30, stride)), Accepted) << stride;
    }
    EXPECT_FALSE(RefusedForItsCost({Instr_RET()})) << "refused for another reason";
}

// Paths that meet share the kinds that neither has changed, however deep the stack.
TEST_F(Verifier, SharesWhatPathsThatMeetHaveInCommon) {
    TVelkarnInstructionArray code(100'000, Instr_INT_S(1));
    for (int32_t index = 100'000; index < 200'000; ++index)
        code.push_back(Instr_JE(index + 1));
    EXPECT_EQ(Check(code), Accepted);
}

TEST_F(Verifier, FollowsCallsWithTheKindsOfTheirArgumentsAndResults) {
    // jmp -2; f: int f(int) { copys param; addi; mover.st; ret }; then the function under test.
    const auto withCallee = [](TVelkarnInstructionArray body) {
        TVelkarnInstructionArray code = {Instr_JMP(-2), Instr_COPYS(Entry(scParameters, -1), A), Instr_ADDI(A, A, A),
                                         Instr_MOVER_ST(A), Instr_RET()};
        code.insert(code.end(), body.begin(), body.end());
        return code;
    };
    const std::pair<const char*, TVelkarnInstructionArray> cases[] = {
        {"a string where the callee adds ints", {Instr_STR_S(), Instr_CALL(1, 1, 1, 1), Instr_POP_S(1), Instr_RET()}},
        {"more arguments than there are entries", {Instr_CALL(1, 1, 1, 1), Instr_POP_S(1), Instr_RET()}},
        {"its result taken as a string",
         {Instr_INT_S(2), Instr_CALL(1, 1, 1, 1), Instr_MOVEST(A), Instr_ADDS(A, A, A), Instr_RET()}},
        {"two billion parameters", {Instr_INT_S(2), Instr_CALL(1, 1, 1, INT32_MAX), Instr_RET()}},
        {"a register that the call does not keep",
         {Instr_INT(1, C), Instr_INT_S(2), Instr_CALL(1, B, 1, 1), Instr_POP_S(1), Instr_INCI(C), Instr_RET()}},
    };
    for (const auto& [what, body] : cases)
        EXPECT_EQ(Check(withCallee(body), {{5}}), Refused) << what;
    EXPECT_EQ(Check(withCallee({Instr_INT(1, B), Instr_INT_S(2), Instr_CALL(1, B, 1, 1), Instr_MOVEST(A),
                                Instr_ADDI(A, B, A), Instr_RET()}),
                    {{5}}),
              Accepted);

    // A function whose result is no int, or that leaves none.
    EXPECT_EQ(CheckFunction({Instr_STR_S(), Instr_RET()}, {}, Int), Refused);
    EXPECT_EQ(CheckFunction({Instr_RET()}, {}, Int), Refused);
    // One that never returns may promise anything.
    EXPECT_EQ(CheckFunction({Instr_CALL(1, 1, 1, 0), Instr_RET()}, {}, BuiltInTypeSpec(btString)), Accepted);
}

// The machine takes the counts of parameters and results from each call, so that one entry can serve functions of
// several shapes: it is checked once for each, with the frame of that shape.
TEST_F(Verifier, ChecksAnEntryOnceForEachShapeThatItIsCalledWith) {
    // jmp -2; f: adds its last parameter to itself and leaves that; then the function under test.
    const auto withCallee = [](TVelkarnInstructionArray body) {
        TVelkarnInstructionArray code = {Instr_JMP(-2), Instr_COPYS(Entry(scParameters, -1), A), Instr_ADDI(A, A, A),
                                         Instr_MOVER_ST(A), Instr_RET()};
        code.insert(code.end(), body.begin(), body.end());
        return code;
    };
    const auto twice = [&](TVelkarnInstruction second, TVelkarnInstruction call) {
        return Check(withCallee({Instr_INT_S(2), Instr_CALL(1, 1, 1, 1), second, call, Instr_POP_S(1), Instr_RET()}),
                     {{5}});
    };
    EXPECT_EQ(twice(Instr_INT_S(2), Instr_CALL(1, 1, 1, 2)), Accepted) << "another count of parameters";
    EXPECT_EQ(twice(Instr_INT_S(2), Instr_CALL(1, 1, 0, 1)), Accepted) << "no result where there is one";
    EXPECT_EQ(twice(Instr_STR_S(), Instr_CALL(1, 1, 1, 2)), Refused) << "a string as the last of two";
    EXPECT_EQ(twice(Instr_INT_S(2), Instr_CALL(1, 1, 1, 0)), Refused) << "no parameter where it reads one";

    // Public functions, whose shapes the host takes from their prototypes.
    const TVelkarnInstructionArray callee = withCallee({});
    EXPECT_EQ(Check(callee, {{1, {Int}, Int}, {1, {Int, Int}, Int}, {1, {Int}}}), Accepted);
    EXPECT_EQ(Check(callee, {{1, {Int}, Int}, {1, {}, Int}}), Refused);
}

TEST_F(Verifier, HoldsTheGlobalsToTheKindsThatTheirInitialisersLeave) {
    // int g = 1; int second = f(); int f() { return g; }, and a function that writes the global.
    const auto module = [](TVelkarnInstruction write) {
        return TVelkarnInstructionArray{Instr_INT_S(1),
                                        Instr_CALL(3, 1, 1, 0),
                                        Instr_JMP(-2),
                                        Instr_COPYS(Entry(scModule, 0), A),
                                        Instr_MOVER_ST(A),
                                        Instr_RET(),
                                        Instr_STRL(0, A),
                                        write,
                                        Instr_COPYS(Entry(scModule, 1), B),
                                        Instr_INCI(B),
                                        Instr_RET()};
    };
    EXPECT_EQ(Check(module(Instr_MOVER_S(A, Entry(scModule, 0))), {{6}}), Refused);
    EXPECT_EQ(Check(module(Instr_CLR(A)), {{6}}), Accepted);
    // A public variable is what it says it is.
    TVelkarnVariable& variable = module_->PublicValues.emplace_back(*module_, "SECOND");
    variable.Index = 1;
    variable.VariableType = BuiltInTypeSpec(btString);
    EXPECT_EQ(ErrorOf([&] { VerifyCode(*module_); }), Refused);

    // Another module may store any node into a public variable of that type, though this one stores a leaf.
    const TVelkarnHostObjectType& leaf = *test.FindHostType("Leaf");
    const TVelkarnFieldID shade = *leaf.HasFieldID("SHADE");
    EXPECT_EQ(Check({Instr_EXT_S(&leaf), Instr_JMP(-2), Instr_COPYS(Entry(scModule, 0), A), Instr_XFGET(shade, A, B),
                     Instr_RET()},
                    {{2}}),
              Accepted);
    TVelkarnVariable& node = module_->PublicValues.emplace_back(*module_, "N");
    node.VariableType = ExtTypeSpec(this->node);
    EXPECT_EQ(ErrorOf([&] { VerifyCode(*module_); }), Refused);
}

TEST_F(Verifier, HoldsListsToTheBlocksThatTheyArePassedIn) {
    // sum(1, 2): the count of the elements follows their block.
    const auto call = [&](TVelkarnInstruction start, TVelkarnInstruction element, int64_t count) {
        return TVelkarnInstructionArray{
            Instr_INT_S(0),   start,          Instr_INT(1, A), element, element, Instr_INT_S(count), Instr_XCALL(&sum),
            Instr_VAFINISH(), Instr_POP_S(1), Instr_RET()};
    };
    EXPECT_EQ(CheckFunction(call(Instr_VASTART(4, false), Instr_VA_I16S(A), 2)), Accepted);
    EXPECT_EQ(CheckFunction(call(Instr_VASTART(4, false), Instr_VA_I16S(A), 3)), Refused) << "a count too high";
    EXPECT_EQ(CheckFunction(call(Instr_VASTART(4, false), Instr_VA_I8(A), 2)), Refused) << "elements too narrow";
    EXPECT_EQ(CheckFunction(call(Instr_VASTART_T(2, 0, 0), Instr_VAT_I(A), 2)), Refused) << "an untyped list";
    EXPECT_EQ(CheckFunction(call(Instr_INT_S(2), Instr_VA_I16S(A), 2)), Refused) << "no block";
    // A block can be moved, but a copy of one is empty.
    const auto passAgain = [&](TVelkarnInstruction push) {
        return CheckFunction({Instr_INT_S(0), Instr_VASTART(4, false), Instr_INT(1, A), Instr_VA_I16S(A),
                              Instr_VA_I16S(A), Instr_MOVEST(B), push, Instr_INT_S(2), Instr_XCALL(&sum),
                              Instr_VAFINISH(), Instr_POP_S(1), Instr_CLR(B), Instr_RET()});
    };
    EXPECT_EQ(passAgain(Instr_MOVER_ST(B)), Accepted);
    EXPECT_EQ(passAgain(Instr_COPYR_ST(B)), Refused);
}

// A file whose code passes every check of its own operands, but not the check of the whole.
// render() and update(dt) count a global up, and count(a, b) gives it too, all from one entry.
using SharedEntry = Assembled;

TEST_P(SharedEntry, RunsEachFunctionWithTheShapeOfItsCall) {
    TVelkarnModule& module = Assemble({Instr_INT_S(7), Instr_JMP(-2), Instr_INCI_S(Entry(scModule, 0)),
                                       Instr_COPYS(Entry(scModule, 0), A), Instr_MOVER_ST(A), Instr_RET()});
    const std::pair<const char*, TVelkarnParameters> shapes[] = {
        {"RENDER", {}}, {"UPDATE", {Int}}, {"COUNT", {Int, Int}}};
    for (const auto& [name, parameters] : shapes) {
        TVelkarnFunction& function = module.PublicFunctions.emplace_back(module, name);
        function.EntryIndex = 2;
        function.Prototype = parameters;
    }
    module.PublicFunctions.back().ReturnTypes = {Int};
    EXPECT_EQ(ErrorOf([&] { VerifyCode(module); }), Accepted);

    ASSERT_EQ(Start(), "7");
    EXPECT_EQ(Call("RENDER"), "nil");
    EXPECT_EQ(Call("UPDATE", {MakeIntValue(16)}), "nil");
    EXPECT_EQ(Call("COUNT", {MakeIntValue(1), MakeIntValue(2)}), "10");
    EXPECT_EQ(Stack(), "10");
}

WITH_AND_WITHOUT_FOLDING(SharedEntry);

TEST(CompiledFile, ThatCannotBeProvenSafeIsCorrupted) {
    TestEngine engine;
    std::string file;
    {
        TVelkarnModule& compiled =
            engine.LoadModuleFromStream("loadlibrary \"test\"\npublic int f(int n) { return n + 1; }", "compiled");
        compiled.Instructions.Records()[2] = Instr_POP_S(1'000'000);
        file = ModuleFile(compiled);
    }
    EXPECT_EQ(ErrorOf([&] { engine.LoadModuleFromStream(file, "loaded"); }), Refused);
    EXPECT_EQ(engine.FindModule("loaded", false), nullptr);
}

} // namespace
} // namespace velkarn
