/*
 * Writes the text of two modules by expanding a weighted grammar, with a seeded engine making each
 * choice. Expand picks a form of a rule, Fill copies its text, and Hole answers the parts between
 * backticks, often by expanding further rules. The variables and functions in scope, the result
 * type and the nesting depths are shared state that these methods read and put back, so that a
 * name is used only where it is declared. The shared module must be written before the main one,
 * which goes on with its globals, functions and name counter.
 */
#include "tests/fuzz/RandomProgram.h"

#include "tests/fuzz/Grammar.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace velkarn {
namespace {

constexpr const char* Imports = "loadlibrary \"core.std\", \"core.std.io\", \"test\"\n";

// Through these, constants are hidden from folding.
constexpr const char* Keepers = "public int keepint(int value) { return value; }\n"
                                "public float keepfloat(float value) { return value; }\n"
                                "public string keepstring(string value) { return value; }\n";

// Each role allows the use at its own place in the other list, and those before it.
constexpr std::string_view Roles[] = {"fixed", "parameter", "loop", "plain"};
// A variable suits a use when its role's place is not below the use's. A "parameter" (1) suits
// "read" (0) and "count" (1) but not "write" (2).
constexpr std::string_view Uses[] = {"read", "count", "write", "plain"};

// Gives words.size() for a word that is not in the list, which is how Hole tells a use from other
// holes.
size_t PlaceOf(std::string_view word, std::span<const std::string_view> words) {
    return std::ranges::find(words, word) - words.begin();
}

// The first word and the rest.
std::pair<std::string, std::string> SplitWord(std::string_view text) {
    // Without a blank the rest is empty: "name" has blank = 4, and the second min keeps substr
    // from starting at 5, where it would throw.
    const size_t blank = std::min(text.find(' '), text.size());
    return {std::string(text.substr(0, blank)), std::string(text.substr(std::min(blank + 1, text.size())))};
}

struct Variable {
    std::string Name;
    std::string Type;
    size_t Role;
};

struct Function {
    std::string Name;
    std::string Result;
    std::vector<Variable> Parameters{};
};

// No expression here draws two random numbers, since the order of the two would be the compiler's choice.
class Generator {
public:
    Generator(uint64_t seed, RandomProgram::Constants constants)
        : random_(seed), hidesConstants_(constants == RandomProgram::Constants::Hidden) {}

    // The first globals stay in variables_ for good, since no scope is open yet. PickVariable and
    // Show count on them.
    std::string SharedModule() {
        const std::string head = Imports + (Keepers + ("public int fuel = 12;\n" + Expand("first globals")));
        return head + Declarations("public ");
    }

    std::string MainModule() {
        std::string text = Imports + ("loadmodule \"" + std::string(RandomProgram::SharedName) + "\"\n");
        text += Declarations("");
        // These functions are not added to functions_, so nothing generated calls them. result_
        // has to be set first, as a `return` hole reads it.
        for (int count = 0; count < 4; ++count) {
            result_ = "void";
            text += "public void " + NewName("run") + "() {\n";
            text += Fill("`scope entry body`") + "}\n";
        }
        return text;
    }

private:
    // The distributions of the standard library differ from one to the next; its engines do not.
    size_t Below(size_t limit) { return random_() % limit; }
    bool OneIn(size_t count) { return Below(count) == 0; }
    std::string NewName(const char* stem) { return stem + std::to_string(++names_); }

    std::string Declarations(const std::string& visibility) {
        std::string text;
        std::vector<Function> prototypes;
        for (size_t count = 5 + Below(6); count > 0; --count) {
            // An initialiser that comes before a prototype's definition may well fail, which ends the program.
            if (OneIn(prototypes.empty() ? 2 : 6)) {
                text += visibility + Expand("global") + "\n";
            } else if (OneIn(5)) {
                // Callable from here on, before its body exists. The copy in prototypes is what
                // the loop at the end defines.
                prototypes.push_back(functions_.emplace_back(NewFunction()));
                text += visibility + Heading(prototypes.back()) + ";\n";
            } else {
                const Function function = NewFunction();
                text += visibility + Definition(function, OneIn(2));
                // Added only after its definition is written. Definition itself decides whether
                // the body may call the function.
                functions_.push_back(function);
            }
        }
        for (const Function& function : prototypes)
            text += Definition(function, true);
        return text;
    }

