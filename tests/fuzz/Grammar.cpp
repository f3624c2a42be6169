/*
 * Keeps the grammar of the random scripts in one constant table, from the name of a rule to its
 * weighted forms, and hands out the forms by name. To build a script, a caller starts from a rule,
 * takes one of its forms, and asks again for the rules that the holes in its text name, until no
 * hole is left. Nothing here draws a form or fills a hole. A smaller table tells which rules
 * consist of plain constants, so that these can be treated as values. Both tables stay as they are
 * once built, so the two lookups keep no state between calls and can come in any order.
 */
#include "tests/fuzz/Grammar.h"

#include <map>
#include <vector>

namespace velkarn {
namespace {

// Two things keep a program small. Every loop has a counter that nothing else can change. And a `string` has only one
// part of unknown length, so that what is stored cannot double again and again; a `text` has more, and is not stored.
// clang-format off
const std::map<std::string_view, std::vector<Form>> Rules = {
    // Ints.
    {"small", {{2, "0"}, {3, "1"}, {3, "2"}, {2, "3"}, {1, "4"}}},
    {"int constant", {{24, "`small`"}, {4, "-`small`"}, {8, "`other int`"}, {4, "`huge`"}}},
    {"other int", {{4, "7"}, {2, "100"}, {1, "true"}, {1, "answer"}}},
    {"huge", {{3, "9007199254740993"}, {1, "-9007199254740993"}, {1, "9007199254740992"}, {1, "4294967296"},
              {1, "9223372036854775807"}, {1, "0x8000000000000000"}, {1, "2147483648"}}},
    {"int leaf", {{12, "`read int`"}, {6, "`int constant`"}, {1, "`write int``crement`"}, {1, "`crement``write int`"}}},
    {"int compound", {{12, "(`int`)"}, {5, "(`comparison`)"}, {3, "- `operand int`"}, {1, "not `operand int`"},
                      {2, "!`operand int`"}, {8, "`call int`"}, {2, "length(`text`)"}, {2, "`Node`.Number"},
                      {1, "`Node`.Doubled"}, {1, "sum(`int``more ints`)"}}},
    {"more ints", {{1, ""}, {1, ", `int``more ints`"}}},
    {"int", {{20, "`operand int`"}, {20, "`operand int` `int operator` `operand int`"},
             {6, "`operand int` `int operator` `operand int` `int operator` `operand int`"},
             {6, "`operand int` `division` `divisor`"},
             {2, "`write int` `int operator` `same``crement`"}, {1, "`write int` `int operator` `crement``same`"},
             {2, "`read int` `int operator` `call int`"}, {1, "`read int` `int operator` `same`"},
             {1, "`huge` `int operator` `int constant`"}}},
    {"int operator", {{5, "+"}, {4, "-"}, {3, "*"}, {1, "and"}, {1, "or"}, {1, "xor"}, {1, "\n+"}}},
    {"division", {{2, "div"}, {3, "mod"}, {1, "\nmod"}}},
    {"divisor", {{30, "3"}, {10, "7"}, {5, "-1"}, {30, "(`operand int` or 1)"}, {1, "`operand int`\n"}}},
    {"crement", {{2, "++"}, {1, "--"}}},

    // Floats.
    {"float constant", {{8, "`halves`"}, {6, "`wholes`"}, {3, "-`quarters`"}, {2, "`const float 0.1`"},
                        {1, "`odd float`"}}},
    {"halves", {{2, "0.5"}, {3, "1.5"}, {3, "2.5"}, {2, "3.5"}, {1, "4.5"}}},
    {"wholes", {{2, "0.0"}, {3, "1.0"}, {3, "2.0"}, {2, "3.0"}, {1, "4.0"}}},
    {"quarters", {{2, "0.25"}, {3, "1.25"}, {3, "2.25"}, {2, "3.25"}, {1, "4.25"}}},
    {"odd float", {{4, "(`const float 0.0` / `const int 0`)"}, {1, "(`const int 1` / `const int 0`)"},
                   {1, "(-`const int 1` / `const int 0`)"}, {1, "-`const float 0.0`"}, {3, "`big float`"},
                   {1, "-`big float`"}, {1, "`const float 9223372036854775808.0`"}}},
    {"big float", {{1, "9007199254740992.0"}}},
    {"float leaf", {{12, "`read float`"}, {6, "`float constant`"}, {1, "`write float``crement`"},
                    {1, "`crement``write float`"}}},
    {"float compound", {{8, "(`float`)"}, {2, "- `operand float`"}, {4, "`call float`"}, {1, "`Node`.Weight"}}},
    {"float", {{8, "`operand float`"}, {6, "`operand float` `float operator` `operand float`"},
               {4, "`operand float` `float operator` `operand int`"},
               {4, "`operand int` `float operator` `operand float`"}, {1, "`operand int` / `operand int`"},
               {2, "`operand float` `float operator` `operand int` `float operator` `operand float`"},
               {1, "`write float` `float operator` `same``crement`"},
               {1, "`read float` `float operator` `call float`"}, {1, "`odd float` `float operator` `operand float`"}}},
    {"float operator", {{4, "+"}, {3, "-"}, {3, "*"}, {1, "/"}}},
    {"number", {{2, "`float`"}, {1, "`int`"}}},

    // Strings and objects.
    {"string constant", {{2, R"("")"}, {3, R"("a")"}, {2, R"("b")"}, {2, R"("ab")"}, {1, "#65"},
                         {1, R"("too long to be kept inline")"}}},
    {"piece", {{8, "`string constant`"}, {2, R"(format("%d", `operand int`))"},
               {2, R"(format("%.3s", `operand string`))"}}},
    {"string leaf", {{12, "`read string`"}, {4, "`string constant`"}, {1, "title"}}},
    {"string compound", {{5, "(`string`)"}, {8, "`call string`"}, {2, "`Node`.Label"}, {2, "table[`index`]"},
                         {1, R"(format("%.9s", `Node`.tag(`string`)))"}, {1, "join(`piece`, `string`, `piece`)"},
                         {1, "join(`string`)"}, {1, R"(format("%s%.3g", `string`, `float`))"}}},
    {"string", {{6, "`operand string`"}, {3, "`operand string` + `piece`"}, {2, "`piece` + `operand string`"},
                {1, "`piece` + `operand string` + `piece`"}}},
    {"text", {{4, "`string`"}, {2, "`operand string` + `operand string`"}, {1, "`read string` + `same`"},
              {1, "`read string` + `call string` + `same`"}, {1, "`Node`.tag(`string`)"},
              {1, "join(`string`, `string`, `string`, `string`)"}}},
    {"index", {{1, "`small`"}, {2, "`operand int` and 3"}, {1, "`read int`"}}},
    {"Node leaf", {{10, "`read Node`"}, {1, "root"}, {1, "Leaf.create()"}}},
    {"Node compound", {{50, "Node.new(`int`, `string`)"}, {50, "`call Node`"}, {1, "`operand Node`\n.Next"}}},
    {"Node", {{1, "`operand Node`"}}},

    // Conditions.
    {"relation", {{3, "<"}, {2, "<="}, {3, ">"}, {2, ">="}, {2, "=="}}},
    {"comparison", {{8, "`int` `relation` `int`"}, {4, "`read int` `relation` `int constant`"},
                    {4, "`number` `relation` `number`"}, {2, "`read float` `relation` `int constant`"},
                    {1, "`read float` `relation` `huge`"}, {1, "`odd float` `relation` `huge`"},
                    {1, "`operand int` `relation` `odd float`"}, {1, "`odd float` `relation` `operand float`"},
                    {1, "`near miss`"}, {3, "`text` `relation` `text`"}, {1, "`int constant` `relation` `number`"},
                    {1, "`float constant` `relation` `int constant`"}}},
    {"near miss", {{1, "`big float` `relation` `const int 9007199254740993`"},
                   {1, "-`big float` `relation` -`const int 9007199254740993`"},
                   {1, "`const int 9223372036854775807` `relation` `const float 9223372036854775808.0`"}}},
    {"condition", {{5, "`comparison`"}, {1, "`int`"}, {1, "`operand int` and 1"}}},

    // Statements that hold no others.
    {"simple", {{12, "`print`"}, {16, "`assignment`;"}, {8, "`declaration`"}, {3, "`call void`;"}, {2, "`discarded`;"},
                {2, "`show`"}, {1, ";"}}},
    {"print", {{4, R"(printf("%d\n", `int`);)"}, {3, R"(printf("%.17g\n", `float`);)"},
               {3, R"(printf("%s\n", `text`);)"},
               {2, R"(printf("%d %s %.17g %d\n", `int`, `text`, `float`, `comparison`);)"}}},
    {"discarded", {{2, "`call int`"}, {1, "`call float`"}, {2, "`call string`"}, {1, "`call Node`"},
                   {1, "`read string`"}, {1, "`Node`.Label"}, {1, "sum()"}}},
    {"assignment", {{10, "`write int` = `int`"}, {5, "`write int` = `same` `int operator` `operand int`"},
                    {2, "`write int` = `comparison`"}, {6, "`write float` = `number`"},
                    {3, "`write float` = `same` `float operator` `operand float`"}, {6, "`write string` = `string`"},
                    {3, "`write string` = `same` + `piece`"}, {1, "`write string` = `same` + `piece` + `piece`"},
                    {1, "`write string` = `piece` + `same`"}, {3, "`write Node` = `Node`"},
                    {3, "`count int``crement`"}, {2, "`count float``crement`"}, {1, "`crement``plain int`"},
                    {1, "`crement``plain float`"}, {2, "`Node`.Number = `int`"}, {1, "`Node`.Weight = `number`"},
                    {2, "`Node`.Label = `string`"}, {1, "`Node`.Number`crement`"}, {1, "`Node`.Weight`crement`"},
                    {2, "table[`index`] = `string`"}, {1, "title = `string`"}}},
    {"declaration", {{40, "int `name` = `int`;`is plain int`"}, {25, "float `name` = `number`;`is plain float`"},
                     {25, "string `name` = `string`;`is plain string`"}, {5, "int `name`;`is plain int`"},
                     {3, "float `name`;`is plain float`"}, {3, "string `name`;`is plain string`"},
                     {10, "Node `name` = `Node`;`is plain Node`"}}},

    // Statements that do. A `branch` is one that cannot take an "else" for its own.
    {"compound", {{10, "`if`"}, {12, "`breakable loop`"}, {5, "`breakable switch`"}, {2, "`block`"},
                  {4, "if (`condition`) `leave`"},
                  {2, "if (length(`write string`) < 40) `same` = `same` + `doubling`;"},
                  {1, "if (length(`write string`) < 40) `same` = `same` + `same`;"}, {1, "`scope link`"}}},
    {"doubling", {{2, "`operand string`"}, {1, "`call string`"}}},
    {"link", {{6, "{ Node `name` = Node.new(`int`, `string`); `same`.Next = `Node`;\n"
                  "`same`.Next.Number++; `write string` = `string`; }"},
              {6, "{ Node `name` = Leaf.create(); `same`.Next = `Node`;\n"
                  R"(printf("%s\n", `same`.Next.tag(`same`.Next.Label)); })"},
              {1, "`Node`.Next = `Node`;"}}},
    {"statements", {{2, "`statement`\n"}, {3, "`statement`\n`statement`\n"}, {1, "`statement`\n`show`\n"},
                    {2, "`statement`\n`statement`\n`statement`\n`show`\n"}}},
    {"block", {{20, "{\n`scope statements`}"}, {1, "{}"}}},
    {"body", {{3, "`block`"}, {1, "`scope statement`"}}},
    {"branch", {{4, "`block`"}, {2, "`simple`"}}},
    {"if", {{3, "if (`condition`) `branch`"}, {1, "if (`condition`) `statement`"},
            {4, "if (`condition`) `branch`\n`else`"}}},
    {"else", {{2, "else `branch`"}, {1, "else `statement`"}, {1, "elseif (`condition`) `branch`"},
              {1, "elseif (`condition`) `branch`\n`else`"}}},
    {"exit", {{4, "`break`"}, {1, "`return`"}}},
    {"leave", {{2, "`exit`"}, {2, "{\n`scope locals and exit`}"}}},
    {"locals and exit", {{3, "`declaration`\n`statement`\n`exit`\n"}, {1, "`declaration`\n`leave`\n"},
                         {1, "`declaration`\nif (`condition`) `leave`\n`show`\n"}}},

    {"loop", {{5, "for (int `name` = 0;`is fixed int` `same` < `small`; `same`++) `body`"},
              {1, "for (int `name` = `small`;`is fixed int` 0 <= `same`; `same` = `same` - 1) `body`"},
              {1, "for (int `name`;`is fixed int` `same` < (`operand int` and 3); `same`++) `body`"},
              {2, "for (float `name` = `small`;`is fixed float` `same` > 0; `same` = `same` - 1.5) `body`"},
              {1, "for (float `name`;`is fixed float` `same` < `halves`; `same`++) `body`"},
              {1, R"(for (string `name`;`is fixed string` `same` < "aaa"; `same` = `same` + "a") `body`)"},
              {8, "{ int `name`;`is fixed int` for (`loop head`) {\nif (`same`++ > 2) break;\n`statements`} }"},
              {2, "{ int `name`;`is fixed int` for (`loop head`) {\n`statements`if (++`same` > 2) break;\n} }"},
              {2, "{ int `name` = `small`;`is fixed int` while (`same`-- > 0) `body` }"},
              {2, "{ int `name`;`is fixed int` while (`same` < `small`) {\n`same`++;\n`statements`} }"},
              {2, "{ int `name`;`is fixed int` while (`condition`) {\n`statements`if (++`same` > 2) break;\n} }"},
              {2, "{ int `name`;`is fixed int` do `body` while (++`same` < `small`) }"},
              {2, "{ int `name`;`is fixed int` do {\nif (`same`++ > 2) break;\n"
                  "`scope statements`} while (`condition`) }"}}},
    {"loop head", {{5, "int `name` = `int constant`;`is loop int` `same` < 9; `same`++"},
                   {3, "int `name` = `int`;`is loop int` `comparison`; `assignment`"},
                   {1, "int `name` = `int`;`is loop int` `small` `relation` `small`; `same` = `int`"},
                   {2, "int `name` = `int leaf`; `same` `relation` `small`; `same` = `small`"}, // unknown to the body
                   {2, "float `name` = `number`;`is loop float` `same` `relation` `number`; `same``crement`"},
                   {1, "float `name` = `odd float`;`is loop float` `same` `relation` `int constant`; `assignment`"},
                   {2, "float `name` = `small`;`is loop float` `same` < 9; `same` = `same` + `operand float`"},
                   {2, R"(string `name` = `string`;`is loop string` `same` < "z"; `same` = `same` + `piece`)"},
                   {1, "string `name` = `string`;`is loop string` `text` `relation` `same`; `same` = `string`"},
                   {1, "Node `name` = `Node`;`is loop Node` `same`.Number < 99; `same` = `Node`"}}},

    {"switch", {{5, "switch (`selector`) {\n`number cases``default``number cases`}"},
                {2, "switch (`text`) {\n`string cases``default``string cases`}"}}},
    {"selector", {{3, "`operand int` and 3"}, {3, "`read int`"}, {1, "`small`"}, {1, "`number`"}}},
    {"number cases", {{3, ""}, {4, "case `small`: `case body`\n`number cases`"},
                      {1, "case `number`: `case body`\n`number cases`"}}},
    {"string cases", {{3, ""}, {3, "case `string constant`: `case body`\n`string cases`"},
                      {2, "case `string`: `case body`\n`string cases`"}}},
    {"default", {{1, ""}, {2, "default: `case body`\n"}}},
    {"case body", {{3, ";"}, {1, "break;"}, {3, "`scope simple`"}, {2, "`body`"}, {2, "{ `scope simple` break; }"},
                   {1, "`leave`"}}},

    // The parts of a module.
    {"type", {{4, "int"}, {2, "float"}, {3, "string"}, {1, "Node"}}},
    {"result type", {{5, "`type`"}, {1, "void"}}},
    {"first globals", {{1, "public int `name` = `int constant`;`is plain int`\n"
                           "public float `name` = `float constant`;`is plain float`\n"
                           "public string `name` = `string constant`;`is plain string`\n"
                           "public Node `name` = Node.new(`small`, `string constant`);`is plain Node`\n"}}},
    {"global", {{8, "`declaration`"}, {1, "static int `name` = `literal int constant`;`is fixed int`"},
                {1, "static float `name` = `literal float constant`;`is fixed float`"},
                {1, "static string `name` = `literal string constant`;`is fixed string`"}}},
    {"function body", {{2, "`return`\n"}, {4, "`statements``return`\n"}, {2, "`declaration`\n`statements``return`\n"}}},
    {"entry body", {{1, "`declaration`\n`declaration`\n`round``round``round`"}}},
    {"round", {{1, "fuel = 12;\n`compound`\n`statements``show`\n"}}},
};
// clang-format on

// The rules whose forms are constants and nothing else.
const std::map<std::string_view, std::string_view> ConstantTypes = {
    {"small", "int"},    {"other int", "int"},  {"huge", "int"},        {"halves", "float"},
    {"wholes", "float"}, {"quarters", "float"}, {"big float", "float"}, {"string constant", "string"}};

} // namespace

// The span looks straight into the table, so it costs no copy and stays good until the statics are
// destroyed. It must not be asked for from the initialiser of a static in another source file,
// since the table may not be built by then. Each rule has at least one form and each weight is at
// least 1, so a draw by weight has a total above zero. The totals differ from rule to rule: the
// weights of "small" add up to 11 and those of "divisor" to 76, so a new form shifts the odds
// within its own rule and in no other.
std::span<const Form> FormsOf(std::string_view rule) {
    // A name that is no rule makes at() throw std::out_of_range, so a misspelt hole shows up at
    // once instead of leaving a gap in a script. The name has to match to the letter and without
    // the word that goes before a rule in a hole: "scope locals and exit" would throw, while
    // "locals and exit" is found. Holes such as "operand int" or "same" are no rules either and
    // have to be dealt with before this call. Some rules, "first globals" and "entry body" among
    // them, are named by no hole in the table, so renaming one means changing the caller that asks
    // for it.
    return Rules.at(rule);
}

// The answer comes from a list kept by hand next to the grammar, not from a look at the forms.
// "small" gives "int" and "quarters" gives "float". "int constant" gives nothing, although it
// leads to constants in the end, because its forms are holes that must be filled first; "odd
// float" gives nothing for the same reason. "relation" has no holes but is no value, so it is not
// listed. Whoever adds a form with a hole to a listed rule must take the rule off the list, and a
// new rule of bare constants has no type here until it is added.
std::optional<std::string_view> ConstantType(std::string_view rule) {
    // A search with find() and not at(), since a name that is missing is an ordinary answer here.
    // So this can be asked about any hole, even one that is no rule, such as "read int", before it
    // is known what kind of hole it is. FormsOf would throw for the same name.
    const auto type = ConstantTypes.find(rule);
    // The second branch is wrapped in std::optional so that both branches have a common type;
    // std::nullopt and a bare string_view have none. The view that comes back points at a string
    // literal, so it outlives the call and even the table.
    return type == ConstantTypes.end() ? std::nullopt : std::optional(type->second);
}

} // namespace velkarn
