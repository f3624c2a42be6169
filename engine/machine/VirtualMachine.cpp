/*
 * Starts and ends runs of script code around the interpreter loop. Execute and Call both go
 * through Enter, which refuses a nested run, drops the old frames and, after a fault, cuts the
 * stack back to the globals. Run then hands the first step to Interpret and turns whatever is
 * thrown into one exception that names the instruction. A set currentStep_ doubles as the mark
 * that a run is under way.
 */
#include "engine/machine/VirtualMachine.h"

#include "engine/machine/ExecutionError.h"
#include "engine/values/ScopeExit.h"

namespace velkarn {

TVelkarnVirtualMachine::TVelkarnVirtualMachine(std::span<const TVelkarnModule* const> modules, TVelkarnFolding folding)
    : program_(modules, globalBases_, folding) {
    for (const TVelkarnModule* module : modules) {
        // A module's base is the stack height before its code runs. If the stack starts empty and
        // two modules leave 3 and 2 globals, the bases are 0 and 3, and the entry added after the
        // loop is 5, the total that Enter cuts back to.
        globalBases_.push_back(stack_.Count());
        if (module->Instructions.Count() > 0)
            Execute(module->EngineIndex, 0);
        ClearRegisters();
    }
    globalBases_.push_back(stack_.Count());
    // Now that every global exists, the steps that checked for it can go.
    program_.Forget();
}

void TVelkarnVirtualMachine::Execute(int32_t moduleIndex, int32_t instructionIndex, bool pushHostFrame) {
    const Step* step = Enter(moduleIndex, instructionIndex);
    if (pushHostFrame)
        PushHostFrame(0, false);
    Run(step);
}

TVelkarnValue TVelkarnVirtualMachine::Call(const TVelkarnFunction& function, std::vector<TVelkarnValue> arguments) {
    const Step* step = Enter(function.Module->EngineIndex, function.EntryIndex);
    for (TVelkarnValue& argument : arguments)
        stack_.Push(std::move(argument));
    // Must follow the arguments, since the frame finds them right beneath its own entry: over 5
    // globals, two arguments take entries 5 and 6 and the frame entry 7.
    PushHostFrame(static_cast<int32_t>(arguments.size()), !function.ReturnTypes.empty());
    Run(step);
    if (function.ReturnTypes.empty())
        return {};
    TVelkarnValue result = std::move(stack_.Top());
    stack_.Pop(1);
    return result;
}

const Step* TVelkarnVirtualMachine::Enter(int32_t moduleIndex, int32_t instructionIndex) {
    // Both checks come before any change, so a refused call leaves the running script's frames and
    // a pending clean-up after a fault as they were.
    if (currentStep_)
        throw EVelkarnRuntimeException("Cannot call a script function while a script is running.");
    if (!program_.Module(moduleIndex).Instructions.GetInstruction(instructionIndex))
        throw EVelkarnRuntimeException("Instruction index out of bounds.");
    frames_.clear();
    stack_.ClearSavedRegisters();
    savedKept_ = false;
    if (std::exchange(hasFaulted_, false))
        stack_.Pop(std::max(stack_.Count() - globalBases_.back(), 0));

    program_.Locate(registers_.data(), stack_.Bottom());
    // An instruction that was folded into another has no step to enter at, so folding is given up
    // and the step looked up again.
    if (!program_.StepAt(moduleIndex, instructionIndex))
        program_.StopFolding();
    return program_.StepAt(moduleIndex, instructionIndex);
}

void TVelkarnVirtualMachine::PushHostFrame(int32_t parameterCount, bool hasResult) {
    frames_.push_back({hostCall_, stack_.Count(), parameterCount, hasResult});
    stack_.Push({});
}

void TVelkarnVirtualMachine::CheckGlobal(int32_t index) const {
    // Inside a function the stack also holds frames and locals, so the count is taken from the
    // outermost frame. With its entry at 7 and 3 unfinished, global 3 passes and global 4 throws.
    const int32_t finished = frames_.empty() ? stack_.Count() : frames_[0].Index - frames_[0].Call->On.Site->Unfinished;
    if (index >= finished)
        throw EVelkarnRuntimeException("A global variable is used before its initialiser has finished.");
}

void TVelkarnVirtualMachine::Run(const Step* step) {
    currentStep_ = step;
    // The handlers below run before these guards, so faultOf still sees the current step and sets
    // hasFaulted_ in time for the register clean-up.
    const ScopeExit stop([this] { currentStep_ = nullptr; });
    const auto faultOf = [this](const std::exception* cause) {
        hasFaulted_ = true;
        const TVelkarnModule* module = program_.ModuleOf(currentStep_);
        const int32_t index = currentStep_->Origin;
        return EVelkarnRuntimeExecutionException(module, index, module->Instructions.GetInstruction(index), cause);
    };
    // A run that ends inside a function, or by a fault, leaves registers that no return has let go of.
    const ScopeExit clear([this] {
        if (!frames_.empty() || hasFaulted_)
            ClearRegisters();
    });
    try {
        Interpret(step);
    } catch (const std::exception& cause) {
        throw faultOf(&cause);
    } catch (...) {
        throw faultOf(nullptr);
    }
}

void TVelkarnVirtualMachine::ClearRegisters() {
    std::ranges::fill(registers_, TVelkarnValue());
}

} // namespace velkarn