    Function NewFunction() {
        Function function{NewName("f"), Expand("result type")};
        for (size_t count = Below(4); count > 0; --count)
            function.Parameters.push_back({NewName("p"), Expand("type"), PlaceOf("parameter", Roles)});
        return function;
    }

    static std::string Heading(const Function& function) {
        std::string list;
        for (const Variable& parameter : function.Parameters)
            list += (list.empty() ? "" : ", ") + parameter.Type + " " + parameter.Name;
        return function.Result + " " + function.Name + "(" + list + ")";
    }

    // A function that calls others, or itself, uses up fuel. Without any it returns at once.
    std::string Definition(const Function& function, bool calls) {
        const size_t mark = variables_.size();
        variables_.insert(variables_.end(), function.Parameters.begin(), function.Parameters.end());
        result_ = function.Result;
        std::string text = Heading(function) + " {\n";
        const std::vector<Function> callable = std::exchange(functions_, {});
        if (calls) {
            // functions_ is still empty here, so the value returned when the fuel is gone calls
            // nothing. Filled in earlier, it could start another call and recursion might not end.
            text += "if (--fuel < 0) " + Fill("`return`\n");
            functions_ = callable;
            functions_.push_back(function);
        }
        // The body starts one level down, so its first statements nest one time in three and not
        // one in two.
        ++statementDepth_;
        text += Expand("function body");
        --statementDepth_;
        // Running off the end gives a default value, which for a Node is of no use.
        if (result_ != "Node" && OneIn(8))
            text.insert(text.rfind("return"), "if (fuel and 1) ");
        functions_ = callable;
        variables_.resize(mark);
        return text + "}\n";
    }

    std::string Expand(std::string_view rule) {
        const std::span<const Form> forms = FormsOf(rule);
        size_t total = 0;
        for (const Form& form : forms)
            total += form.Weight;
        auto form = forms.begin();
        // With weights 3 and 1, tickets 0 to 2 take the first form and ticket 3 the second. The
        // weights must not add up to zero.
        for (size_t ticket = Below(total); ticket >= form->Weight; ++form)
            ticket -= form->Weight;
        if (const std::optional<std::string_view> type = ConstantType(rule))
            return Constant(*type, Fill(form->Text));
        return Fill(form->Text);
    }

    // Draws no random number, so hiding constants leaves all other choices as they were. Hidden,
    // an int 7 becomes keepint(7), but inside a `literal` hole it stays 7.
    std::string Constant(std::string_view type, const std::string& text) const {
        return hidesConstants_ && literals_ == 0 ? "keep" + std::string(type) + "(" + text + ")" : text;
    }

    std::string Fill(std::string_view form) {
        // Each form has its own `same`, so a nested form cannot change the name that the outer one
        // repeats. Backticks must come in pairs, or the loop would not end.
        std::string text, same;
        for (size_t open; (open = form.find('`')) != std::string_view::npos;) {
            const size_t close = form.find('`', open + 1);
            text += form.substr(0, open);
            text += Hole(form.substr(open + 1, close - open - 1), same);
            form.remove_prefix(close + 1);
        }
        return text.append(form);
    }

    std::string Hole(std::string_view hole, std::string& same) {
        const auto [word, rest] = SplitWord(hole);
        if (const size_t use = PlaceOf(word, Uses); use < std::size(Uses))
            return same = PickVariable(rest, use);
        if (hole == "name")
            return same = NewName("v");
        if (hole == "same")
            return same;
        if (word == "is") {
            const auto [role, type] = SplitWord(rest);
            // The variable exists from this hole on, so holes further left in the form cannot use
            // it. The enclosing Scope or Definition removes it.
            variables_.push_back({same, type, PlaceOf(role, Roles)});
            return "";
        }
        if (word == "const") {
            const auto [type, text] = SplitWord(rest);
            return Constant(type, text);
        }
        if (word == "literal") {
            ++literals_;
            const std::string text = Expand(rest);
            --literals_;
            return text;
        }
        if (word == "operand")
            return Nested(expressionDepth_, rest + " leaf", rest + " compound", 2);
        if (hole == "statement")
            return Nested(statementDepth_, "simple", "compound", 1);
        if (word == "call")
            return Call(rest);
        if (word == "scope" || word == "breakable")
            return Scope(rest, word == "breakable");
        if (hole == "break")
            return canBreak_ ? "break;" : ";";
        if (hole == "return")
            return result_ == "void" ? "return;" : "return " + Value(result_) + ";";
        return hole == "show" ? Show() : Expand(hole);
    }

