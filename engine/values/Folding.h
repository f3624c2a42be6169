// Operations on constants, done while compiling. Each replaces a by the result and answers true, or leaves a alone
// and answers false: the operation is then left to run time.
#pragma once

#include "engine/values/Operation.h"
#include "engine/values/Value.h"

namespace velkarn {

// Constants that double each other could otherwise fill the memory in forty lines of source.
inline constexpr size_t MaxFoldedStringLength = 1 << 20;

// A unary operation ignores b.
bool FoldConstantOperation(TVelkarnValue& a, const TVelkarnValue& b, TVelkarnOperation operation);

// The result is int 1 or 0.
bool FoldConstantComparison(TVelkarnValue& a, const TVelkarnValue& b, TVelkarnSymbol comparison);

} // namespace velkarn
