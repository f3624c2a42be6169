// Code that is put together by hand, as a damaged or crafted file can hold it, and what the check of it says.
#include "engine/modules/CodeVerifier.h"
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
        return ErrorOf([&] { VerifyCode(*module_); });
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
    TVelkarnLibraryProperty& anything = *test.FindProperty("anything");
    const TVelkarnHostCallableBase& tag = *node.FindMethod("TAG");
    const TVelkarnHostCallableBase& sum = *test.FindHostFunction("SUM");
    const TVelkarnHostCallableBase& length = *engine.FindLibrary("core.std")->FindHostFunction("LENGTH");
    std::unique_ptr<TVelkarnModule> module_;
    std::vector<const TVelkarnModule*> required_;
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
    EXPECT_EQ(followedByABadPop(Instr_CLR(A)), Refused);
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

// Deep stacks where many paths meet.
TEST_F(Verifier, RefusesCodeWhoseProofWouldTakeTooLong) {
    TVelkarnInstructionArray code(20'000, Instr_INT_S(1));
    for (int32_t index = 20'000; index < 40'000; ++index)
        code.push_back(Instr_JE(index + 1));
    EXPECT_EQ(Check(code), Refused);
    code.resize(20'100);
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
        {"another count of parameters",
         {Instr_INT_S(2), Instr_CALL(1, 1, 1, 1), Instr_INT_S(2), Instr_CALL(1, 1, 1, 2), Instr_POP_S(2), Instr_RET()}},
        {"no result where there is one",
         {Instr_INT_S(2), Instr_CALL(1, 1, 1, 1), Instr_INT_S(2), Instr_CALL(1, 1, 0, 1), Instr_POP_S(1), Instr_RET()}},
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
    const std::pair<const char*, std::string> refusals[] = {
        {"no function of three parameters there", call(Instr_INT_S(2), Instr_FCALL(7, 5, 1, 1, 3), Instr_INCI(A))},
        {"no result", call(Instr_CLR(B), Instr_FCALL(7, 5, 1, 0, 1), Instr_INCI(A))},
        {"another module", call(Instr_CLR(B), Instr_FCALL(7, 4, 1, 1, 1), Instr_INCI(A))},
        {"another entry", call(Instr_CLR(B), Instr_FCALL(6, 5, 1, 1, 1), Instr_INCI(A))},
        {"a string for an int", call(Instr_STR_S(), Instr_FCALL(7, 5, 1, 1, 2), Instr_INCI(A))},
        {"its result taken as a string", call(Instr_CLR(B), Instr_FCALL(7, 5, 1, 1, 1), Instr_ADDS(A, A, A))},
    };
    for (const auto& [what, outcome] : refusals)
        EXPECT_EQ(outcome, Refused) << what;

    const auto global = [&](TVelkarnInstruction load, TVelkarnInstruction use) {
        return CheckFunction({load, use, Instr_CLR(A), Instr_RET()});
    };
    EXPECT_EQ(global(Instr_COPYFS({5, 0}, A), Instr_INCI(A)), Accepted);
    EXPECT_EQ(global(Instr_COPYFS({5, 1}, A), Instr_ADDS(A, A, A)), Accepted);
    EXPECT_EQ(global(Instr_INT(1, A), Instr_COPYR_FS(A, {5, 0})), Accepted);
    EXPECT_EQ(global(Instr_COPYFS({5, 0}, A), Instr_ADDS(A, A, A)), Refused) << "an int taken as a string";
    EXPECT_EQ(global(Instr_COPYFS({5, 2}, A), Instr_INCI(A)), Refused) << "no such variable";
    EXPECT_EQ(global(Instr_COPYFS({4, 0}, A), Instr_INCI(A)), Refused) << "no such module";
    EXPECT_EQ(global(Instr_STR(A), Instr_COPYR_FS(A, {5, 0})), Refused) << "a string stored into an int";
    EXPECT_EQ(global(Instr_STR(A), Instr_COPYR_FS(A, {5, 1})), Refused) << "a store into a static";
    EXPECT_EQ(global(Instr_INT(1, A), Instr_INCI_FS({5, 1})), Refused) << "a string counted up";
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
    EXPECT_EQ(module(Instr_CALL(11, 1, 0, 0)), Refused) << "a host routine's result over a global already shown";
    EXPECT_EQ(module(Instr_CLR(A)), Accepted);

    // A block that the initialisation code is filling is a finished global, which a function may overwrite.
    const auto block = [&](TVelkarnInstruction write) {
        return Check({Instr_VASTART(4, false), Instr_INT(1, A), Instr_CALL(5, A, 0, 0), Instr_VA_I32(A), Instr_JMP(-2),
                      Instr_INT(5, B), write, Instr_RET()});
    };
    EXPECT_EQ(block(Instr_MOVER_S(B, Entry(scModule, 0))), Refused) << "an argument block overwritten by a call";
    EXPECT_EQ(block(Instr_CLR(B)), Accepted);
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

// What the host keeps outlives the machine, and so must not be an argument block, which belongs to the machine.
TEST_F(Verifier, KeepsArgumentBlocksInsideTheMachine) {
    const TVelkarnTypeSpec unknown = BuiltInTypeSpec(btUnknown);
    const std::pair<const char*, TVelkarnInstructionArray> cases[] = {
        {"a block as the result", {Instr_VASTART(4, false), Instr_RET()}},
        {"a copy of a register that a caller may have moved a block into", {Instr_COPYR_ST(A), Instr_RET()}},
        {"a block stored into a library property",
         {Instr_INT_S(0), Instr_VASTART(4, false), Instr_MOVEST(A), Instr_XPSET(&anything, A), Instr_RET()}},
    };
    for (const auto& [what, body] : cases)
        EXPECT_EQ(CheckFunction(body, {}, unknown), Refused) << what;
    EXPECT_EQ(CheckFunction({Instr_INT_S(1), Instr_RET()}, {}, unknown), Accepted);
    EXPECT_EQ(CheckFunction({Instr_INT_S(0), Instr_STR_S(), Instr_MOVEST(A), Instr_XPSET(&anything, A), Instr_RET()},
                            {}, unknown),
              Accepted);
}

// A file whose code passes every check of its own operands, but not the check of the whole.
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
