// What a compilation leaves in its module.
#include "compiler/Compiler.h"
#include "tests/compiler/Fixtures.h"
#include "tests/compiler/Listing.h"

namespace velkarn {
namespace {

using testing::ElementsAre;
using Driver = Compilation;

// Literals are told apart by case, so "Hi" and "hi" are two entries, while the second "Hi" shares
// the first. The sum "hi" + "" is folded beforehand, so the empty string is not listed.
TEST_F(Driver, ListsWhatTheCodeUsesOnce) {
    ASSERT_EQ(ErrorOf(Imports + std::string(R"(int a = length("Hi") + length("hi" + "") + length("Hi");
                                               Node n; Node o; string t = title + title;)")),
              "");
    EXPECT_THAT(module_.StringTable, ElementsAre("Hi", "hi"));
    EXPECT_THAT(module_.HostFunctions, ElementsAre(module_.FindHostFunction("LENGTH")));
    EXPECT_THAT(module_.HostTypes, ElementsAre(module_.FindHostType("NODE")));
    EXPECT_THAT(module_.LibraryProperties, ElementsAre(module_.FindLibraryProperty("TITLE")));
    // The lists name a thing once, but the references count its uses: three calls of length, two
    // variables of type Node and two reads of title.
    EXPECT_EQ(module_.HostFunctionRefs.size(), 3u);
    EXPECT_EQ(module_.HostTypeRefs.size(), 2u);
    EXPECT_EQ(module_.LibraryPropertyRefs.size(), 2u);
}

// "TEST" finds the library imported as "test", as case does not matter, and moves it behind "odd".
TEST_F(Driver, MovesALibraryThatIsImportedAgainToTheEnd) {
    ASSERT_EQ(ErrorOf(R"(loadlibrary "test", "odd" loadlibrary "TEST")"), "");
    EXPECT_THAT(module_.RequiredLibraries, ElementsAre(engine_.FindLibrary("odd"), engine_.FindLibrary("test")));
}

// No compiled-module file can name a type without a class, so this is not among the scripts of the language tests.
TEST_F(Driver, CompilesElementsThatTheMachineCanReadAndWrite) {
    // The result shows that the right side runs before the index. Format gets 0, the index is then
    // 1, and so notes[1] is "value 0" and notes[2] is "value 0!". As notes[0] stays empty, the sum
    // is "value 0!"; the other order would give "value 1!".
    const TVelkarnModule& module = engine_.LoadModuleFromStream(Imports + std::string(R"(
        public string f() {
            int turn;
            notes[turn++] = format("value %d", turn++);
            notes[2] = notes[1] + "!";
            return notes[0] + notes[2];
        })"),
                                                                "elements");
    engine_.InstallVirtualMachine();
    EXPECT_EQ(module.FindPublicFunction("F")->Call().StringValue(), "value 0!");
}

// The module gets a null engine, so there is nowhere to look up libraries, modules or host types.
// Code that needs none of them, here even a function that calls itself, compiles as usual.
TEST(DriverWithoutAnEngine, CompilesAllButImports) {
    TVelkarnModule module(nullptr, "alone");
    EXPECT_TRUE(module.CompileFromStream("int a; public int f(float b) { return a + f(b); }", cfOptimize));
    EXPECT_TRUE(module.FindPublicFunction("F"));

    // The position is the line and then the column, which in these cases is that of the source's
    // last character: 22, 18 and 7.
    const std::pair<const char*, const char*> cases[] = {
        {R"(loadlibrary "core.std")", "alone(1|22): Could not load library 'core.std'."},
        {R"(loadmodule "other")", "alone(1|18): Could not load module 'other'."},
        {"Node n;", "alone(1|7): Undeclared identifier: 'NODE'."},
    };
    for (const auto& [source, error] : cases) {
        EXPECT_FALSE(module.CompileFromStream(source, cfOptimize));
        EXPECT_EQ(module.LastError, error);
        // F was public before the first case, so this also checks that a failed compilation leaves
        // nothing of the module before it.
        EXPECT_TRUE(module.PublicFunctions.empty());
    }
}

// The steps build on one another: each listing depends on what the step before left in module_.
TEST_F(Driver, ClearsAndOptimizesAsTheFlagsSay) {
    TVelkarnDefaultCompiler compiler(module_);
    ASSERT_TRUE(compiler.CompileFromStream("int a = 1;", cfOptimize));
    EXPECT_EQ(Listing(module_), "int.s 1");

    // The function, its call and the public b come before the mistake, so there is something to
    // undo. With cfKeepModule the module goes back to the single instruction it had.
    EXPECT_FALSE(compiler.CompileFromStream("int f(); public int b = f(); mistake", cfKeepModule));
    EXPECT_EQ(Listing(module_), "int.s 1");
    EXPECT_TRUE(module_.PublicValues.empty());

    // New code goes behind the kept code, and its first jump starts there and not at 0.
    ASSERT_TRUE(TVelkarnDefaultCompiler(module_).CompileFromStream("float b;", cfKeepModule));
    EXPECT_EQ(Listing(module_), "int.s 1; jmp L1; L1: flt.s 0");

    // Without cfKeepModule the earlier code is dropped. Without cfOptimize the same source that
    // gave one instruction above gives three.
    ASSERT_TRUE(TVelkarnDefaultCompiler(module_).CompileFromStream("int a = 1;", 0));
    EXPECT_EQ(Listing(module_), "jmp L1; L1: int 1 %exp1; mover.st %exp1");
    EXPECT_EQ(module_.RemovedInstructionCount, 0);
}

// A compiler that is used again starts from the module as it is then: an earlier compilation may have been undone.
TEST_F(Driver, CompilesAgainWithTheLiteralsThatTheModuleHas) {
    // Turns the operand of each string load back into its text. An index outside the table becomes
    // "none", and so does a negative one, which the cast makes huge, so a stale index fails the
    // test instead of reading past the table.
    const auto literals = [&] {
        std::vector<std::string> named;
        for (const TVelkarnInstruction& instruction : module_.Instructions.Records())
            if (instruction.Code() == tiSTRL || instruction.Code() == tiSTRL_S) {
                const auto index = static_cast<size_t>(instruction.Operand<int32_t>(0));
                named.push_back(index < module_.StringTable.size() ? module_.StringTable[index] : "none");
            }
        return named;
    };
    TVelkarnDefaultCompiler compiler(module_);
    // The failed attempt meets "first" as literal 0. In the next one "second" is 0 and "first" is
    // 1; a compiler that still remembered the old number would load "second" twice.
    ASSERT_FALSE(compiler.CompileFromStream(R"(string a = "first"; mistake)", 0));

    ASSERT_TRUE(compiler.CompileFromStream(R"(string a = "second"; string b = "first";)", 0));
    EXPECT_EQ(compiler.ErrorText(), "");
    EXPECT_THAT(literals(), ElementsAre("second", "first"));

    // The same with a kept module: "third" is undone and then added again at 2, while "first"
    // keeps its 1. Four loads thus share three entries.
    ASSERT_FALSE(compiler.CompileFromStream(R"(string c = "third"; mistake)", cfKeepModule));
    ASSERT_TRUE(compiler.CompileFromStream(R"(string c = "third"; string d = "first";)", cfKeepModule));
    EXPECT_THAT(literals(), ElementsAre("second", "first", "third", "first"));
    EXPECT_THAT(module_.StringTable, ElementsAre("second", "first", "third"));
}

TEST_F(Driver, ReportsWithoutAPositionIfThatIsNegative) {
    TVelkarnDefaultCompiler compiler(module_);
    compiler.CompilerError("First.", 7, 3);
    EXPECT_EQ(compiler.ErrorText(), "m(3|7): First.");
    // The line is still 3 here; the negative column alone removes both numbers.
    compiler.CompilerError("Second.", -1, 3);
    EXPECT_EQ(compiler.ErrorText(), "m: Second.");
}

} // namespace
} // namespace velkarn
