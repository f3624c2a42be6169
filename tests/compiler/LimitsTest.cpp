// Sources that are deep, long or cut off: each compiles or is refused, and none takes the process down. What compiles
// passes the check of compiled code, however deep or long.
#include "platform/Files.h"
#include "tests/compiler/Fixtures.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestFiles.h"

#include <functional>
#include <span>

namespace velkarn {
namespace {

using testing::EndsWith;

constexpr const char* TooDeep = "Statements or expressions are nested too deeply.";
constexpr const char* NoRegisters = "Need more expression registers (currently 512). Recompile compiler with more "
                                    "registers or try to crop down your expressions.";

// An "@" becomes the number of the repetition.
std::string Repeated(std::string_view text, int count) {
    std::string all;
    for (int number = 0; number < count; ++number)
        for (const char ch : text)
            all += ch == '@' ? std::to_string(number) : std::string(1, ch);
    return all;
}

struct Nesting {
    std::string Open, Close;

    std::string Round(const std::string& core, int depth) const {
        return Repeated(Open, depth) + core + Repeated(Close, depth);
    }
};

const Nesting Statements[] = {
    {"{", "}"},
    {"{ int v@;", "}"},
    {"if (one)", ""},
    {"if (one) {", "} else {}"},
    {"if (!one) ; else ", ""},
    {"if (!one) int v@; else ", ""},
    {"if (!one) ; elseif (one) {", "}"},
    {"while (one) {", "break; }"},
    {"do {", "} while (0)"},
};
const Nesting Expressions[] = {{"(", ")"}, {"- ", ""}, {"!", ""}, {"not ", ""}, {"-(", ")"}, {"(", " * one)"}};

// These hold registers at each level.
const Nesting HoldingStatements[] = {{"for (int v@; v@ < 1; v@++) {", "}"}, {"switch (one) { case 1: {", "}}"}};
const Nesting HoldingExpressions[] = {
    {"one * (", ")"}, {"one == (", ")"}, {"same(", ")"}, {"sum(", ")"}, {"Node.new(", R"(, "").Number)"}};

// The module of 50,000 lines that the benchmark compiles, ten lines at a time: two globals and a function, with
// literals of their own. F calls the last of them.
std::string BenchmarkModule(int lines) {
    std::string source = "loadlibrary \"core.std\"\nint f0(int a) return a;\n";
    for (int n = 1; n <= lines / 10; ++n) {
        const std::string number = std::to_string(n);
        source += "public int count" + number + " = " + number + ";\nstring name" + number + " = \"name " + number +
                  "\";\npublic int f" + number + "(int a) {\n    int sum = f" + std::to_string(n - 1) +
                  "(a + 1) * count" + number + ";\n    for (int i = 0; i < a; i++) sum = sum + i MOD " +
                  std::to_string(n + 1) + ";\n    switch (sum) { case " + number + ": { name" + number + " = \"first " +
                  number + "\"; break; } default: sum--; }\n    if (name" + number + " == \"second " + number +
                  "\") return length(name" + number + " + \"" + number + "\");\n    elseif (sum > " + number +
                  ".5) count" + std::to_string(n / 2 + n % 2) + "++;\n    return sum;\n}\n";
    }
    return source + "public int f() return f" + std::to_string(lines / 10) + "(0);\n";
}

class Limits : public Compilation {
protected:
    static std::string Program(const std::string& body) {
        return Imports + ("int one = 1; int same(int a) return a; public int f() { int r; " + body + " return r; }");
    }
    static std::string Computing(const std::string& expression) { return "r = " + expression + ";"; }

    int64_t ResultOf(const std::string& body) {
        engine_.ReleaseVirtualMachine();
        engine_.ClearModules();
        const TVelkarnModule& module = engine_.LoadModuleFromStream(Program(body), "deep");
        engine_.InstallVirtualMachine();
        return module.FindPublicFunction("F")->Call().IntValue();
    }

    // The loader takes a compiled file of the module only if its whole code passes the check. Then F gives the same,
    // if it is run.
    void ExpectCompiledFileToPass(const std::string& source, const std::string& what, bool run = true) {
        for (const uint32_t flags : {uint32_t{cfOptimize}, uint32_t{0}}) {
            engine_.ReleaseVirtualMachine();
            engine_.ClearModules();
            TVelkarnModule& module = engine_.LoadModuleFromStream(source, "compiled", {}, flags);
            module.Compress = false;
            const std::string file = ModuleFile(module);
            const std::string compiled = run ? ResultOf(module) : "";
            engine_.ReleaseVirtualMachine();
            engine_.ClearModules();
            try {
                const TVelkarnModule& loaded = engine_.LoadModuleFromStream(file, "loaded");
                EXPECT_EQ(run ? ResultOf(loaded) : "", compiled) << what << ", " << flags;
            } catch (const Exception& error) {
                ADD_FAILURE() << what << ", " << flags << ": " << error.what();
            }
        }
    }

