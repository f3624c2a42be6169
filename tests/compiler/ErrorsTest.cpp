// Faulty sources and their messages. A backquote in a source marks the position of the report, which is the character
// after the last symbol that was read.
#include "tests/compiler/Fixtures.h"

#include <map>

namespace velkarn {
namespace {

// Compiles small faulty scripts and compares the whole report, position and message, with the text
// expected. Each source goes through the fixture's ErrorOf into the one module of the running
// test, so a failed compilation must leave no names behind, or the shared declarations would be
// duplicates in the next case. Check puts these declarations on the first line and the case on the
// second, and takes the expected column from the mark; CheckInFunction does the same inside a
// function body. Errors that are thrown have no position to compare, so those tests call ErrorOf
// themselves.
class Errors : public Compilation {
protected:
    using Cases = std::initializer_list<std::pair<std::string, std::string>>;

    // The first line declares what the cases use, and each case is the second.
    void Check(Cases cases, const std::string& before = "", const std::string& after = " ") {
        // These must stay free of line breaks, since the expected line number is fixed at 2. Names
        // that the cases want undeclared, such as a, b and bool, must not be added here.
        const std::string declarations = "int i; float x; string s; Node n; static int K = 1; void nothing() {} "
                                         "int two(int a, string b) {} ";
        // Copies each pair, because the elements of an initializer_list are const and the mark has
        // to be cut out of the source.
        for (auto [source, message] : cases) {
            // The index of the mark is also the number of characters before it, so once it is gone
            // the same index names the character that followed. A case needs a mark: without one,
            // find gives npos and erase throws std::out_of_range.
            const size_t mark = source.find('`');
            source.erase(mark, 1);
            // The index counts from 0 and the line break takes column 1 of the new line, hence +
            // 2. In "if` (i) i++;" the mark is at 2, so the report is expected at m(2|4). The
            // space that follows by default gives a mark at the very end a character to stand
            // before.
            EXPECT_EQ(ErrorOf(Imports + declarations + before + "\n" + source + after),
                      "m(2|" + std::to_string(mark + 2) + "): " + message)
                << source;
        }
    }

