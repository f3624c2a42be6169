// Code that is put together by hand, as a damaged or crafted file can hold it, and what the check of it says.
#include "engine/modules/CodeVerifier.h"
#include "tests/engine/Assembled.h"
#include "tests/engine/Describe.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestLibrary.h"

#include <gmock/gmock.h>

namespace velkarn {
namespace {

using enum TVelkarnProofRule;
constexpr TVelkarnRegister A = 2, B = 3, C = 4;
constexpr TVelkarnTypeSpec Int = BuiltInTypeSpec(btInt);

TVelkarnStackOperand Entry(TVelkarnScope scope, int32_t offset) {
    return {scope, offset};
}

constexpr const char* Accepted = "no error";

// The rule that the code breaks, and at which instruction if one is to blame.
std::string Refused(TVelkarnProofRule rule, int32_t at = -1) {
    return std::string("refused: ") + NameOf(rule) + (at >= 0 ? " at " + std::to_string(at) : "");
}

// A public function: its entry, its parameters and its result, if any.
struct Function {
    int32_t Entry;
    TVelkarnParameters Parameters{};
    std::optional<TVelkarnTypeSpec> Result{};
};

class Verifier : public testing::Test {
protected:
    // What the check says of the code: Accepted, or why not.
    std::string Check(const TVelkarnInstructionArray& code, const std::vector<Function>& functions = {}) {
        module_ = std::make_unique<TVelkarnModule>(&engine, "main");
        module_->RequiredLibraries = {engine.FindLibrary("core.std"), &test};
        module_->RequiredModules = required_;
        for (const TVelkarnInstruction& instruction : code)
            module_->Instructions.AddInstruction(instruction);
        for (const Function& given : functions) {
            TVelkarnFunction& function = module_->PublicFunctions.emplace_back(*module_, "F");
            function.EntryIndex = given.Entry;
            function.Prototype = given.Parameters;
            if (given.Result)
                function.ReturnTypes = {*given.Result};
        }
        return CheckAgain();
    }

    // The same module, changed.
    std::string CheckAgain(int32_t first = 0) {
        try {
            VerifyCode(*module_);
            return Accepted;
        } catch (const EVelkarnUnprovenCode& refusal) {
            return Refused(refusal.Rule, refusal.Instruction - first);
        }
    }

    // Whether the check refuses the code for what its proof would cost.
    bool RefusedForItsCost(const TVelkarnInstructionArray& code) { return Check(code).starts_with(Refused(TooCostly)); }

    // Code that begins with initialisation code that leaves nothing. Instructions are counted from the body's first.
    std::string CheckFunction(TVelkarnInstructionArray body, TVelkarnParameters parameters = {},
                              std::optional<TVelkarnTypeSpec> result = {}) {
        body.insert(body.begin(), Instr_JMP(-2));
        Check(body, {{1, std::move(parameters), result}});
        return CheckAgain(1);
    }