    std::string ResultOf(const TVelkarnModule& module) {
        engine_.InstallVirtualMachine();
        return std::to_string(module.FindPublicFunction("F")->Call().IntValue());
    }

    // The greatest depth to which the compiler takes the source.
    int DeepestOf(const std::function<std::string(int)>& source) {
        int compiles = 1, fails = 4000;
        while (fails - compiles > 1) {
            const int depth = (compiles + fails) / 2;
            (ErrorOf(source(depth)).empty() ? compiles : fails) = depth;
        }
        return compiles;
    }
};

TEST_F(Limits, AThousandLevelsCompileAndRun) {
    for (const Nesting& nesting : Statements)
        EXPECT_EQ(ResultOf(nesting.Round("r++;", 1000)), 1) << nesting.Open;
    for (const Nesting& nesting : Expressions)
        EXPECT_EQ(ResultOf(Computing(nesting.Round("one", 1000))), 1) << nesting.Open;
}

TEST_F(Limits, LevelsThatHoldRegistersGoAsFarAsThoseDo) {
    for (const Nesting& nesting : HoldingStatements) {
        EXPECT_EQ(ResultOf(nesting.Round("r++;", 250)), 1) << nesting.Open;
        EXPECT_THAT(ErrorOf(Program(nesting.Round("r++;", 600))), EndsWith(NoRegisters));
    }
    for (const Nesting& nesting : HoldingExpressions) {
        EXPECT_EQ(ResultOf(Computing(nesting.Round("one", 250))), 1) << nesting.Open;
        EXPECT_THAT(ErrorOf(Program(Computing(nesting.Round("one", 600)))), EndsWith(NoRegisters));
    }
    // The statement holds one register, each level another, and the innermost name one for its object.
    EXPECT_EQ(ResultOf(Computing(HoldingExpressions[0].Round("one", 510))), 1);
    EXPECT_THAT(ErrorOf(Program(Computing(HoldingExpressions[0].Round("one", 511)))), EndsWith(NoRegisters));
}

TEST_F(Limits, AbsurdDepthsAreRefused) {
    constexpr int Absurd = 50'000;
    for (const Nesting& nesting : Statements)
        EXPECT_THAT(ErrorOf(Program(nesting.Round(";", Absurd))), EndsWith(TooDeep)) << nesting.Open;

    // The levels that hold registers need the most native stack, so the worst case has as many of them as can be.
    for (const Nesting& nesting : Expressions) {
        const std::string deep = nesting.Round("one", Absurd);
        EXPECT_THAT(ErrorOf(Program(Computing(deep))), EndsWith(TooDeep)) << nesting.Open;
        for (const Nesting& holding : HoldingExpressions)
            EXPECT_THAT(ErrorOf(Program(Computing(holding.Round(deep, 250)))), EndsWith(TooDeep)) << holding.Open;
        for (const Nesting& holding : HoldingStatements)
            EXPECT_THAT(ErrorOf(Program(holding.Round(Computing(deep), 250))), EndsWith(TooDeep)) << holding.Open;
    }
}

TEST_F(Limits, DeclarationsUnderManyIfStatementsCannotFillTheMemory) {
    const std::string declarations = "if (one) ;" + Repeated("elseif (one) int v@;", 3000);
    EXPECT_EQ(ErrorOf(Program(declarations)), "");
    EXPECT_THAT(ErrorOf(Program(Repeated("if (one)", 3000) + declarations)), EndsWith(TooDeep));
}

TEST_F(Limits, FoldedStringsCannotFillTheMemory) {
    const std::string large = "static string large = \"" + std::string(500'000, 'x') + "\";";
    const auto constants = [&](int count) { return large + Repeated("string s@ = large + \"@\";", count); };
    EXPECT_EQ(ErrorOf(constants(20)), "");
    EXPECT_THAT(ErrorOf(constants(40)), EndsWith("take more than 16 MiB."));
}

TEST_F(Limits, LengthIsNotDepth) {
    constexpr int Long = 10'000;
    EXPECT_EQ(ResultOf(Computing("0" + Repeated(" + one", Long))), Long);
    EXPECT_EQ(ResultOf(Computing("sum(0" + Repeated(", one", Long) + ")")), Long);
    EXPECT_EQ(ResultOf("if (0) ;" + Repeated("elseif (@ == 9876) r = @;", Long)), 9876);
    EXPECT_EQ(ResultOf("switch (9876) {" + Repeated("case @: { r = @; break; }", Long) + "}"), 9876);
    EXPECT_EQ(ResultOf(Repeated("int v@ = @;", Long) + Computing("v9876")), 9876);
}

using Nestings = std::span<const Nesting>;

TEST_F(Limits, TheDeepestStatementsPassTheCheckOfCompiledCode) {
    for (const Nestings nestings : {Nestings(Statements), Nestings(HoldingStatements)}) {
        for (const Nesting& nesting : nestings) {
            const auto source = [&](int depth) { return Program(nesting.Round("r++;", depth)); };
            ExpectCompiledFileToPass(source(DeepestOf(source)), nesting.Open, false);
        }
    }
}

TEST_F(Limits, TheDeepestExpressionsPassTheCheckOfCompiledCode) {
    for (const Nestings nestings : {Nestings(Expressions), Nestings(HoldingExpressions)}) {
        for (const Nesting& nesting : nestings) {
            const auto source = [&](int depth) { return Program(Computing(nesting.Round("one", depth))); };
            ExpectCompiledFileToPass(source(DeepestOf(source)), nesting.Open, false);
        }
    }
}

TEST_F(Limits, TheLongestModulesPassTheCheckOfCompiledCode) {
    constexpr int Many = 10'000;
    // A local in each line, and a branch after each, where the paths meet with all the locals on the stack.
    ExpectCompiledFileToPass(Program(Repeated("int a@ = one; if (one > 0) a@ = a@ + 1;", Many) + "r = a0 + a9999;"),
                             "locals");
    // Each global is made by a call that reads the one before, and a function writes some of them.
    std::string globals = Imports + std::string("int g0 = 1; int next(int a) return a + 1;");
    for (int number = 1; number < Many; ++number) {
        globals += (number % 10 ? "int g" : "public int g") + std::to_string(number) + " = next(g" +
                   std::to_string(number - 1) + ");";
        if (number % 1000 == 0)
            globals += "void write" + std::to_string(number) + "() g" + std::to_string(number) + " = 0;";
    }
    ExpectCompiledFileToPass(globals + "public int f() return g9999;", "globals");
    ExpectCompiledFileToPass(BenchmarkModule(50'000), "the benchmark");
}

// Loops that count at their ends, as deeply nested as the compiler takes them: what the kinds of each outer loop come
// to must reach every loop in it.
TEST_F(Limits, TheDeepestLoopsPassTheCheckOfCompiledCode) {
    // What each loop does before the loops in it.
    for (const std::string first : {"", "if (one) r = same(r); else r = 2; "}) {
        const auto source = [&](int depth) {
            std::string open, close;
            for (int level = 0; level < depth; ++level) {
                const std::string counter = "v" + std::to_string(level);
                open += "{ int " + counter + " = 0; while (" + counter + " < 2) { " + first;
                close = counter + " = " + counter + " + 1; } }" + close;
            }
            return Program(open + "r++;" + close);
        };
        ExpectCompiledFileToPass(source(DeepestOf(source)), first, false);
    }
}

// Summaries that settle one after another along a chain, with the functions declared from the last to the first.
TEST_F(Limits, ChainsOfFunctionsPassTheCheckOfCompiledCode) {
    constexpr int Long = 1'000;
    const auto each = [](int first, int last, const std::function<std::string(std::string, std::string)>& line) {
        std::string lines;
        for (int number = first; number != last; number += first < last ? 1 : -1)
            lines += line(std::to_string(number), std::to_string(number - 1));
        return lines;
    };
    const std::string end = std::to_string(Long);
    // Each function copies a global into the next.
    ExpectCompiledFileToPass(
        Imports + std::string(R"(Node g0 = Node.new(1, "");)") +
            each(1, Long + 1, [](auto n, auto) { return "Node g" + n + " = Leaf.create();"; }) +
            each(Long, 0,
                 [](auto n, auto before) { return "public void f" + n + "() g" + n + " = g" + before + ";"; }) +
            "public int f() return g" + end + ".number;",
        "globals");
    // One long function passes each result on to the next function.
    ExpectCompiledFileToPass(
        Imports + each(1, Long + 1, [](auto n, auto) { return "Node id" + n + "(Node a) return a;"; }) +
            "public int f() { Node r0 = Leaf.create();" +
            each(1, Long + 1, [](auto n, auto before) { return "Node r" + n + " = id" + n + "(r" + before + ");"; }) +
            "return r" + end + ".number; }",
        "results");
    // The initialisation code does, with globals that functions write.
    ExpectCompiledFileToPass(
        Imports + std::string("Node g0 = Leaf.create();") +
            each(1, Long + 1,
                 [](auto n, auto before) {
                     return "Node p" + n + "(Node a) return a; Node g" + n + " = p" + n + "(g" + before + ");";
                 }) +
            each(Long, 0, [](auto n, auto) { return "public void w" + n + R"(() g)" + n + R"( = Node.new(1, "");)"; }) +
            "public int f() return g" + end + ".number;",
        "initialisation");
}

TEST_F(Limits, AScriptCanEndAnywhere) {
    const std::string script = ReadTestFile(SKYVALE_SOURCE_DIR "/tests/language/loop_variables.vss").value();
    for (size_t length = script.find("main"); length < script.rfind('}'); ++length)
        EXPECT_NE(ErrorOf(script.substr(0, length)), "") << length;
}

} // namespace
} // namespace velkarn