    // The case becomes the body of f, so f is taken and p is a parameter. The closing bracket
    // follows on the same line, after a space, so it shifts no column.
    void CheckInFunction(Cases cases) { Check(cases, "int f(int p) {", " }"); }
};

TEST_F(Errors, AtTheModuleLevel) {
    // A bad character never becomes a symbol, so the mark stands before it. An unterminated string
    // instead runs through the appended space to the end of the source, and its report stands at
    // that last character. Identifiers are reported in upper case, but the name of a library as it
    // was written.
    Check({
        {R"(loadlibrary "test";`)", "Unexpected symbol: semicolon (expected end of stream)."},
        {"if` (i) i++;", "Unexpected symbol: IF (expected end of stream)."},
        {":=`", "Unexpected symbol: unknown(':=') (expected end of stream)."},
        {"loadlibrary core`", "Unexpected symbol: identifier ('CORE')"},
        {R"(loadlibrary "test", "Gone"`, "odd")", "Could not load library 'Gone'."},
        {"public 5`", "Unexpected symbol: integer value"},
        {"static public` int a = 1;", "Unexpected symbol: PUBLIC"},
        {"i =` 1;", "variables not allowed here."},
        {"K a`;", "statics not allowed here."},
        {"nothing();`", "complex expressions not allowed here."},
        {"bool b`;", "Undeclared identifier: 'BOOL'."},
        {"`$", "Parser error: Unexpected char '$'"},
        {"int a = missing `?", "Parser error: Unexpected char '?'"},
        {"string t = \"open;`", "Parser error: Unterminated string literal"},
    });
}

TEST_F(Errors, InDeclarations) {
    // The compiler reads one symbol past an expression before it judges it, so many marks follow
    // the semicolon. The type of a static is refused earlier, at the equals sign, before its value
    // is read. A division by zero is not folded: it counts as an expression that is not constant.
    // A static float does not accept an int either.
    Check({
        {"int a,` b;", "Unexpected symbol: comma"},
        {"int a = ;`", "Unexpected symbol: semicolon"},
        {"int a = a;`", "Undeclared identifier: 'A'."},
        {"int a = 1.5;`", "Operation assignment is not available for int and float."},
        {"void v;`", "Illegal type for variable."},
        {"void v = nothing();`", "Operation assignment is not available for nil and nil."},
        {"float i;`", "Duplicate identifier: 'I'."},
        {"int length(`string t) {}", "Duplicate identifier: 'LENGTH'."},
        {"int float;`", "Types are not allowed here."},
        {"int exit`;", "Unexpected symbol: EXIT"},
        {"static Node a =` n;", "Illegal type for static value."},
        {"static void a =` 1;", "Illegal type for static value."},
        {"static int a;`", "Unexpected symbol: semicolon"},
        {"static float a = 1;`", "Incompatible type."},
        {"static int a = i + 1;`", "Constant expression expected for static value."},
        {"static int a = 1 div 0;`", "Constant expression expected for static value."},
        {"static int a = 1 int` b;", "Unexpected symbol: identifier ('INT')"},
    });
    // An inner block cannot redeclare a local of the function, and both branches of an if share
    // one scope, as do the head and body of a for. The local of a while body ends with the loop,
    // so a++ after it finds nothing. A local may hide the type Node, whose name then stands for a
    // variable. Parameters are reported as statics.
    CheckInFunction({
        {"int a; { int a;` }", "Identifier already declared: 'A'."},
        {"for (int a; a < 1; a++) int a;`", "Identifier already declared: 'A'."},
        {"if (i) int a; else int a;`", "Identifier already declared: 'A'."},
        {"while (i) int a; a++`;", "Undeclared identifier: 'A'."},
        {"int n.Number;`", "Undeclared identifier expected but 'N' found."},
        {"i a`;", "Type identifier expected, but variable found."},
        {"p a`;", "Type identifier expected, but static found."},
        {"n.Next a`;", "Type identifier expected, but complex expression found."},
        {"bool a`;", "Type identifier expected, but undeclared identifier found."},
        {"int Node; Node a`;", "Type identifier expected, but variable found."},
    });
}

TEST_F(Errors, InFunctionsAndPrototypes) {
    // The result is compared with the prototype at the opening bracket, before the parameters are
    // read. The number in the message is the index, from 0, of the first parameter that differs:
    // with (int a) against (int a, int b) it is 1, whichever of the two is the prototype. A
    // surplus parameter shows at the closing bracket, a missing one only at the symbol after it.
    Check({
        {"void f(int a int` b) {}", "Unexpected symbol: identifier ('INT')"},
        {"void f(void)` {}", "Unexpected symbol: closing bracket"},
        {"void f(int title)` {}", "Undeclared identifier expected but 'TITLE' found."},
        {"void f(Node node)` {}", "Types are not allowed here."},
        {"void nothing(`) {}", "Duplicate identifier: 'NOTHING'."},
        {"int f(); int f();`", "Duplicate function: 'F'."},
        {"int f(); void f(`) {}", "Function declaration differs from prototype (result)."},
        {"int f(int a); int f(float a)` {}", "Function declaration differs from prototype (parameters, 0)."},
        {"int f(int a); int f(int a, int b)` {}", "Function declaration differs from prototype (parameters, 1)."},
        {"int f(int a, int b); int f(int a) {`}", "Function declaration differs from prototype (parameters, 1)."},
        {"int f(); int f;`", "Duplicate identifier: 'F'."},
        {"int f(); static int f =` 1;", "Duplicate identifier: 'F'."},
        {"void f() return 5`;", "Unexpected symbol: integer value"},
        {"int f() return;`", "Unexpected symbol: semicolon"},
        {"int f() return s;`", "Operation assignment is not available for int and string."},
        {"void f() {`", "Unexpected symbol: ( none )"},
        // The definition is never reached, and that must not hide the mistake.
        {"int f(); int a = f(); int b = c;` int f() {}", "Undeclared identifier: 'C'."},
    });
}

TEST_F(Errors, InStatements) {
    // Comparisons do not chain, and "!=" is no operator, so its "!" is read as a negation. A case
    // takes a single statement, which is why a break after i++ is out of place without curly
    // brackets. A do statement ends at the bracket of its condition, so the semicolon after it is
    // an empty statement that ends the if and leaves the else alone.
    CheckInFunction({
        {"else` i++;", "Unexpected symbol: ELSE"},
        {"i++ i`++;", "Unexpected symbol: identifier ('I')"},
        {"break`;", "Break statements are not allowed here."},
        {"while (i) ; switch (i) {} if (i) break`;", "Break statements are not allowed here."},
        {"while (i) break }`", "Unexpected symbol: closing curly bracket"},
        {"if i` < 1 ;", "Unexpected symbol: identifier ('I')"},
        {"if ()` ;", "Unexpected symbol: closing bracket"},
        {"if (x)` ;", "Incompatible types: Expected boolean/int, got float"},
        {"if (i < 1 <` 2) ;", "Unexpected symbol: lesser than"},
        {"if (i !`= 1) ;", "Unexpected symbol: boolean not"},
        {"if (i =` 1) ;", "Unexpected symbol: assign to"},
        {"while (s == 1)` ;", "Operation comparsion is not available for string and int."},
        {"do i++; ;`", "Unexpected symbol: semicolon"},
        {"if (i) do ; while (i); else` ;", "Unexpected symbol: ELSE"},
        {"switch (i <` 1) {}", "Unexpected symbol: lesser than"},
        {"switch (i) { case :` ; }", "Unexpected symbol: colon"},
        {"switch (i) { case 1: i++; break`; }", "Unexpected symbol: BREAK"},
        {"switch (i) { default: ; default`: ; }", "Default statement already defined."},
        {"switch (s) { case 1:` ; }", "Operation comparsion is not available for string and int."},
    });
}

TEST_F(Errors, InTheHeadOfAForStatement) {
    // The head must declare its variable, compare in its condition and change something in its
    // last part, so "i = 0", a bare "a" and a call are refused. The postfix a++ is accepted there,
    // but not ++a. Other kinds of statement are refused as soon as their keyword is read, so those
    // sources can stop there. The break is refused even though a while surrounds the for.
    CheckInFunction({
        {"for (;`;) ;", "Unexpected symbol: semicolon"},
        {"for (i =` 0; i < 1; i++) ;", "variables not allowed here."},
        {"for (void a;` 1 < 2; i++) ;", "Illegal type for variable."},
        {"for (int a; a;` a++) ;", "Unexpected symbol: semicolon"},
        {"for (int a; ;` a++) ;", "Invalid operand."},
        {R"(for (int a; "a" < 1;` a++) ;)", "Operation comparsion is not available for string and int."},
        {"for (int a; a < 1; )` ;", "Unexpected symbol: closing bracket"},
        {"for (int a; a < 1; nothing())` ;", "Unexpected symbol: closing bracket"},
        {"for (int a; a < 1; ++a)` ;", "Cannot assign to static variable or function."},
        {"for (int a; a < 1; {`}) ;", "Blocks are not allowed here."},
        {"for (int a; a < 1; int b`) ;", "Declarations are not allowed here."},
        {"for (int a; a < 1; if`", "If statements are not allowed here."},
        {"for (int a; a < 1; while`", "While statements are not allowed here."},
        {"for (int a; a < 1; do`", "DoWhile statements are not allowed here."},
        {"for (int a; a < 1; for`", "For statements are not allowed here."},
        {"for (int a; a < 1; switch`", "Switch statements are not allowed here."},
        {"while (i) for (int a; a < 1; break`", "Break statements are not allowed here."},
    });
}

TEST_F(Errors, InAssignmentsAndIncrements) {
    // An assignment is a statement and not an expression, so the second "=" in "i = i = 1" is
    // unexpected. Parameters, statics, types and results of calls cannot stand on the left. A Node
    // does not fit a Leaf variable, although a Leaf fits a Node variable. Prefix and postfix forms
    // are tested separately, since they can differ in message and position: "a--" quotes the
    // undeclared name and "++a" does not.
    CheckInFunction({
        {"a;`", "Undeclared identifier: 'A'."},
        {"a =` 1;", "Undeclared identifier: 'A'."},
        {"a--`;", "Undeclared identifier: 'A'."},
        {"++a;`", "Undeclared identifier: A"},
        {"a(`);", "Unexpected symbol: opening bracket"},
        {"i +=` 1;", "Unexpected symbol: additive assign to"},
        {"i :=` 1;", "Unexpected symbol: unknown(':=')"},
        {"i = i =` 1;", "Unexpected symbol: assign to"},
        {"s = 1;`", "Operation assignment is not available for string and int."},
        {"i = nothing();`", "Operation assignment is not available for int and nil."},
        {"i = nothing;`", "Operation assignment is not available for int and function."},
        {"Leaf a = n;`", "Operation assignment is not available for LEAF and NODE."},
        {"p =` 1;", "Cannot assign to left side."},
        {"K =` 1;", "Cannot assign to left side."},
        {"int =` 1;", "Cannot assign to left side."},
        {"root =` n;", "Cannot assign to left side."},
        {"frozen[1] =` s;", "Cannot assign to left side."},
        {"n.Doubled =` 1;", "Cannot assign to left side."},
        {"n.tag(s) =` s;", "Cannot assign to left side."},
        {"n.Doubled++`;", "Cannot assign to left side."},
        {"K++`;", "Cannot assign to static variable or function."},
        {"answer--`;", "Cannot assign to static variable or function."},
        {"++p;`", "Cannot assign to static variable or function."},
        {"volume++`;", "Cannot apply increase to anything but variables."},
        {"two(i, s)--`;", "Cannot apply decrease to anything but variables."},
        {"s++`;", "Cannot apply ++/-- operator on the given type."},
        {"--s;`", "Cannot apply ++/-- operator on the given type."},
        {"n++`;", "Cannot apply ++/-- operator on extended values or functions."},
        {"++n.`Number;", "Cannot apply ++/-- on non-builtin types."},
    });
}

TEST_F(Errors, InExpressions) {
    // In "i * 0.5 mod 2" the operators group from the left: the product is a float, so mod gets
    // float and int, and this is reported once the "+" has been read. Operands that are both
    // literals are checked as well, as in "1.5 or 1". Inside an expression, ++ and -- need a plain
    // variable, so a field, a parameter or a bracketed name will not do.
    CheckInFunction({
        {"s = s + 1;`", "Operation addition is not available for string and int."},
        {"s = s - s;`", "Operation subtraction is not available for string and string."},
        {"i = i * 0.5 mod 2 +` 1;", "Operation modulus is not available for float and int."},
        {"i = 1.5 or 1;`", "Operation bitwise or is not available for float and int."},
        {"i = i div x;`", "Operation integer division is not available for int and float."},
        {"i = n + n;`", "Operation addition is not available for NODE and NODE."},
        {"i = 1 == n;`", "Operation comparsion is not available for int and NODE."},
        {"i = i <<` 2;", "Invalid operand."},
        {"i = +`1;", "Invalid operand."},
        {"n = nil`;", "Invalid operand."},
        {"x = .`5;", "Unexpected symbol: dot"},
        {"i = (;`", "Unexpected symbol: semicolon"},
        {"i = (1 + 2;`", "Unexpected symbol: semicolon"},
        {R"(s = -"a";`)", "Cannot apply NEGATE operator on this operand."},
        {"i = !1.5;`", "Cannot apply BOOLEAN NOT operator on this operand."},
        {"i = not x;`", "Cannot apply NOT operator on this operand."},
        {"i = ++5`;", "Cannot apply increase to static values."},
        {"i = --(`i);", "Cannot apply decrease to static values."},
        {"i = ++K;`", "Cannot apply increase to anything but variables."},
        {"i = p--`;", "Cannot apply decrease to anything but variables."},
        {"i = n.Number++`;", "Cannot apply increase to anything but variables."},
        {"i = ++i++`;", "Cannot apply a plusplus/minusminus operator twice."},
        {"s = s++`;", "Cannot apply ++/-- operator on the given type."},
        {"n = --n;`", "Cannot apply ++/-- operator on extended values or functions."},
    });
}

TEST_F(Errors, InQualifiersAndArguments) {
    // Arguments are numbered from 0 and checked once the symbol after them is read, so the wrong
    // first argument of two is reported after its comma. Script and library functions word a
    // missing argument differently: two(i) finds a bracket where it needs a comma, while length()
    // has too few parameters. The faulty parameter list of listFirst, from the library "odd", is
    // noticed only when the function is called.
    CheckInFunction({
        {"i = (int)`x;", "Types are not allowed here."},
        {"n = Node;`", "Types are not allowed here."},
        {"s.`length;", "Extended type expected, but string found."},
        {"nothing().`a;", "Extended type expected, but nil found."},
        {"s[`0];", "Extended type expected, but 'string' found."},
        {"n.Shade`;", "NODE has no field named 'SHADE'."},
        {"Node.Number`;", "NODE has no field named 'NUMBER'."},
        {"n.1`;", "Unexpected symbol: integer value"},
        {"n[`0];", "No indicies in 'NODE'."},
        {"table[s]`;", "No index for this type in 'TABLE'."},
        {"table[1;`", "Unexpected symbol: semicolon"},
        {"i(`);", "Function expected, but 'int' found."},
        {"two(x,` s);", "Incompatible type for argument 0 of TWO"},
        {"two(i, i)`;", "Incompatible type for argument 1 of TWO"},
        {"two()`;", "Invalid operand."},
        {"two(i)`;", "Unexpected symbol: closing bracket"},
        {"two(i, s,` s);", "Unexpected symbol: comma"},
        {"length()`;", "Too few parameters for LENGTH"},
        {"Node.new(1)`;", "Too few parameters for NEW"},
        {"length(s,` s);", "Unexpected symbol: comma"},
        {"join(s, s, 1)`;", "Incompatible type for argument 2 of JOIN"},
        {"sum(1, )`;", "Invalid operand."},
        {"printf(s, nothing())`;", "Invalid type as argument for untyped varargs."},
        {"listFirst(1`, 2);", "Host environment mistake: Varargs are only allowed as last parameter."},
    });
}

TEST_F(Errors, ThatAreThrownAndHaveNoPosition) {
    // A prototype without a body fails whether or not it is called.
    const std::string unsolved = "EVelkarnCompilerException: Forward declaration not solved: 'F'.";
    // As an int, this has the value 0 and is refused for its length alone. With a 1 in front it
    // becomes a float of 1e400, beyond the range of a double.
    const std::string zeros(400, '0');
    // The minus sign is not part of a literal, so the smallest 64-bit integer cannot be written
    // directly: its digits alone are 2^63, one more than the greatest value. The hexadecimal
    // literal is 2^64, which needs 65 bits; messages show such literals with "$" in place of "0x".
    const Cases cases = {
        {"int f(); int a = f();", unsolved},
        {"public void f();", unsolved},
        {"int a = 0x;", R"(EConvertError: "$" is an invalid integer)"},
        {"int a = -9223372036854775808;", R"(EConvertError: "9223372036854775808" is an invalid integer)"},
        {"int a = 0x10000000000000000;", R"(EConvertError: "$10000000000000000" is an invalid integer)"},
        {"int a = " + zeros + ";", "EConvertError: \"" + zeros + "\" is an invalid integer"},
        {"float a = 1" + zeros + ".0;", "EConvertError: \"1" + zeros + ".0\" is an invalid float"},
    };
    for (const auto& [source, error] : cases) {
        EXPECT_EQ(ErrorOf(source), error);
        // Code that was generated before the exception must not stay in the module.
        EXPECT_EQ(module_.Instructions.Count(), 0);
    }
}

TEST_F(Errors, CountColumnsFromTheLineBreak) {
    // Without a line break before it, the first character is column 1, so the character after the
    // ten of the declaration is column 11.
    EXPECT_EQ(ErrorOf("int a = b; "), "m(1|11): Undeclared identifier: 'B'.");
    // The break itself is column 1 here, which moves the same text one column to the right.
    EXPECT_EQ(ErrorOf("\nint a = b; "), "m(2|12): Undeclared identifier: 'B'.");
    EXPECT_EQ(ErrorOf("\nint a = b;\r\n"), "m(3|1): Undeclared identifier: 'B'.");
}

TEST_F(Errors, InImportedModules) {
    // The modules a and b load each other. In base, f is first declared without "public", and the
    // later public definition does not make it visible to importers. The module middle loads base
    // but does not hand on its names.
    const std::map<std::string, std::string> files = {
        {"a.vss", R"(loadmodule "b" )"},
        {"b.vss", R"(loadmodule "a" )"},
        {"base.vss", "public int shown; public static int Fixed = 1; int hidden; int f(); public int f() {}"},
        {"middle.vss", R"(loadmodule "base")"},
    };
    // The function keeps a reference to files, a local, while the engine lives longer, so modules
    // may be loaded only within this test. An empty optional tells the engine that there is no
    // such module.
    engine_.OnOpenModule = [&](TVelkarn&, const std::string& name) {
        return files.contains(name) ? std::optional(files.at(name)) : std::nullopt;
    };
    Check({
        {R"(loadmodule "base" int a = hidden;`)", "Undeclared identifier: 'HIDDEN'."},
        {R"(loadmodule "base" int a = f(`);)", "Undeclared identifier: 'F'."},
        {R"(loadmodule "middle" int a = shown;`)", "Undeclared identifier: 'SHOWN'."},
        {R"(loadmodule "base" int shown;`)", "Duplicate identifier: 'SHOWN'."},
        {R"(loadmodule "base" void g() Fixed =` 2;)", "Cannot assign to left side."},
    });
    // A module that is not found is thrown and not reported, so the name of the exception class
    // comes first and there is no position.
    EXPECT_EQ(ErrorOf(R"(loadmodule "gone")"),
              "EVelkarnException: Could not load module 'gone'. Could not find module 'gone'.");
    // The circle is noticed in b, when it asks for a again: its loadmodule line has 14 characters
    // before the final space, hence column 15. Only a part is compared, because the message holds
    // more text around it.
    EXPECT_THAT(ErrorOf(R"(loadmodule "a")"),
                testing::HasSubstr("b(1|15): Circular module require (or threading problem). Cannot import 'a'."));
}

} // namespace
} // namespace velkarn
