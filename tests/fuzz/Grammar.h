// The forms from which random programs are put together.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace velkarn {

// Script text with holes in backticks. A hole names another rule, or something that depends on what has been declared:
//   `operand T`     a factor of the type T
//   `call T`        a call of a function with that result
//   `read T`        a variable; `count T` one that takes a postfix "++" as a statement, `write T` one that can be
//                   assigned and counted anywhere, and `plain T` one that is no loop variable either
//   `name`          a new name
//   `same`          the name or variable that this form has last brought up
//   `is ROLE T`     declares that name: as fixed, parameter, loop or plain, which allow the uses above in turn
//   `scope RULE`    the rule, whose declarations end with it; `breakable RULE` also allows a `break` in it
//   `statement`, `break`, `return`, and `show`, which prints the latest variables
//   `const T TEXT`  the constant TEXT of the type T, which a program with hidden constants hides
//   `literal RULE`  the rule with no constant hidden, for the initialiser of a static
struct Form {
    unsigned Weight;
    std::string_view Text;
};

std::span<const Form> FormsOf(std::string_view rule);

// Whether each form of the rule is nothing but a constant, and of which type.
std::optional<std::string_view> ConstantType(std::string_view rule);

} // namespace velkarn
