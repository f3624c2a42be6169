// The functions and variables that a module offers to other modules and to the host.
#pragma once

#include "engine/values/Value.h"

#include <vector>

namespace velkarn {

class TVelkarnModule;

using TVelkarnParameters = std::vector<TVelkarnTypeSpec>;

class TVelkarnPublicValue {
public:
    TVelkarnPublicValue(const TVelkarnModule& module, std::string name) : Module(&module), Name(std::move(name)) {}

    const TVelkarnModule* Module;
    std::string Name; // upper case
};

class TVelkarnFunction : public TVelkarnPublicValue {
public:
    using TVelkarnPublicValue::TVelkarnPublicValue;

    int32_t EntryIndex = -1;
    TVelkarnParameters Prototype;
    TVelkarnParameters ReturnTypes; // none or one
    bool ForwardDeclared = false;   // while the compiler has only seen its prototype
    uint16_t ReservedWord = 0;

    // Nil for a function without a result.
    TVelkarnTypeSpec ResultType() const { return ReturnTypes.empty() ? TVelkarnTypeSpec() : ReturnTypes.front(); }

    // Throws if only the prototype has been seen.
    void RequireDefinition() const;

    // Runs the function on the engine's machine, with or without checking the arguments first. Neither can be used
    // from a routine that a script has called. They are defined with the machine.
    TVelkarnValue Call(std::vector<TVelkarnValue> arguments = {}) const;
    TVelkarnValue Execute(std::vector<TVelkarnValue> arguments) const;
};

class TVelkarnVariable : public TVelkarnPublicValue {
public:
    using TVelkarnPublicValue::TVelkarnPublicValue;

    bool Static = false;
    int32_t Index = 0; // among the module's globals
    TVelkarnTypeSpec VariableType;
};

} // namespace velkarn
