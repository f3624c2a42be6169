// An operation on constants, which the compiler folds, gives what the machine gives on the same values in variables:
// the machine's meaning is the one that holds. Each case is written in several forms, folded ones and run ones, which
// must all print the same as the plainest run: variables, no optimizer and no folding of steps.
#include "tests/support/CapturedConsole.h"
#include "tests/support/TestLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velkarn {
namespace {

struct Operand {
    std::string Type;
    std::string Text;
};

Operand Int(const char* text) {
    return {"int", text};
}
Operand Float(const char* text) {
    return {"float", text};
}
Operand String(const char* text) {
    return {"string", text};
}

// The values at which folding and running could part: signs, NaN, infinities, ints that a double cannot hold, the
// least int, zeros, and strings that differ in a byte above 127 or end in a zero byte.
const Operand Ints[] = {Int("0"),
                        Int("1"),
                        Int("-1"),
                        Int("2"),
                        Int("-7"),
                        Int("9007199254740993"),
                        Int("9223372036854775807"),
                        Int("0x8000000000000000")};
const Operand Floats[] = {Float("0.0"),
                          Float("-0.0"),
                          Float("2.5"),
                          Float("-7.0"),
                          Float("0.0 / 0"),
                          Float("-(0.0 / 0)"),
                          Float("1.0 / 0"),
                          Float("-1 / 0"),
                          Float("9007199254740992.0"),
                          Float("9223372036854775808.0")};
const Operand Strings[] = {String(R"("")"),  String(R"("a")"), String(R"("ab")"),
                           String(R"("b")"), String("#233"),   String("#0")};

const std::vector<std::string> Comparisons = {"<", ">", "==", ">=", "<="};
const std::vector<std::string> IntOperators = {"+", "-", "*", "/", "div", "mod", "and", "or", "xor"};
const std::vector<std::string> FloatOperators = {"+", "-", "*", "/"};

bool IsComparison(const std::string& operation) {
    return std::ranges::find(Comparisons, operation) != Comparisons.end();
}

// A binary operation, or a prefix operator when there is no B.
struct Case {
    Operand A;
    std::string Operator;
    std::optional<Operand> B{};

    std::string Text(const std::string& a, const std::string& b) const {
        return B ? a + " " + Operator + " " + b : Operator + " " + a;
    }
    std::string Constants() const { return Text("(" + A.Text + ")", B ? "(" + B->Text + ")" : ""); }
    std::string Variables() const { return Text("a", "b"); }

    std::string ResultType() const {
        if (IsComparison(Operator) || !B)
            return IsComparison(Operator) ? "int" : A.Type;
        if (A.Type == "string")
            return "string";
        return Operator == "/" || A.Type == "float" || B->Type == "float" ? "float" : "int";
    }
    std::string Print(const std::string& value) const {
        const std::string type = ResultType();
        const char* format = type == "int" ? "%d" : type == "float" ? "%.17g" : "%s";
        return std::string("printf(\"") + format + "\\n\", " + value + ");";
    }
    std::string Declarations() const {
        return A.Type + " a = " + A.Text + "; " + (B ? B->Type + " b = " + B->Text + "; " : "");
    }

