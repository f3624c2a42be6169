// Objects are counted here, and so is the script memory of strings and objects. For whatever is freed twice, the
// sanitizers are the judge.
#include "engine/values/ScopeExit.h"
#include "engine/values/ScriptMemory.h"
#include "tests/engine/Assembled.h"
#include "tests/support/ModuleFile.h"

namespace velkarn {
namespace {

class Lists final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return "lists"; }
    explicit Lists(const TVelkarnHostObjectType& node) : node_(node) {}

private:
    void InitializeLibrary() override {
        const auto labels = [](std::span<const TVelkarnInstance> nodes) {
            std::string text;
            for (const TVelkarnInstance instance : nodes)
                text += ObjectOf<Node>(instance)->Label;
            return text;
        };
        RegisterNativeCallFunction("labels", labels).Parameters[0].ExtendedType = &node_;
        RegisterPropertyDirect("chosen", ExtTypeSpec(node_), false);
    }

    const TVelkarnHostObjectType& node_;
};

class Ownership : public Assembled {
protected:
    int Alive() const { return Node::Alive - before_; }

    void TearDown() override {
        engine.ReleaseVirtualMachine();
        EXPECT_EQ(Alive(), 0);
        EXPECT_EQ(TVelkarnScriptMemory::Used(), memoryBefore_) << "a game that ran long would end for nothing";
    }

    // Code that leaves a new node in A, and then goes on.
    Code WithNode(const Code& rest) {
        Code code = {Instr_EXT_S(&node), Instr_INT_S(1), Instr_STRL_S(Literal("n")),
                     Instr_XCALL(node.FindStaticMethod("NEW")), Instr_MOVEST(A)};
        code.insert(code.end(), rest.begin(), rest.end());
        return code;
    }

    const TVelkarnLibrary& lists = engine.LoadLibrary<Lists>(node);

private:
    const int before_ = Node::Alive;
    const size_t memoryBefore_ = TVelkarnScriptMemory::Used();
};
WITH_AND_WITHOUT_FOLDING(Ownership);

TEST_P(Ownership, AnObjectLivesAsLongAsSomethingHoldsIt) {
    const TVelkarnStackOperand global{scModule, 0};
    const auto count = Instr_XCALL(test.FindHostFunction("nodes"));
    const std::pair<Code, int> cases[] = {
        {{Instr_CLR(A)}, 0},
        {{Instr_CLR(A), Instr_CLR(A)}, 0},
        {{Instr_XFGET(*node.HasFieldID("LABEL"), A, A)}, 0},
        // A move empties its source, so that clearing the source afterwards does no harm.
        {{Instr_MOVER_ST(A), Instr_CLR(A)}, 1},
        {{Instr_MOVER_ST(A), Instr_POP_S(1)}, 0},
        {{Instr_STR_S(), Instr_MOVER_S(A, global), Instr_CLR(A)}, 1},
        {{Instr_MOVER_ST(A), Instr_STR(B), Instr_MOVER_S(B, global)}, 0},
        {{Instr_MOVER_ST(A), Instr_STR(B), Instr_MOVER_FS(B, {0, 0})}, 0},
        {{Instr_MOVER_ST(A), Instr_STR_S(), Instr_MOVES_S(global)}, 0},
        // A borrowing load takes a hold of its own.
        {{Instr_MOVER_ST(A), Instr_MOVES(global, B), Instr_CLR(B)}, 1},
        {{Instr_MOVER_ST(A), Instr_MOVES(global, B), Instr_POP_S(1), Instr_MOVER_ST(B)}, 1},
        {{Instr_MOVER_ST(A), Instr_MOVEFS({0, 0}, B), Instr_CLR(B)}, 1},
        {{Instr_MOVER_ST(A), Instr_MOVES_ST(global), Instr_POP_S(1)}, 1},
        {{Instr_MOVER(A, B), Instr_CLR(A), Instr_MOVER_ST(B)}, 1},
        // A block goes with all that it holds.
        {{Instr_VASTART(1, true), Instr_VA_X(A), Instr_CLR(A)}, 1},
        {{Instr_VASTART_T(1, 0, 1), Instr_VAT_X(A), Instr_CLR(A)}, 1},
        {{Instr_VASTART_T(1, 0, 1), Instr_VAT_X(A), Instr_POP_S(1)}, 0},
        // A function at 7, which gets the node as its parameter, or leaves its caller's register alone.
        {{Instr_MOVER_ST(A), Instr_JMP(8), Instr_RET(), Instr_CALL(7, A, 0, 1)}, 0},
        {{Instr_STR_S(), Instr_JMP(9), Instr_CLR(A), Instr_RET(), Instr_CALL(7, A, 0, 0), Instr_MOVER_ST(A)}, 1},
        // Calls in a row of a function at 6 that fills a register of its own keep the node for their caller.
        {{Instr_JMP(8), Instr_STRL(Literal("s"), B), Instr_RET(), Instr_CALL(6, A, 0, 0), Instr_CALL(6, A, 0, 0),
          Instr_MOVER_ST(A)},
         1},
        // A function at 7 that leaves a node of its own in the register that its caller keeps, in code that hands
        // the caller's register C into the call: the caller's node comes back in place of it.
        {{Instr_INT(1, C), Instr_JMP(13), Instr_EXT_S(&node), Instr_INT_S(1), Instr_STRL_S(Literal("m")),
          Instr_XCALL(node.FindStaticMethod("NEW")), Instr_MOVEST(A), Instr_RET(), Instr_CALL(7, A, 0, 0),
          Instr_MOVER_ST(C), Instr_POP_S(1)},
         1},
        // A call lets go of what its caller no longer reads, though it may keep the register.
        {{Instr_JMP(10), Instr_STR(A), Instr_INT_S(0), count, Instr_RET(), Instr_CALL(6, A, 1, 0)}, 0},
        // Whatever the steps leave out, a write lets go of what it overwrites, and a copy holds on to what it copies.
        {{Instr_STRL(Literal("s"), A), Instr_MOVER_ST(A)}, 0},
        {{Instr_STRL(Literal("s"), B), Instr_ADDS(B, B, A), Instr_MOVER(A, C)}, 0},
        {{Instr_MOVER_ST(A), Instr_MOVES(global, B), Instr_COPYR_ST(B), Instr_POP_S(2)}, 1},
        {{Instr_COPYR(A, B), Instr_CLR(B)}, 1},
        {{Instr_INT(1, C), Instr_COPYR(A, A), Instr_MOVER_ST(A)}, 1},
        {{Instr_INT(1, C), Instr_COPYR(A, A), Instr_MOVER_ST(A), Instr_POP_S(1)}, 0},
        // The host takes the node under its control, and gives it back to the count.
        {{Instr_XCT(A), Instr_MOVER_ST(A), Instr_XCALL(test.FindHostFunction("adopt"))}, 0},
    };
    // A copy holds on while what it was copied from is written over, until the copy is written itself.
    EXPECT_EQ(Run(WithNode({Instr_INT(1, C), Instr_COPYR(A, B), Instr_XFGET(*node.HasFieldID("LABEL"), B, A),
                            Instr_INT_S(0), count, Instr_CLR(B)})),
              "2");
    for (size_t index = 0; index < std::size(cases); ++index) {
        Code code = WithNode(cases[index].first);
        code.insert(code.end(), {Instr_INT_S(0), count});
        const std::string stack = Run(code);
        // The library has a node of its own.
        EXPECT_EQ(stack.back() - '1', cases[index].second) << index << ": " << stack;
    }
}

