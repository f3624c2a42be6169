#pragma once

#include "engine/modules/Module.h"

namespace velkarn {

// Says where in a script an error was raised. Whatever is not known is null.
class EVelkarnRuntimeExecutionException : public EVelkarnRuntimeException {
public:
    EVelkarnRuntimeExecutionException(const TVelkarnModule* module, int32_t index,
                                      const TVelkarnInstruction* instruction, const std::exception* cause);

    const char* ClassName() const override { return "EVelkarnRuntimeExecutionException"; }
};

} // namespace velkarn
