// Which operations the types allow. Where one is allowed, the result type is set, unless a host type leaves it be.
#pragma once

#include "engine/values/Operation.h"
#include "engine/values/TypeSpec.h"

namespace velkarn {

bool IsOperationAvailable(const TVelkarnTypeSpec& left, const TVelkarnTypeSpec& right, TVelkarnOperation operation,
                          TVelkarnTypeSpec& resultType);
bool IsUnaryOperationAvailable(const TVelkarnTypeSpec& operand, TVelkarnOperation operation,
                               TVelkarnTypeSpec& resultType);

} // namespace velkarn