TEST_P(Ownership, AFunctionLetsGoOfItsRegistersAsItReturns) {
    // The variable of the loop is a register, which still holds the node at the return.
    RunSource(R"(void first() { for (Node n = Node.new(1, "n"); n.number < 3; n.number = n.number + 1) return; }
                 public int run() { first(); return nodes(); })");
    EXPECT_EQ(Call("RUN"), "1");
}

TEST_P(Ownership, ATypedListHoldsItsStringsAndObjects) {
    EXPECT_EQ(Run({Instr_STR_S(), Instr_STRL_S(Literal("+")), Instr_VASTART(3, true), Instr_STRL(Literal("a"), A),
                   Instr_ADDS(A, A, A), Instr_VA_S(A), Instr_ADDS(A, A, A), Instr_VA_S(A), Instr_STR(A), Instr_VA_S(A),
                   Instr_INT_S(3), Instr_XCALL(test.FindHostFunction("join"))}),
              "'aa+aaaa+'");
    EXPECT_EQ(RunSource(R"(loadlibrary "lists"
                           Node make(string label) { return Node.new(0, label); }
                           string all = labels(make("a"), make("b"), make("c"));)"),
              "'abc'");
    EXPECT_EQ(Alive(), 0);
}

TEST_P(Ownership, APropertyKeepsItsOwnHold) {
    TVelkarnLibraryProperty* chosen = lists.FindProperty("chosen");
    Run(WithNode({Instr_XPSET(chosen, A), Instr_CLR(A), Instr_XPGET(chosen, A), Instr_CLR(A), Instr_XPGET(chosen, B),
                  Instr_CLR(B)}));
    EXPECT_EQ(Alive(), 1);
    Run({Instr_EXT(&node, A), Instr_XPSET(chosen, A)});
    EXPECT_EQ(Alive(), 0);
}

TEST_P(Ownership, AnObjectUnderHostControlOutlivesTheMachine) {
    EXPECT_EQ(Run(WithNode({Instr_XCT(A), Instr_MOVER_ST(A)})), "NODE");
    Node* object = ObjectOf<Node>(engine.VirtualMachine()->GetStack().Top().Instance());
    engine.ReleaseVirtualMachine();
    ASSERT_EQ(Alive(), 1);
    object->Reference.DisableHostControl();
}

