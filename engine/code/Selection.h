// Picks the typed instruction for a cast, an operation or a comparison. Types that have none give nothing.
#pragma once

#include "engine/code/Instruction.h"
#include "engine/values/Operation.h"

#include <optional>

namespace velkarn {

std::optional<TVelkarnInstruction> SelectCastInstruction(TVelkarnRegister source, TVelkarnRegister target,
                                                         const TVelkarnTypeSpec& from, const TVelkarnTypeSpec& to);

// target := first op second. A unary operation works in place, so first must be the target.
std::optional<TVelkarnInstruction> _operand(TVelkarnRegister first, TVelkarnRegister second, TVelkarnRegister target,
                                            const TVelkarnTypeSpec& type, TVelkarnOperation operation);

std::optional<TVelkarnInstruction> SelectCompareInstruction(TVelkarnRegister left, TVelkarnRegister right,
                                                            const TVelkarnTypeSpec& leftType,
                                                            const TVelkarnTypeSpec& rightType);

} // namespace velkarn