    // The deeper it is, the less likely it is to go on.
    std::string Nested(size_t& depth, const std::string& flat, const std::string& nesting, size_t rarity) {
        constexpr size_t MaxDepth = 4;
        // For operands (rarity 2) the chance of nesting goes 1/2, 1/4, 1/6, 1/8 and then nothing.
        // Call also raises the expression depth, but only up to 3, so the depth cannot step over
        // the limit.
        if (depth == MaxDepth || !OneIn(2 + depth * rarity))
            return Expand(flat);
        ++depth;
        const std::string text = Expand(nesting);
        --depth;
        return text;
    }

    std::string Scope(const std::string& rule, bool breakable) {
        const size_t mark = variables_.size();
        // A plain scope inside a breakable one may still break, so the flag is only ever added
        // here and put back afterwards.
        const bool couldBreak = std::exchange(canBreak_, canBreak_ || breakable);
        const std::string text = Fill("`" + rule + "`");
        canBreak_ = couldBreak;
        variables_.resize(mark);
        return text;
    }

    // Mostly one of the latest, so that uses of one variable meet. The first globals suit every use.
    std::string PickVariable(const std::string& type, size_t use) {
        std::vector<const Variable*> suitable;
        for (const Variable& variable : variables_)
            if (variable.Type == type && variable.Role >= use)
                suitable.push_back(&variable);
        if (OneIn(4))
            return suitable[Below(suitable.size())]->Name;
        // The latest is taken two times in three, the one before it two in nine, and so on. The
        // last one left is not removed.
        while (suitable.size() > 1 && OneIn(3))
            suitable.pop_back();
        return suitable.back()->Name;
    }

    std::string Value(const std::string& type) { return Expand(type == "float" ? "number" : type); }

    std::string Call(const std::string& result) {
        std::vector<const Function*> suitable;
        for (const Function& function : functions_)
            if (function.Result == result)
                suitable.push_back(&function);
        // An empty string is a valid answer for void, while other types fall back on a variable
        // that may be read.
        if (suitable.empty() || expressionDepth_ > 2)
            return result == "void" ? "" : PickVariable(result, 0);
        // The reference stays valid while the arguments are written, since only Declarations and
        // Definition change functions_.
        const Function& function = *suitable[Below(suitable.size())];
        std::string list;
        ++expressionDepth_;
        for (const Variable& parameter : function.Parameters)
            list += (list.empty() ? "" : ", ") + Value(parameter.Type);
        --expressionDepth_;
        return function.Name + "(" + list + ")";
    }

    std::string Show() {
        std::string format, list;
        const auto add = [&](const Variable& variable) {
            const std::string& name = variable.Name;
            const bool isNode = variable.Type == "Node";
            format += isNode                     ? "%d:%g:%s "
                      : variable.Type == "int"   ? "%d "
                      : variable.Type == "float" ? "%.17g "
                                                 : "%s ";
            list += ", " + (isNode ? name + ".Number, " + name + ".Weight, " + name + ".Label" : name);
        };
        // Needs at least four variables in scope. The extra one drawn next may be one of these
        // four again.
        std::for_each(variables_.end() - 4, variables_.end(), add);
        add(variables_[Below(variables_.size())]);
        return "printf(\"" + format + "\\n\"" + list + ");";
    }

    std::mt19937_64 random_;
    const bool hidesConstants_;
    size_t literals_ = 0; // how many `literal` holes are open
    // Not reset between the modules, so no name is given twice.
    size_t names_ = 0;
    // Used as a stack: globals at the bottom, then parameters and locals, cut back to a mark when
    // their scope ends.
    std::vector<Variable> variables_; // those in scope
    std::vector<Function> functions_; // those that may be called here
    std::string result_;              // of the function that is being written
    bool canBreak_ = false;
    size_t statementDepth_ = 0;
    size_t expressionDepth_ = 0;
};

} // namespace

RandomProgram::RandomProgram(uint64_t seed, Constants constants) {
    Generator generator(seed, constants);
    Shared = generator.SharedModule();
    Main = generator.MainModule();
}

} // namespace velkarn
