// Calls from the host into a script.
#include "engine/machine/VirtualMachine.h"

namespace velkarn {
namespace {

TVelkarnVirtualMachine& MachineOf(const TVelkarnModule& module) {
    TVelkarnVirtualMachine* machine = module.Engine ? module.Engine->VirtualMachine() : nullptr;
    if (!machine)
        throw EVelkarnRuntimeException("Virtual machine not initialized.");
    return *machine;
}

} // namespace

TVelkarnValue TVelkarnFunction::Call(std::vector<TVelkarnValue> arguments) const {
    TVelkarnVirtualMachine& machine = MachineOf(*Module);
    if (arguments.size() != Prototype.size())
        throw EVelkarnRuntimeException("Invalid parameter count (got " + std::to_string(arguments.size()) +
                                       ", expected " + std::to_string(Prototype.size()) + ").");
    for (size_t index = 0; index < arguments.size(); ++index)
        if (!TypeSpecsCompatible(ValueTypeSpec(arguments[index]), Prototype[index]))
            throw EVelkarnRuntimeException("Incompatible parameter #" + std::to_string(index));
    return machine.Call(*this, std::move(arguments));
}

TVelkarnValue TVelkarnFunction::Execute(std::vector<TVelkarnValue> arguments) const {
    return MachineOf(*Module).Call(*this, std::move(arguments));
}

} // namespace velkarn