    TestEngine engine;
    const TVelkarnLibrary& test = *engine.FindLibrary("test");
    const TVelkarnHostObjectType& node = *test.FindHostType("Node");
    TVelkarnLibraryProperty& root = *test.FindProperty("root");
    TVelkarnLibraryProperty& title = *test.FindProperty("title");
    TVelkarnLibraryProperty& table = *test.FindProperty("table");
    TVelkarnLibraryProperty& anything = *test.FindProperty("anything");
    const TVelkarnHostCallableBase& tag = *node.FindMethod("TAG");
    const TVelkarnHostCallableBase& sum = *test.FindHostFunction("SUM");
    const TVelkarnHostCallableBase& adopt = *test.FindHostFunction("ADOPT");
    const TVelkarnHostCallableBase& length = *engine.FindLibrary("core.std")->FindHostFunction("LENGTH");
    std::unique_ptr<TVelkarnModule> module_;
    std::vector<const TVelkarnModule*> required_;
};

// A refused case and why.
struct Refusal {
    const char* What;
    TVelkarnInstructionArray Code;
    std::string Why;
};

TEST_F(Verifier, RefusesCodeThatWouldReadAValueAsWhatItIsNot) {
    const Refusal cases[] = {
        {"an object added as a string",
         {Instr_XPGET(&root, A), Instr_ADDS(A, A, C), Instr_RET()},
         Refused(WrongKind, 1)},
        {"a field of a register that nothing has written",
         {Instr_XFGET(0, C, C + 1), Instr_RET()},
         Refused(WrongKind, 0)},
        {"a string compared as an int",
         {Instr_STRL(0, A), Instr_INT(1, B), Instr_CMPI(A, B), Instr_RET()},
         Refused(WrongKind, 2)},
        {"an int taken as a float", {Instr_INT(1, A), Instr_NEGF(A), Instr_RET()}, Refused(WrongKind, 1)},
        {"a string that was handed on",
         {Instr_STRL(0, A), Instr_XPSET(&title, A), Instr_ADDS(A, A, B), Instr_RET()},
         Refused(WrongKind, 2)},
        {"a method of another type",
         {Instr_XPGET(&title, A), Instr_STR_S(), Instr_STR_S(), Instr_XCALL_M(&tag, A), Instr_POP_S(1), Instr_RET()},
         Refused(WrongKind, 3)},
        {"an int where a host routine takes a string",
         {Instr_INT_S(0), Instr_INT_S(5), Instr_XCALL(&length), Instr_POP_S(1), Instr_RET()},
         Refused(WrongKind, 2)},
        {"a field that the type does not have",
         {Instr_XPGET(&root, A), Instr_XFGET(1000, A, B), Instr_RET()},
         Refused(NoSuchMember, 1)},
        {"a float stored into an int field",
         {Instr_XPGET(&root, A), Instr_FLT(1, B), Instr_XFSET(0, A, B), Instr_RET()},
         Refused(WrongKind, 2)},
        {"a property that scripts may not set",
         {Instr_EXT(&node, A), Instr_XPSET(&root, A), Instr_RET()},
         Refused(ReadOnly, 1)},
        {"an element of what has none",
         {Instr_XPGET(&root, A), Instr_INT(0, B), Instr_XIGET(B, A, C), Instr_RET()},
         Refused(NoSuchMember, 2)},
    };
    for (const auto& [what, body, why] : cases)
        EXPECT_EQ(CheckFunction(body), why) << what;
    EXPECT_EQ(CheckFunction({Instr_XPGET(&root, A), Instr_XFGET(0, A, B), Instr_INCI(B), Instr_XFSET(0, A, B),
                             Instr_STRL(0, C), Instr_XPSET(&title, C), Instr_RET()}),
              Accepted);
}

// Each of these is accepted, and refused once one of its instructions is replaced by another.
TEST_F(Verifier, AcceptsElementsFlagsAndHostControlOfTheKindsThatTheyNeed) {
    const struct {
        const char* What;
        TVelkarnInstructionArray Body;
        size_t At;
        TVelkarnInstruction Instead;
        std::string Why;
    } cases[] = {
        {"an element of a table",
         {Instr_XPGET(&table, A), Instr_INT(3, B), Instr_XIGET(B, A, C), Instr_ADDS(C, C, C), Instr_RET()},
         1,
         Instr_STR(B),
         Refused(NoSuchMember, 2)},
        {"an element stored into a table",
         {Instr_XPGET(&table, A), Instr_INT(3, B), Instr_STR(C), Instr_XISET(B, C, A), Instr_RET()},
         2,
         Instr_INT(1, C),
         Refused(WrongKind, 3)},
        {"an index that gives up its value to the element",
         {Instr_XPGET(&table, A), Instr_INT(3, B), Instr_XIGET(B, A, B), Instr_ADDS(B, B, B), Instr_RET()},
         2,
         Instr_XIGET(B, A, C),
         Refused(WrongKind, 3)},
        {"a flag as an int",
         {Instr_INT(1, A), Instr_CMPI(A, A), Instr_INTB(B, 0x3000), Instr_INCI(B), Instr_RET()},
         2,
         Instr_STR(B),
         Refused(WrongKind, 3)},
        {"host control of an object",
         {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A), Instr_XCALL(&adopt), Instr_RET()},
         0,
         Instr_INT(1, A),
         Refused(WrongKind, 1)},
        {"an object that goes to the host, and a copy of it that stays",
         {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A), Instr_COPYS_ST({scLocals, 0}), Instr_MOVEST(B),
          Instr_XCALL(&adopt), Instr_RET()},
         5,
         Instr_POP_S(1),
         Refused(HostControl, 5)},
    };
    for (auto [what, body, at, instead, why] : cases) {
        EXPECT_EQ(CheckFunction(body), Accepted) << what;
        body[at] = instead;
        EXPECT_EQ(CheckFunction(body), why) << what;
    }
}

