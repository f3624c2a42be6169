#pragma once

#include "engine/values/Value.h"

#include <span>

namespace velkarn {

// Replaces each specifier  % [index :] [-] [width] [. precision] type  by one of the elements, and "%%" by "%".
// The types are d, u and x for an int; e, f, g, n and m for a float; s for a string; p for an object. A "*" takes its
// number from the next element. Throws EConvertError if a specifier is malformed or has no element of its type.
std::string Format(std::string_view format, std::span<const TVelkarnValue> elements);

} // namespace velkarn
