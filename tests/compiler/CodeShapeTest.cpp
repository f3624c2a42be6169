// The code that each construct compiles to, without the optimizer. Its indexes, registers and lines show in run-time
// errors.
#include "tests/compiler/Fixtures.h"
#include "tests/compiler/Listing.h"

namespace velkarn {
namespace {

// Check puts f last in the module and makes it the one public function. So PublicFunctions[0]
// gives the start of the listing, and the module's last instruction is the return that is left
// out.
class CodeShape : public Compilation {
protected:
    // Each case is the body of a function, and is listed without the final return. The globals i, x, s and n are
    // %sp(0, 0) to %sp(0, 3), and the function "two" is at 6.
    void Check(std::initializer_list<std::pair<std::string, std::string>> cases) {
        // The order fixes the numbers in the listings. A jump is at 0, the four globals are pushed
        // at 1 to 4, a jump past the functions is at 5, and so "two" starts at 6. A declaration
        // put before it would change the "call 6" that OfCalls expects.
        const std::string head = "int i; float x; string s; Node n; string two(float a, string b) {} ";
        for (const auto& [body, code] : cases) {
            // A body that does not compile ends Check here, before a module without f is listed. A
            // listing that differs is reported with its body, and the other cases still run.
            ASSERT_EQ(ErrorOf(Imports + head + "public void f() {" + body + "}", 0), "");
            EXPECT_EQ(Listing(module_, module_.PublicFunctions[0].EntryIndex, module_.Instructions.Count() - 1), code)
                << body;
        }
    }
};

// Lists whole modules, so these sources go without the imports and globals that Check adds.
TEST_F(CodeShape, OfAModule) {
    // Where no global code follows the functions, the jump past them is "jmp -2"; where a global
    // does follow, as y does, it leads there. A function that returns a value ends with a second
    // return of 0, even after an explicit one. In the case of folded statics, A is 7 and F is -(7
    // / 2) = -3.5. "not 7" is -8 and the comparison with 0.0 / 0 adds 1, so B is -7 and c is 7 *
    // -7 = -49.
    const std::pair<std::string, std::string> cases[] = {
        {"", "jmp -2"},
        {"// only a comment", "jmp -2"},
        {"int x = 1; int f() { return x; } void g() {} float y;",
         "jmp L1; L1: int 1 %exp1; mover.st %exp1; jmp L2; "
         "copys %sp(0, 0) %exp1; mover.st %exp1; ret; int.s 0; ret; ret; L2: flt.s 0"},
        {R"(static string A = "a" + "b"; static string B = ""; static float C = 1 / 2; void f() {})",
         "jmp L1; L1: strl.s 'ab'; str.s; flt.s 0.5; jmp -2; ret"},
        // Each static's value is folded and pushed, and so is a use of it.
        {"static int A = 2 * 3 + 1; static float F = -(A / 2); static int B = (0.0 / 0 < F) + not A; int c = A * B;",
         "jmp L1; L1: int.s 7; flt.s -3.5; int.s -7; int -49 %exp1; mover.st %exp1"},
        {"float f(int a, int b) { string t; return a; }",
         "jmp -2; str.s; copys %sp(1, -2) %exp1; castif %exp1 %exp1; pop.s 1; mover.st %exp1; ret; "
         "pop.s 1; flt.s 0; ret"},
        {"void g(); void f() g(); void g() f();", "jmp -2; L1: call L2 {%exp2}; ret; L2: call L1 {%exp2}; ret"},
    };
    for (const auto& [source, code] : cases) {
        // Flags of 0 leave the optimizer out; otherwise jumps to the next instruction, such as
        // "jmp L1; L1:", would not stay in the listing.
        ASSERT_EQ(ErrorOf(source, 0), "");
        EXPECT_EQ(Listing(module_), code) << source;
    }
}

TEST_F(CodeShape, OfExpressions) {
    // The first case folds to 1 although it names the library's constant answer. The operator /
    // casts two ints to float before it divides. In "-i + i++ mod --i" the old i is copied to
    // %exp2 before the increment, and the decremented one to %exp3, so operands are taken from
    // left to right. Comparing strings clears both registers before the result is stored. Empty
    // statements leave no code, and a lone x++ works on the global in place.
    Check({
        {"i = 1 + 2 * -answer < 0;", "int 1 %exp1; mover.s %exp1 %sp(0, 0)"},
        {"x = i / 2;", "copys %sp(0, 0) %exp1; int 2 %exp2; castif %exp2 %exp2; castif %exp1 %exp1; "
                       "divf %exp1 %exp2 %exp1; mover.s %exp1 %sp(0, 1)"},
        {"i = 2 * 3 * i;", "copys %sp(0, 0) %exp2; int 6 %exp1; muli %exp1 %exp2 %exp1; mover.s %exp1 %sp(0, 0)"},
        {"i = -i + i++ mod --i;", "copys %sp(0, 0) %exp1; negi %exp1; copys %sp(0, 0) %exp2; inci.s %sp(0, 0); "
                                  "deci.s %sp(0, 0); copys %sp(0, 0) %exp3; mod %exp2 %exp3 %exp2; "
                                  "addi %exp1 %exp2 %exp1; mover.s %exp1 %sp(0, 0)"},
        {R"(x = s == "";)", "copys %sp(0, 2) %exp1; str %exp2; cmps %exp1 %exp2; clr %exp1; clr %exp2; intb %exp1; "
                            "castif %exp1 %exp1; mover.s %exp1 %sp(0, 1)"},
        {"int; ; {} x++; --i;", "incf.s %sp(0, 1); deci.s %sp(0, 0)"},
    });
}

TEST_F(CodeShape, OfBranchesAndLoops) {
    // A local is popped on each way out of its block, so the loop with a break shows "pop.s 1"
    // twice: before the jump to L2 and at the block's normal end. A for loop keeps its variable in
    // a register and loads a constant bound once, ahead of L1. Its constant condition is decided
    // while compiling: 1 < 2 leaves no test, 2 < 1 a plain jump to L2, whereas while (1) still
    // compares. A switch makes its comparisons first and then jumps to the bodies in source order,
    // so default can stand in the middle and fall through into case 2.
    Check({
        {"if (i) i++; elseif (i >= x) i--; else x++;",
         "copys %sp(0, 0) %exp1; int 0 %exp2; cmpi %exp1 %exp2; je L1; inci.s %sp(0, 0); jmp L3; "
         "L1: copys %sp(0, 0) %exp1; copys %sp(0, 1) %exp2; cmpif %exp1 %exp2; jlt L2; deci.s %sp(0, 0); jmp L3; "
         "L2: incf.s %sp(0, 1); L3:"},
        {"while (1) { int a; break; }",
         "L1: int 1 %exp1; int 0 %exp2; cmpi %exp1 %exp2; je L2; int.s 0; pop.s 1; jmp L2; pop.s 1; jmp L1; L2:"},
        {"do Node a; while (x <= 1)", "L1: ext.s NODE; pop.s 1; copys %sp(0, 1) %exp1; int 1 %exp2; "
                                      "cmpfi %exp1 %exp2; jle L1"},
        {"for (int a = 0; a < 10; a++) i++;", "int 0 %exp1; int 10 %exp2; L1: copyr %exp1 %exp3; cmpi %exp3 %exp2; "
                                              "jge L2; inci.s %sp(0, 0); inci %exp1; jmp L1; L2:"},
        {R"(for (string a; "z" > a; a = s) ;)",
         "str %exp1; strl 'z' %exp2; L1: copyr %exp1 %exp4; cmps %exp2 %exp4; clr %exp4; jle L2; "
         "copys %sp(0, 2) %exp3; mover %exp3 %exp1; jmp L1; L2: clr %exp2; clr %exp1"},
        {"for (Node a = n; a.Number < 2; a.Number++) a.tag(s);",
         "copys %sp(0, 3) %exp1; int 2 %exp2; L1: xfget 0 %exp1 %exp3; cmpi %exp3 %exp2; jge L2; str.s; "
         "copys %sp(0, 2) %exp5; mover.st %exp5; xcall.m %exp1 TAG; movest %exp3; clr %exp3; xfget 0 %exp1 %exp3; "
         "inci %exp3; xfset %exp3 0 %exp1; jmp L1; L2: clr %exp1"},
        {"for (int a; 1 < 2; a--) ;", "int 0 %exp1; L1: deci %exp1; jmp L1"},
        {"for (int a; 2 < 1; a--) ;", "int 0 %exp1; L1: jmp L2; deci %exp1; jmp L1; L2:"},
        {"switch (i) { case 1: break; default: i++; case 2: i--; }",
         "copys %sp(0, 0) %exp1; int 1 %exp2; cmpi %exp1 %exp2; je L1; int 2 %exp2; cmpi %exp1 %exp2; je L3; jmp L2; "
         "L1: jmp L4; L2: inci.s %sp(0, 0); L3: deci.s %sp(0, 0); L4:"},
        {"switch (s) {}", "copys %sp(0, 2) %exp1; jmp L1; L1: clr %exp1"},
    });
}

TEST_F(CodeShape, OfMembersAndElements) {
    // Fields are reached by index: Number is 0, Weight 1 and Next 3. An assignment works out its
    // right side first, so table[2] is read before notes and its index are loaded. For n.Number++
    // the object stays in %exp2 between the read and the write.
    Check({
        {"i = n.Next.Number;",
         "moves %sp(0, 3) %exp2; xfget 3 %exp2 %exp2; xfget 0 %exp2 %exp1; mover.s %exp1 %sp(0, 0)"},
        {"root.Weight = x;", "copys %sp(0, 1) %exp1; xpget PROPERTY %exp2; xfset %exp1 1 %exp2"},
        {"n.Number++;", "moves %sp(0, 3) %exp2; xfget 0 %exp2 %exp1; inci %exp1; xfset %exp1 0 %exp2"},
        {"notes[1] = table[2];", "xpget PROPERTY %exp2; int 2 %exp3; xiget %exp3 %exp2 %exp1; "
                                 "xpget PROPERTY %exp2; int 1 %exp3; xiset %exp1 %exp3 %exp2"},
        {"plainOne.Owned.Owned = plainOne;", "xpget PROPERTY %exp1; xpget PROPERTY %exp2; xfget 0 %exp2 %exp2; "
                                             "xct %exp1; xfset %exp1 0 %exp2"},
    });
}

TEST_F(CodeShape, OfCalls) {
    // A host function that returns a string or an object has a place for it pushed ahead of its
    // arguments, as in tag, join and Node.new; the script function "two" has none. The int.s
    // before a call with variable arguments pushes how many there are: 0 and 3 for printf, 2 for
    // sum, 1 for join. With none, vafinish is left out. A string result that nothing uses is
    // cleared, while the int of sum needs no clearing.
    Check({
        {R"(two(i, "a");)", "copys %sp(0, 0) %exp3; castif %exp3 %exp3; mover.st %exp3; strl 'a' %exp3; "
                            "mover.st %exp3; call 6 {%exp3}; movest %exp1; clr %exp3; clr %exp1"},
        {"s = n.tag(s);", "moves %sp(0, 3) %exp2; str.s; copys %sp(0, 2) %exp3; mover.st %exp3; xcall.m %exp2 TAG; "
                          "movest %exp1; mover.s %exp1 %sp(0, 2)"},
        {R"(Node.new(1, "").Number;)", "ext.s NODE; int 1 %exp3; mover.st %exp3; str %exp3; mover.st %exp3; "
                                       "xcall NEW; movest %exp2; clr %exp3; xfget 0 %exp2 %exp1; clr %exp2"},
        {"adopt(plainOne);", "xpget PROPERTY %exp3; xct %exp3; mover.st %exp3; xcall ADOPT"},
        {"printf(s);", "copys %sp(0, 2) %exp3; mover.st %exp3; vastart 0 0; int.s 0; xcall PRINTF"},
        {R"(printf(s, "a", 2.5, 1);)",
         "copys %sp(0, 2) %exp3; mover.st %exp3; vastart.t 3 1; strl 'a' %exp3; vat.s %exp3; flt 2.5 %exp4; "
         "vat.f %exp4; int 1 %exp4; vat.i %exp4; int.s 3; xcall PRINTF; vafinish; clr %exp3"},
        {"sum(1, 2);", "int.s 0; vastart 4 0; int 1 %exp3; va.i16s %exp3; int 2 %exp3; va.i16s %exp3; int.s 2; "
                       "xcall SUM; vafinish; movest %exp1"},
        {"join(s, s);", "str.s; copys %sp(0, 2) %exp3; mover.st %exp3; vastart 1 1; copys %sp(0, 2) %exp3; "
                        "va.s %exp3; int.s 1; xcall JOIN; vafinish; movest %exp1; clr %exp1"},
    });
}

// An instruction has the line of the last symbol read, even if it is placed elsewhere.
TEST_F(CodeShape, CarriesTheLinesOfTheSource) {
    ASSERT_EQ(ErrorOf("void f(int p) {\n"
                      "  for (int a = 1;\n"
                      "       a < p;\n"
                      "       a++)\n"
                      "    switch (a) {\n"
                      "      case 1:\n"
                      "        f(a div\n"
                      "          p\n"
                      "        );\n"
                      "    }\n"
                      "}\n",
                      0),
              "");
    std::string lines;
    for (const TVelkarnInstruction& instruction : module_.Instructions.Records())
        lines += InfoOf(instruction.Code()).Mnemonic + (":" + std::to_string(instruction.CodeLine()) + " ");
    EXPECT_EQ(lines, "jmp:1 int:2 copyr:3 copys:3 cmpi:3 jge:3 copyr:5 int:6 cmpi:6 je:6 jmp:10 "
                     "copyr:7 copys:9 divi:9 mover.st:9 call:9 inci:4 jmp:11 ret:11 ");
}

} // namespace
} // namespace velkarn