// The count never frees an object under host control, so one that the host is not given at once lives on for ever.
TEST_F(Verifier, RefusesHostControlOfAnObjectThatTheHostIsNotGiven) {
    const struct {
        const char* What;
        TVelkarnInstructionArray Body;
        int32_t At;
    } cases[] = {
        {"kept in its register", {Instr_XPGET(&root, A), Instr_XCT(A), Instr_CLR(A), Instr_RET()}, 1},
        {"another register pushed", {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(B), Instr_RET()}, 1},
        {"stored into a field that the host does not keep",
         {Instr_XPGET(&root, A), Instr_XPGET(&root, B), Instr_XCT(A), Instr_XFSET(0, B, A), Instr_RET()},
         2},
        // Pushed for a host routine, it must reach one that takes it.
        {"dropped", {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A), Instr_POP_S(1), Instr_RET()}, 3},
        {"left to the return", {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A), Instr_RET()}, 3},
        {"written over",
         {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A), Instr_INT(1, B), Instr_COPYR_S(B, {scLocals, 0})},
         4},
        {"given to a host routine that does not take it",
         {Instr_XPGET(&root, A), Instr_INT_S(0), Instr_XCT(A), Instr_MOVER_ST(A), Instr_INT_S(1), Instr_XCALL(&sum),
          Instr_RET()},
         5},
        {"in a list that is dropped",
         {Instr_XPGET(&root, A), Instr_VASTART_T(1, 0, 1), Instr_XCT(A), Instr_VAT_X(A), Instr_POP_S(1), Instr_RET()},
         4},
        {"given to a function of the script",
         {Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A), Instr_CALL(1, A, 0, 1), Instr_RET()},
         3},
    };
    for (const auto& [what, body, at] : cases)
        EXPECT_EQ(CheckFunction(body), Refused(HostControl, at)) << what;
    EXPECT_EQ(Check({Instr_XPGET(&root, A), Instr_XCT(A)}), Refused(HostControl, 1)) << "at the end of the code";
    EXPECT_EQ(Check({Instr_XPGET(&root, A), Instr_XCT(A), Instr_MOVER_ST(A)}), Refused(HostControl, 2))
        << "left in a global";
}

