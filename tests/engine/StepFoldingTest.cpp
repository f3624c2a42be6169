// The steps that the compiler's code folds into. A fold that stops firing for it costs speed and changes no result, so
// only these listings show it. What follows the last return of a function is never reached, and stays as it is.
#include "engine/machine/Program.h"
#include "tests/engine/Describe.h"
#include "tests/support/TestLibrary.h"

namespace velkarn {
namespace {

constexpr const char* ActionNames[] = {
#define X(name) #name,
    VELKARN_ACTIONS(X)
#undef X
};

// r2, c for a constant, b0 from the bottom, f1 from the frame.
std::string OperandText(Operand operand) {
    constexpr const char* Letters[] = {"", "r", "c", "b", "f", "t"};
    return Letters[size_t(operand.In)] + (operand.In == Area::Constants ? "" : std::to_string(operand.Index));
}

// "AddInt f-1 c -> r2", with "take" for a step that takes A and "^A" for one that has the number in A at hand.
std::string StepText(const Step& step) {
    std::string text = ActionNames[size_t(step.Does)];
    for (const Operand operand : {step.A, step.B})
        if (operand.In != Area::None)
            text += " " + OperandText(operand);
    if (step.R.In != Area::None)
        text += " -> " + OperandText(step.R);
    if (step.Takes)
        text += " take";
    if (step.Reuses != Fresh::Neither)
        text += step.Reuses == Fresh::A ? " ^A" : " ^B";
    return text;
}

class FoldedShape : public testing::Test {
protected:
    // The folded steps of the public function F, which comes last, once the globals are there or while they are
    // being initialised.
    std::string Steps(const std::string& source, bool initialising = false) {
        engine.ReleaseVirtualMachine();
        engine.ClearModules();
        const TVelkarnModule& module = engine.LoadModuleFromStream("loadlibrary \"core.std\"\n" + source, "main");
        engine.InstallVirtualMachine();
        const TVelkarnModule* const modules[] = {&module};
        TVelkarnIntList bases = {0};
        if (!initialising)
            bases.push_back(engine.VirtualMachine()->GetStack().Count());
        TVelkarnProgram program(modules, bases, TVelkarnFolding::On);
        std::string text;
        for (const Step* step = program.StepAt(0, module.PublicFunctions.at(0).EntryIndex); step->Does != Action::Halt;
             ++step)
            text += (text.empty() ? "" : "; ") + StepText(*step);
        return text;
    }

    TestEngine engine;
};

TEST_F(FoldedShape, OfCallsAndReturns) {
    const std::pair<const char*, const char*> cases[] = {
        {"public int f(int n) { if (n < 2) return n; return f(n - 1) + f(n - 2); }",
         "BranchOnInts f-1 c; Return f-1; SubtractInt f-1 c -> r4; Push r4 take; Call -> r2; SubtractInt f-1 c -> r5; "
         "Push r5 take; Call -> r3; AddInt r2 r3 -> r2; Return r2 take; Push c; Return f1 take"},
        {"string s(int n) { return \"ab\"; } public void f() { string a; a = a + s(1); a = s(2); }",
         "Push c; Load f1 -> r2; Push c; Call -> r3; Concatenate r2 r3 -> r2; Load r2 -> f1 take; Push c; Call -> f1; "
         "Pop; Return f1 take"},
        {"public int f(string s) { int n = 0; n = n + length(s); return n; }",
         "Push c; Load f1 -> r2; Push c; Push f-1; CallHost -> r3; AddInt r2 r3 -> f1; Return f1; Pop; Push c; "
         "Return f1 take"},
    };
    for (const auto& [source, steps] : cases)
        EXPECT_EQ(Steps(source), steps) << source;
    // A string that a register keeps from a call or a literal, where the next load writes over it, does not stop the
    // load from being left out.
    EXPECT_EQ(Steps("string s(int n) { return \"ab\"; } public string f(int n) { string name = \"\"; int d = n; "
                    "for (int k = 0; k < 6; k++) { name = name + s(d MOD 4); d = d DIV 4; } "
                    "string g = \"Hi, \" + name + \"!\"; if (g < name) name = g; return name; }"),
              "Push c; Push f-1; Load c -> r2; Load c -> r3; BranchOnInts r2 r3; Load f1 -> r4; Modulo f2 c -> r7; "
              "Push r7 take; Call -> r5; Concatenate r4 r5 -> r4; Load r4 -> f1 take; DivideInt f2 c -> f2; "
              "AddInt r2 c -> r2; BranchOnInts r2 r3 ^A; Concatenate c f1 -> r3; Concatenate r3 c -> r3; Push r3 take; "
              "CompareStrings f3 f1 -> r514; BranchOnFlags r514 ^A; Load f3 -> f1; Return f1; Pop; Push c; "
              "Return f1 take");
    // The globals of the module that is being initialised are checked before they are read.
    EXPECT_EQ(Steps("int g = 1; public int f() { return g * g; }", true),
              "CheckGlobal; CheckGlobal; MultiplyInt b0 b0 -> r2; Return r2 take; Push c; Return f1 take");
}

TEST_F(FoldedShape, OfTestsAndLoops) {
    const std::pair<const char*, const char*> cases[] = {
        {"public int f() { int sum = 0; for (int i = 0; i < 10; i++) sum = sum + i; return sum; }",
         "Push c; Load c -> r2; Load c -> r3; BranchOnInts r2 r3; AddInt f1 r2 -> f1; AddInt r2 c -> r2; "
         "BranchOnInts r2 r3 ^A; Return f1; Pop; Push c; Return f1 take"},
        {"float y; public void f() { if (y > 480) y = 480.0; }", "BranchOnFloats b0 c; Load c -> b0; Return f1 take"},
        {"string s; int n; public void f() { if (s == \"a\") n++; }",
         "CompareStrings b0 c -> r514; BranchOnFlags r514 ^A; AddInt b1 c -> b1; Return f1 take"},
        {"float x; float v; public void f(float t) { x = x + v * t; }",
         "MultiplyFloat b1 f-1 -> r3; AddFloat b0 r3 -> b0 ^B; Return f1 take"},
    };
    for (const auto& [source, steps] : cases)
        EXPECT_EQ(Steps(source), steps) << source;
}

} // namespace
} // namespace velkarn
