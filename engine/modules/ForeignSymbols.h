// The public symbols of the modules that a module requires, found as its code names them. The linker and the check of
// compiled code both look them up here.
#pragma once

#include "engine/modules/Module.h"

#include <map>
#include <tuple>

namespace velkarn {

class TVelkarnForeignSymbols {
public:
    explicit TVelkarnForeignSymbols(const TVelkarnModule& module);

    // By the engine index of its module and its index among that module's globals; none if there is no such one.
    const TVelkarnVariable* FindVariable(TVelkarnStaticOperand variable) const;
    // By the engine index of its module, its entry, and its numbers of results and of parameters, as a call gives them.
    const TVelkarnFunction* FindFunction(int32_t module, int32_t entry, size_t results, size_t parameters) const;

private:
    std::map<std::pair<int32_t, int32_t>, const TVelkarnVariable*> variables_;
    std::map<std::tuple<int32_t, int32_t, size_t, size_t>, const TVelkarnFunction*> functions_;
};

} // namespace velkarn