TEST_P(Ownership, TheHostTakesAnObjectFromACompiledFile) {
    std::string file;
    {
        TestEngine compiling;
        file = ModuleFile(compiling.LoadModuleFromStream(
            "loadlibrary \"test\"\npublic int run() { adopt(Node.new(1, \"a\")); return nodes(); }", "main"));
    }
    Reset();
    engine.LoadModuleFromStream(file, "main");
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(Call("RUN"), "1");
}

TEST_P(Ownership, AnObjectOutlivesTheArgumentsOfItsMethod) {
    RunSource(R"(Node current = Node.new(1, "old");
                 string replace() { current = Node.new(2, "new"); return "!"; }
                 public string run() { return current.tag(replace()); })");
    EXPECT_EQ(Call("RUN"), "'old!'");
}

TEST_P(Ownership, ARunningGameDoesNotGrow) {
    engine.LoadModuleFromStream(R"(loadlibrary "test" public Node shared; public string name;)", "state");
    const TVelkarnModule& game = engine.LoadModuleFromStream(R"(
        loadlibrary "core.std", "test" loadmodule "state"
        Node same(Node n, string unused) { return n; }
        public int frame(Node given) {
            Node local = Node.new(1, name + "x");
            local.next = Node.new(2, format("%p%s", given, local.label + "y"));
            local.next.next = given;
            shared = same(local, local.tag(title + "z"));
            same(Node.new(3, join("", "a", name + "b")), name);
            name = shared.next.next.label;
            return shared.next.number;
        })",
                                                             "game");
    EXPECT_EQ(Start(), "no NODE ''");
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_EQ(Describe(game.FindPublicFunction("FRAME")->Call({MakeExtValue(node, Node::New(0, "g").Detach())})),
                  "2");
    EXPECT_EQ(Stack(), "NODE 'g'");
    EXPECT_EQ(Alive(), 3) << "the shared node, its next and the one given last";
}

TEST_P(Ownership, AFaultLeavesNothingBehind) {
    // At the fault there are nodes in a global, parameters, locals, saved registers and a half-filled list.
    const std::string functions = R"(
        Node global = Node.new(0, "global");
        public string fail(Node n, int depth) {
            Node local = Node.new(10 DIV depth, n.label + "!");
            return Node.new(1, "saved").tag(format("%p%s%s", Node.new(2, "listed"), n.label + "?", fail(local, depth - 1)));
        })";
    const std::string cause = "EDivByZero ('Division by zero')";
    EXPECT_EQ(RunSource(functions + "string never = fail(global, 3);"), cause);
    EXPECT_EQ(Alive(), 0);

    RunSource(functions);
    EXPECT_EQ(Call("FAIL", {MakeExtValue(node, Node::New(0, "given").Detach()), MakeIntValue(3)}), cause);
    EXPECT_GT(Alive(), 1);

    // The stack is emptied when the next run starts, but registers at once.
    RunSource("public string fail(int zero) { return Node.new(1, \"n\").tag(format(\"%d\", 1 DIV zero)); }");
    EXPECT_EQ(Call("FAIL", {MakeIntValue(0)}), cause);
    EXPECT_EQ(Alive(), 0);
}

TEST_P(Ownership, AScriptEndsAtTheBoundOfItsMemory) {
    // As if the script had taken all but a little already.
    const size_t taken = TVelkarnScriptMemory::Bound - TVelkarnScriptMemory::Used() - (64 << 10);
    TVelkarnScriptMemory::Add(taken);
    const ScopeExit giveBack([=] { TVelkarnScriptMemory::Give(taken); });

    // Each would take a megabyte or two, and end well without the bound.
    const char* const cases[] = {
        "string s = \"x\"; public void run() { for (int i = 0; i < 20; i++) s = s + s; }",
        "string grow(string s, int n) { if (n == 0) return s; return grow(s + \"x\", n - 1); }"
        "public void run() { grow(\"\", 2000); }",
        "public void run() { string s; for (int i = 0; i < 200000; i++) s = s + \"in place\"; }",
        "string s = \"x\"; public void run() { for (int i = 0; i < 20; i++) s = format(\"%s%s\", s, s); }",
        "Node deeper(Node n, int depth) { if (depth == 0) return n; return deeper(Node.new(0, \"\"), depth - 1); }"
        "public void run() { deeper(Node.new(0, \"\"), 20000); }",
        // Formats whose text grows far beyond their own.
        "public void run() { string s = \"%0:9999d\"; for (int i = 0; i < 7; i++) s = s + s; format(s, 1); }",
        "loadlibrary \"core.std.io\" public void run() { printf(\"%0:60000d%0:60000d\", 1); }",
    };
    for (const char* source : cases) {
        RunSource(source);
        EXPECT_EQ(Call("RUN"), "EOutOfMemory ('std::bad_alloc')") << source;
    }
}

} // namespace
} // namespace velkarn