    // The machine raises this error, and a folded form must leave the operation to it.
    bool DividesByZero() const {
        return A.Type == "int" && B && B->Type == "int" && (Operator == "div" || Operator == "mod") && B->Text == "0";
    }
};

void AddPairs(std::vector<Case>& cases, std::span<const Operand> left, std::span<const Operand> right,
              const std::vector<std::string>& operators) {
    for (const Operand& a : left)
        for (const Operand& b : right)
            for (const std::string& operation : operators)
                cases.push_back({a, operation, b});
}

std::vector<Case> AllCases() {
    std::vector<Case> cases = {
        // The two by which folding was found to differ.
        {Float("0.0 / 0"), "<", Float("1.0")},
        {Int("9007199254740993"), "==", Float("9007199254740992.0")},
    };
    for (const std::vector<std::string>& operators : {IntOperators, Comparisons})
        AddPairs(cases, Ints, Ints, operators);
    for (const std::vector<std::string>& operators : {FloatOperators, Comparisons}) {
        AddPairs(cases, Ints, Floats, operators);
        AddPairs(cases, Floats, Ints, operators);
        AddPairs(cases, Floats, Floats, operators);
    }
    for (const std::vector<std::string>& operators : {std::vector<std::string>{"+"}, Comparisons})
        AddPairs(cases, Strings, Strings, operators);
    for (const Operand& a : Ints)
        for (const char* operation : {"-", "not", "!"})
            cases.push_back({a, operation});
    for (const Operand& a : Floats)
        cases.push_back({a, "-"});
    return cases;
}

// A form writes a case as the body of a function, and maybe a global that it uses, which is named after the function.
struct Form {
    const char* Name;
    bool ComparesOnly = false;
    std::function<std::string(const Case&, const std::string& name)> Body;
    std::function<std::string(const Case&, const std::string& name)> Global = [](auto&, auto&) { return ""; };
};

const Form Forms[] = {
    {"on variables", false, [](const Case& c, auto&) { return c.Declarations() + c.Print(c.Variables()); }},
    {"in an expression", false, [](const Case& c, auto&) { return c.Print(c.Constants()); }},
    {"as a static", false, [](const Case& c, const std::string& name) { return c.Print(name + "S"); },
     [](const Case& c, const std::string& name) {
         return "static " + c.ResultType() + " " + name + "S = " + c.Constants() + ";\n";
     }},
    {"as a loop's condition", true,
     [](const Case& c, auto&) {
         return "int r; for (int k; " + c.Constants() + "; k++) { r = 1; break; } printf(\"%d\\n\", r);";
     }},
    {"in a branch on variables", true,
     [](const Case& c, auto&) {
         return c.Declarations() + "int r; if (" + c.Variables() + ") r = 1; printf(\"%d\\n\", r);";
     }},
    {"in a loop on variables", true,
     [](const Case& c, auto&) {
         return c.Declarations() + "int r; for (int k; " + c.Variables() + "; k++) { r = 1; break; } " +
                "printf(\"%d\\n\", r);";
     }},
};

// A static needs a constant, which an int divided by zero is not.
bool Fits(const Form& form, const Case& test) {
    return (!form.ComparesOnly || IsComparison(test.Operator)) &&
           !(test.DividesByZero() && std::string(form.Name) == "as a static");
}

// What each function of the module prints, or the error that it ends with.
std::map<std::string, std::string> RunModule(const std::string& source, uint32_t flags, TVelkarnFolding folding) {
    std::map<std::string, std::string> results;
    const CapturedConsole console;
    TestEngine engine;
    const TVelkarnModule& module = engine.LoadModuleFromStream(source, "main", {}, flags);
    engine.InstallVirtualMachine(folding);
    for (const TVelkarnFunction& function : module.PublicFunctions) {
        const size_t start = console.Output().size();
        try {
            function.Call();
            results[function.Name] = console.Output().substr(start);
        } catch (const EVelkarnRuntimeException& error) {
            // Without the instruction and the line, which depend on the form.
            std::string_view text = error.what();
            text = text.substr(0, text.find(" in module "));
            results[function.Name] = std::string(text.substr(text.find(" raised ") + 1));
        }
    }
    return results;
}

std::string Shown(std::string output) {
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

constexpr std::pair<uint32_t, TVelkarnFolding> Ways[] = {{0, TVelkarnFolding::Off},
                                                         {0, TVelkarnFolding::On},
                                                         {cfOptimize, TVelkarnFolding::Off},
                                                         {cfOptimize, TVelkarnFolding::On}};

std::string WayName(uint32_t flags, TVelkarnFolding folding) {
    return std::string(flags ? "optimized" : "plain") + (folding == TVelkarnFolding::On ? " with steps folded" : "");
}

// The forms and ways that printed each other output. A form that printed it in every way is named alone.
std::string Describe(const std::map<std::string, std::map<std::string, std::vector<std::string>>>& outputs,
                     const std::string& machine) {
    std::string text;
    for (const auto& [output, forms] : outputs) {
        if (output == machine)
            continue;
        text += text.empty() ? "" : "; ";
        text += "\"" + Shown(output) + "\"";
        for (const char* separator = " "; const auto& [form, ways] : forms) {
            text += std::exchange(separator, ", ") + form;
            if (ways.size() != std::size(Ways))
                for (const std::string& way : ways)
                    text += " (" + way + ")";
        }
    }
    return text;
}

TEST(Folding, GivesWhatTheMachineGives) {
    const std::vector<Case> cases = AllCases();
    // outputs[case][output][form] lists the ways in which that form of the case printed that output.
    std::vector<std::map<std::string, std::map<std::string, std::vector<std::string>>>> outputs(cases.size());
    std::vector<std::string> machine(cases.size());
    for (const Form& form : Forms) {
        std::string source = "loadlibrary \"core.std\", \"core.std.io\"\n";
        for (size_t index = 0; index < cases.size(); ++index) {
            const std::string name = "C" + std::to_string(index);
            if (Fits(form, cases[index]))
                source += form.Global(cases[index], name) + "public void " + name + "() { " +
                          form.Body(cases[index], name) + " }\n";
        }
        for (const auto& [flags, folding] : Ways) {
            std::map<std::string, std::string> printed;
            try {
                printed = RunModule(source, flags, folding);
            } catch (const Exception& error) {
                FAIL() << form.Name << ", " << WayName(flags, folding) << ": " << error.what();
            }
            for (size_t index = 0; index < cases.size(); ++index) {
                if (!Fits(form, cases[index]))
                    continue;
                const std::string& output = printed.at("C" + std::to_string(index));
                outputs[index][output][form.Name].push_back(WayName(flags, folding));
                if (&form == &Forms[0] && flags == 0 && folding == TVelkarnFolding::Off)
                    machine[index] = output;
            }
        }
    }

    std::string disagreements;
    size_t count = 0;
    for (size_t index = 0; index < cases.size(); ++index) {
        if (outputs[index].size() > 1) {
            disagreements += cases[index].Constants() + " on the machine: \"" + Shown(machine[index]) + "\", but " +
                             Describe(outputs[index], machine[index]) + "\n";
            ++count;
        }
        if (cases[index].DividesByZero()) {
            EXPECT_EQ(machine[index], "raised exception EDivByZero ('Division by zero')") << cases[index].Constants();
        }
    }
    EXPECT_EQ(count, 0u) << "of " << cases.size() << " cases disagree:\n" << disagreements;
}

} // namespace
} // namespace velkarn