TEST_F(Verifier, RefusesOperandsOutsideTheStack) {
    const struct {
        const char* What;
        TVelkarnStackOperand Operand;
        std::string InAFunction;
    } cases[] = {
        {"far below the bottom", Entry(scBottom, -100'000'000), Refused(NoSuchEntry, 1)},
        {"counted from the bottom at all", Entry(scBottom, 0), Refused(NoSuchEntry, 1)},
        {"far above the top", Entry(scTop, 100'000'000), Refused(NoSuchEntry, 1)},
        {"a parameter that there is not", Entry(scParameters, -100'000), Refused(NoSuchEntry, 1)},
        {"the frame itself", Entry(scParameters, 0), Refused(NoSuchEntry, 1)},
        {"a local that there is not", Entry(scLocals, 100'000), Refused(NoSuchEntry, 1)},
        {"a global that there is not", Entry(scModule, 3), Refused(NoSuchGlobal)},
        {"a scope that there is not", Entry(TVelkarnScope(7), 0), Refused(NoSuchEntry, 1)},
    };
    for (const auto& [what, operand, inAFunction] : cases) {
        EXPECT_EQ(CheckFunction({Instr_INT_S(1), Instr_COPYS(operand, A), Instr_POP_S(1), Instr_RET()}, {Int}),
                  inAFunction)
            << what;
        EXPECT_EQ(Check({Instr_INT_S(1), Instr_COPYS(operand, A)}), Refused(NoSuchEntry, 1))
            << what << ", initialising";
    }
    EXPECT_EQ(CheckFunction({Instr_INT_S(1), Instr_COPYS_ST(Entry(scTop, 0)), Instr_POP_S(2), Instr_RET()}),
              Refused(NoSuchEntry, 1))
        << "the entry that is about to be pushed";
    // The same operands, each naming an entry that is there.
    for (const TVelkarnStackOperand operand : {Entry(scTop, 0), Entry(scParameters, -1), Entry(scLocals, 0)})
        EXPECT_EQ(
            CheckFunction({Instr_INT_S(1), Instr_COPYS(operand, A), Instr_INCI(A), Instr_POP_S(1), Instr_RET()}, {Int}),
            Accepted);
    EXPECT_EQ(Check({Instr_INT_S(1), Instr_COPYS(Entry(scModule, 0), A), Instr_INCI(A)}), Accepted);
}

TEST_F(Verifier, RefusesPathsThatLeaveAFunctionOtherwiseThanByReturning) {
    const Refusal cases[] = {
        {"a jump past the end", {Instr_INT(1, A), Instr_JMP(5000), Instr_RET()}, Refused(Control, 1)},
        {"a jump before the start", {Instr_INT(1, A), Instr_JMP(-100), Instr_RET()}, Refused(Control, 1)},
        {"a jump to the end", {Instr_JMP(4), Instr_RET(), Instr_RET()}, Refused(Control, 0)},
        {"a branch past the end",
         {Instr_INT(1, A), Instr_CMPI(A, A), Instr_JE(5000), Instr_RET()},
         Refused(Control, 2)},
        {"a pop of more than the function pushed",
         {Instr_INT_S(1), Instr_POP_S(1'000'000), Instr_RET()},
         Refused(StackDepth, 1)},
        {"a pop of its parameter", {Instr_POP_S(1), Instr_RET()}, Refused(StackDepth, 0)},
        {"a pop of a negative count", {Instr_INT_S(1), Instr_POP_S(-1), Instr_RET()}, Refused(StackDepth, 1)},
        {"running off the end", {Instr_INT(1, A)}, Refused(Control, 0)},
        {"a call in its own frame", {Instr_CALL_D(1, 0, 0, 0, 0), Instr_RET()}, Refused(CallShape, 0)},
        {"two paths with stacks of different depths",
         {Instr_INT(1, A), Instr_CMPI(A, A), Instr_JE(5), Instr_INT_S(1), Instr_POP_S(0), Instr_RET()},
         Refused(StackDepth, 4)},
        {"a loop that pushes", {Instr_INT_S(1), Instr_JMP(1)}, Refused(StackDepth, 0)},
    };
    for (const auto& [what, body, why] : cases)
        EXPECT_EQ(CheckFunction(body, {Int}), why) << what;
    EXPECT_EQ(Check({Instr_RET()}), Refused(Control, 0)) << "a return from the initialisation code";
    EXPECT_EQ(Check({Instr_INT_S(1), Instr_JMP(7)}), Refused(Control, 1))
        << "a jump out of the initialisation code elsewhere";
    for (const int32_t end : {-2, 2})
        EXPECT_EQ(Check({Instr_INT_S(1), Instr_JMP(end)}), Accepted);
    EXPECT_EQ(Check({Instr_INT_S(1)}), Accepted);
    EXPECT_EQ(CheckFunction({Instr_INT(1, A), Instr_CMPI(A, A), Instr_JE(5), Instr_INT(2, A), Instr_RET()}, {Int}),
              Accepted);
}

// The machine answers these codes with an error of its own, so that what follows one is never reached.
TEST_F(Verifier, EndsAPathWhereTheMachineRefusesToGoOn) {
    const auto followedByABadPop = [&](TVelkarnInstruction instruction) {
        return CheckFunction({Instr_INT(1, A), instruction, Instr_POP_S(1'000'000), Instr_RET()});
    };
    // Past the last row of the table, too.
    const auto past = [](int code) { return static_cast<TVelkarnInstructionCode>(code); };
    const TVelkarnInstructionCode codes[] = {
        tiFNC,   tiFNCE, tiCASTIE, tiCASTFE, tiCASTSE, tiCASTEI, tiCASTEF, tiCASTES, tiCASTE, tiCMPIE,   tiCMPFE,
        tiCMPSE, tiCMPE, tiCMPEI,  tiCMPEF,  tiCMPES,  tiPOPP_S, tiXSFGET, tiXSFSET, tiNOOP,  past(126), past(999)};
    for (const TVelkarnInstructionCode code : codes)
        EXPECT_EQ(followedByABadPop(TVelkarnInstruction(code)), Accepted) << code;
    EXPECT_EQ(followedByABadPop(Instr_CLR(A)), Refused(StackDepth, 2));
}

// A loop that gives a string local an int on its first round, which the call of the next round would read as a string.
TEST_F(Verifier, FollowsEveryWayIntoALoop) {
    const auto loop = [&](TVelkarnInstruction store) {
        return CheckFunction({Instr_STR_S(), Instr_INT(0, A), Instr_INT(2, B), Instr_CMPI(A, B), Instr_JGE(13),
                              Instr_INT_S(0), Instr_COPYS_ST(Entry(scLocals, 0)), Instr_XCALL(&length), Instr_MOVEST(C),
                              store, Instr_INCI(A), Instr_JMP(4), Instr_POP_S(1), Instr_RET()});
    };
    EXPECT_EQ(loop(Instr_CLR(C)), Accepted);
    EXPECT_EQ(loop(Instr_MOVER_S(C, Entry(scLocals, 0))), Refused(WrongKind, 7));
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

// Each of these functions copies the next global into its own, so that the string in the last global reaches the first
// through all of them, one function more in each round. A global that grows wakes only the function that reads it, so
// that the rounds grow with the length of the chain rather than with its square.
TEST_F(Verifier, SettlesAChainOfGlobalsInARoundForEachFunction) {
    const auto chain = [&](int32_t length) {
        TVelkarnInstructionArray code(length, Instr_INT_S(0));
        code.push_back(Instr_STR_S());
        code.push_back(Instr_JMP(-2));
        std::vector<Function> functions;
        for (int32_t global = 0; global < length; ++global) {
            functions.push_back({static_cast<int32_t>(code.size())});
            code.push_back(Instr_COPYS(Entry(scModule, global + 1), A));
            code.push_back(Instr_MOVER_S(A, Entry(scModule, global)));
            code.push_back(Instr_RET());
        }
        return Check(code, functions);
    };
    for (const int32_t length : {20, 200, 2'000})
        EXPECT_EQ(chain(length), Accepted) << length;
}

TEST_F(Verifier, FollowsCallsWithTheKindsOfTheirArgumentsAndResults) {
    // jmp -2; f: int f(int) { copys param; addi; mover.st; ret }; then the function under test, from 5 on.
    const auto withCallee = [](TVelkarnInstructionArray body) {
        TVelkarnInstructionArray code = {Instr_JMP(-2), Instr_COPYS(Entry(scParameters, -1), A), Instr_ADDI(A, A, A),
                                         Instr_MOVER_ST(A), Instr_RET()};
        code.insert(code.end(), body.begin(), body.end());
        return code;
    };
    const Refusal cases[] = {
        {"a string where the callee adds ints",
         {Instr_STR_S(), Instr_CALL(1, 1, 1, 1), Instr_POP_S(1), Instr_RET()},
         Refused(WrongKind, 2)},
        {"more arguments than there are entries",
         {Instr_CALL(1, 1, 1, 1), Instr_POP_S(1), Instr_RET()},
         Refused(StackDepth, 5)},
        {"its result taken as a string",
         {Instr_INT_S(2), Instr_CALL(1, 1, 1, 1), Instr_MOVEST(A), Instr_ADDS(A, A, A), Instr_RET()},
         Refused(WrongKind, 8)},
        {"two billion parameters",
         {Instr_INT_S(2), Instr_CALL(1, 1, 1, INT32_MAX), Instr_RET()},
         Refused(StackDepth, 6)},
        {"a register that the call does not keep",
         {Instr_INT(1, C), Instr_INT_S(2), Instr_CALL(1, B, 1, 1), Instr_POP_S(1), Instr_INCI(C), Instr_RET()},
         Refused(WrongKind, 9)},
    };
    for (const auto& [what, body, why] : cases)
        EXPECT_EQ(Check(withCallee(body), {{5}}), why) << what;
    EXPECT_EQ(Check(withCallee({Instr_INT(1, B), Instr_INT_S(2), Instr_CALL(1, B, 1, 1), Instr_MOVEST(A),
                                Instr_ADDI(A, B, A), Instr_RET()}),
                    {{5}}),
              Accepted);

    // A function whose result is no int, or that leaves none.
    EXPECT_EQ(CheckFunction({Instr_STR_S(), Instr_RET()}, {}, Int), Refused(WrongKind, 0));
    EXPECT_EQ(CheckFunction({Instr_RET()}, {}, Int), Refused(StackDepth, 0));
    // One that never returns may promise anything.
    EXPECT_EQ(CheckFunction({Instr_CALL(1, 1, 1, 0), Instr_RET()}, {}, BuiltInTypeSpec(btString)), Accepted);
}

// The code names another module's function by that module's engine index, the function's entry and its numbers of
// results and parameters, and a public variable by the engine index and the variable's index among the globals.
TEST_F(Verifier, HoldsWhatOtherModulesOfferToWhatTheyDeclare) {
    TVelkarnModule other(&engine, "other");
    other.EngineIndex = 5;
    // int f(int) and int g(int, int), which share an entry; int count; static string name.
    for (const size_t parameters : {1, 2}) {
        TVelkarnFunction& function = other.PublicFunctions.emplace_back(other, parameters == 1 ? "F" : "G");
        function.EntryIndex = 7;
        function.Prototype.assign(parameters, Int);
        function.ReturnTypes = {Int};
    }
    for (const bool isStatic : {false, true}) {
        TVelkarnVariable& variable = other.PublicValues.emplace_back(other, isStatic ? "NAME" : "COUNT");
        variable.Index = isStatic;
        variable.Static = isStatic;
        variable.VariableType = isStatic ? BuiltInTypeSpec(btString) : Int;
    }
    required_ = {&other};

    const auto call = [&](TVelkarnInstruction push, TVelkarnInstruction fcall, TVelkarnInstruction use) {
        return CheckFunction({Instr_INT_S(1), push, fcall, Instr_MOVEST(A), use, Instr_RET()});
    };
    EXPECT_EQ(call(Instr_CLR(B), Instr_FCALL(7, 5, 1, 1, 1), Instr_INCI(A)), Accepted);
    EXPECT_EQ(call(Instr_INT_S(2), Instr_FCALL(7, 5, 1, 1, 2), Instr_INCI(A)), Accepted) << "the other shape";
    const std::tuple<const char*, std::string, std::string> refusals[] = {
        {"no function of three parameters there", call(Instr_INT_S(2), Instr_FCALL(7, 5, 1, 1, 3), Instr_INCI(A)),
         Refused(NoSuchSymbol, 2)},
        {"no result", call(Instr_CLR(B), Instr_FCALL(7, 5, 1, 0, 1), Instr_INCI(A)), Refused(NoSuchSymbol, 2)},
        {"another module", call(Instr_CLR(B), Instr_FCALL(7, 4, 1, 1, 1), Instr_INCI(A)), Refused(NoSuchSymbol, 2)},
        {"another entry", call(Instr_CLR(B), Instr_FCALL(6, 5, 1, 1, 1), Instr_INCI(A)), Refused(NoSuchSymbol, 2)},
        {"a string for an int", call(Instr_STR_S(), Instr_FCALL(7, 5, 1, 1, 2), Instr_INCI(A)), Refused(WrongKind, 2)},
        {"its result taken as a string", call(Instr_CLR(B), Instr_FCALL(7, 5, 1, 1, 1), Instr_ADDS(A, A, A)),
         Refused(WrongKind, 4)},
    };
    for (const auto& [what, outcome, why] : refusals)
        EXPECT_EQ(outcome, why) << what;

    const auto global = [&](TVelkarnInstruction load, TVelkarnInstruction use) {
        return CheckFunction({load, use, Instr_CLR(A), Instr_RET()});
    };
    EXPECT_EQ(global(Instr_COPYFS({5, 0}, A), Instr_INCI(A)), Accepted);
    EXPECT_EQ(global(Instr_COPYFS({5, 1}, A), Instr_ADDS(A, A, A)), Accepted);
    EXPECT_EQ(global(Instr_INT(1, A), Instr_COPYR_FS(A, {5, 0})), Accepted);
    const std::tuple<const char*, std::string, std::string> variables[] = {
        {"an int taken as a string", global(Instr_COPYFS({5, 0}, A), Instr_ADDS(A, A, A)), Refused(WrongKind, 1)},
        {"no such variable", global(Instr_COPYFS({5, 2}, A), Instr_INCI(A)), Refused(NoSuchSymbol, 0)},
        {"no such module", global(Instr_COPYFS({4, 0}, A), Instr_INCI(A)), Refused(NoSuchSymbol, 0)},
        {"a string stored into an int", global(Instr_STR(A), Instr_COPYR_FS(A, {5, 0})), Refused(WrongKind, 1)},
        {"a store into a static", global(Instr_STR(A), Instr_COPYR_FS(A, {5, 1})), Refused(ReadOnly, 1)},
        {"a string counted up", global(Instr_INT(1, A), Instr_INCI_FS({5, 1})), Refused(WrongKind, 1)},
    };
    for (const auto& [what, outcome, why] : variables)
        EXPECT_EQ(outcome, why) << what;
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
    EXPECT_EQ(twice(Instr_STR_S(), Instr_CALL(1, 1, 1, 2)), Refused(WrongKind, 2)) << "a string as the last of two";
    EXPECT_EQ(twice(Instr_INT_S(2), Instr_CALL(1, 1, 1, 0)), Refused(NoSuchEntry, 1))
        << "no parameter where it reads one";

    // Public functions, whose shapes the host takes from their prototypes.
    const TVelkarnInstructionArray callee = withCallee({});
    EXPECT_EQ(Check(callee, {{1, {Int}, Int}, {1, {Int, Int}, Int}, {1, {Int}}}), Accepted);
    EXPECT_EQ(Check(callee, {{1, {Int}, Int}, {1, {}, Int}}), Refused(NoSuchEntry, 1));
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
    EXPECT_EQ(Check(module(Instr_MOVER_S(A, Entry(scModule, 0))), {{6}}), Refused(WrongKind, 9));
    EXPECT_EQ(Check(module(Instr_CLR(A)), {{6}}), Accepted);
    // A public variable is what it says it is, and other modules may store anything of that type into it.
    TVelkarnVariable& variable = module_->PublicValues.emplace_back(*module_, "SECOND");
    variable.Index = 1;
    variable.VariableType = BuiltInTypeSpec(btString);
    EXPECT_EQ(CheckAgain(), Refused(WrongKind, 9));
    Check({Instr_INT_S(1)});
    module_->PublicValues.emplace_back(*module_, "FIRST").VariableType = BuiltInTypeSpec(btString);
    EXPECT_EQ(CheckAgain(), Refused(WrongKind)) << "an int left in a public string";

    // Another module may store any node into a public variable of that type, though this one stores a leaf.
    const TVelkarnHostObjectType& leaf = *test.FindHostType("Leaf");
    const TVelkarnFieldID shade = *leaf.HasFieldID("SHADE");
    EXPECT_EQ(Check({Instr_EXT_S(&leaf), Instr_JMP(-2), Instr_COPYS(Entry(scModule, 0), A), Instr_XFGET(shade, A, B),
                     Instr_RET()},
                    {{2}}),
              Accepted);
    TVelkarnVariable& node = module_->PublicValues.emplace_back(*module_, "N");
    node.VariableType = ExtTypeSpec(this->node);
    EXPECT_EQ(CheckAgain(), Refused(NoSuchMember, 3));
}

// A function called from the initialisation code may use the finished globals below the call, so each of their
// entries must be shown again whenever any instruction changes what it holds.
TEST_F(Verifier, ShowsTheGlobalsToEachCallAfterEveryChange) {
    // g = "" (then the straight way ends, so that the calls count only their arguments); f(); g = length("hello");
    // f(); g = ""; with f adding g as a string.
    const auto module = [&](TVelkarnInstruction between) {
        return Check({Instr_STR_S(), Instr_JMP(3), Instr_JMP(4), Instr_JMP(2), Instr_CALL(11, 1, 0, 0), Instr_STR_S(),
                      Instr_XCALL(&length), between, Instr_STR_S(), Instr_MOVES_S(Entry(scModule, 0)), Instr_JMP(-2),
                      Instr_COPYS(Entry(scModule, 0), A), Instr_ADDS(A, A, A), Instr_CLR(A), Instr_RET()});
    };
    EXPECT_EQ(module(Instr_CALL(11, 1, 0, 0)), Refused(WrongKind, 12))
        << "a host routine's result over a global already shown";
    EXPECT_EQ(module(Instr_CLR(A)), Accepted);

    // A block that the initialisation code is filling is a finished global, which a function may overwrite.
    const auto block = [&](TVelkarnInstruction write) {
        return Check({Instr_VASTART(4, false), Instr_INT(1, A), Instr_CALL(5, A, 0, 0), Instr_VA_I32(A), Instr_JMP(-2),
                      Instr_INT(5, B), write, Instr_RET()});
    };
    EXPECT_EQ(block(Instr_MOVER_S(B, Entry(scModule, 0))), Refused(ListShape, 3))
        << "an argument block overwritten by a call";
    EXPECT_EQ(block(Instr_CLR(B)), Accepted);
}

// A call off the straight way of the initialisation code may use every global below its arguments.
TEST_F(Verifier, LendsTheGlobalsBelowItsArgumentsToACallOffTheStraightWay) {
    // g = ""; (then the way ends) f(1); g = 2; with f counting g up.
    const auto module = [&](TVelkarnInstruction first) {
        return Check({first, Instr_JMP(3), Instr_JMP(4), Instr_JMP(2), Instr_INT_S(1), Instr_CALL(9, 1, 0, 1),
                      Instr_INT_S(2), Instr_MOVES_S(Entry(scModule, 0)), Instr_JMP(-2),
                      Instr_COPYS(Entry(scModule, 0), A), Instr_INCI(A), Instr_RET()});
    };
    EXPECT_EQ(module(Instr_INT_S(0)), Accepted);
    EXPECT_EQ(module(Instr_STR_S()), Refused(WrongKind, 10));
}

TEST_F(Verifier, HoldsListsToTheBlocksThatTheyArePassedIn) {
    // sum(1, 2): the count of the elements follows their block.
    const auto call = [&](TVelkarnInstruction start, TVelkarnInstruction element, int64_t count) {
        return TVelkarnInstructionArray{
            Instr_INT_S(0),   start,          Instr_INT(1, A), element, element, Instr_INT_S(count), Instr_XCALL(&sum),
            Instr_VAFINISH(), Instr_POP_S(1), Instr_RET()};
    };
    EXPECT_EQ(CheckFunction(call(Instr_VASTART(4, false), Instr_VA_I16S(A), 2)), Accepted);
    EXPECT_EQ(CheckFunction(call(Instr_VASTART(4, false), Instr_VA_I16S(A), 3)), Refused(ListShape, 6))
        << "a count too high";
    EXPECT_EQ(CheckFunction(call(Instr_VASTART(4, false), Instr_VA_I8(A), 2)), Refused(ListShape, 6))
        << "elements too narrow";
    EXPECT_EQ(CheckFunction(call(Instr_VASTART_T(2, 0, 0), Instr_VAT_I(A), 2)), Refused(ListShape, 6))
        << "an untyped list";
    EXPECT_EQ(CheckFunction(call(Instr_INT_S(2), Instr_VA_I16S(A), 2)), Refused(ListShape, 3)) << "no block";
    // A block can be moved, but a copy of one is empty.
    const auto passAgain = [&](TVelkarnInstruction push) {
        return CheckFunction({Instr_INT_S(0), Instr_VASTART(4, false), Instr_INT(1, A), Instr_VA_I16S(A),
                              Instr_VA_I16S(A), Instr_MOVEST(B), push, Instr_INT_S(2), Instr_XCALL(&sum),
                              Instr_VAFINISH(), Instr_POP_S(1), Instr_CLR(B), Instr_RET()});
    };
    EXPECT_EQ(passAgain(Instr_MOVER_ST(B)), Accepted);
    EXPECT_EQ(passAgain(Instr_COPYR_ST(B)), Refused(ListShape, 8));
}

// What the host keeps outlives the machine, and so must not be an argument block, which belongs to the machine.
TEST_F(Verifier, KeepsArgumentBlocksInsideTheMachine) {
    const TVelkarnTypeSpec unknown = BuiltInTypeSpec(btUnknown);
    const Refusal cases[] = {
        {"a block as the result", {Instr_VASTART(4, false), Instr_RET()}, Refused(BlockLeaves, 0)},
        {"a copy of a register that a caller may have moved a block into",
         {Instr_COPYR_ST(A), Instr_RET()},
         Refused(BlockLeaves, 0)},
        {"a block stored into a library property",
         {Instr_INT_S(0), Instr_VASTART(4, false), Instr_MOVEST(A), Instr_XPSET(&anything, A), Instr_RET()},
         Refused(BlockLeaves, 3)},
    };
    for (const auto& [what, body, why] : cases)
        EXPECT_EQ(CheckFunction(body, {}, unknown), why) << what;
    EXPECT_EQ(CheckFunction({Instr_INT_S(1), Instr_RET()}, {}, unknown), Accepted);
    EXPECT_EQ(CheckFunction({Instr_INT_S(0), Instr_STR_S(), Instr_MOVEST(A), Instr_XPSET(&anything, A), Instr_RET()},
                            {}, unknown),
              Accepted);
}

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

// A file whose code passes every check of its own operands, but not the check of the whole. The user learns only that
// the file is corrupted.
TEST(CompiledFile, ThatCannotBeProvenSafeIsCorrupted) {
    TestEngine engine;
    std::string file;
    {
        TVelkarnModule& compiled =
            engine.LoadModuleFromStream("loadlibrary \"test\"\npublic int f(int n) { return n + 1; }", "compiled");
        compiled.Instructions.Records()[2] = Instr_POP_S(1'000'000);
        file = ModuleFile(compiled);
    }
    EXPECT_EQ(ErrorOf([&] { engine.LoadModuleFromStream(file, "loaded"); }),
              "EVelkarnVerificationException: Corrupted file.");
    EXPECT_EQ(engine.FindModule("loaded", false), nullptr);
    try {
        engine.LoadModuleFromStream(file, "loaded");
    } catch (const EVelkarnUnprovenCode& refusal) {
        EXPECT_EQ(Refused(refusal.Rule, refusal.Instruction), Refused(StackDepth, 2));
    }
}

} // namespace
} // namespace velkarn
