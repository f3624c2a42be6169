// Runs the code of an engine's modules, on 514 registers and one stack.
#pragma once

#include "engine/machine/Program.h"
#include "engine/machine/Stack.h"

namespace velkarn {

// A fault leaves it as an EVelkarnRuntimeExecutionException, with the stack as it was. The next run starts afresh over
// the globals. The machine is not re-entrant: a host routine that asks it to run something gets an error.
class TVelkarnVirtualMachine {
public:
    static constexpr size_t MaxCallDepth = 300'000;

    // Runs the initialisation code of each module in turn, which leaves its globals on the stack.
    TVelkarnVirtualMachine(std::span<const TVelkarnModule* const> modules, TVelkarnFolding folding);

    // Runs until control leaves the module's code, or returns through the frame that is pushed here on request.
    void Execute(int32_t moduleIndex, int32_t instructionIndex, bool pushHostFrame = false);

    // The arguments are not checked. The result is nil for a function without one.
    TVelkarnValue Call(const TVelkarnFunction& function, std::vector<TVelkarnValue> arguments);

    TVelkarnStack& GetStack() { return stack_; }

private:
    friend class Interpreter;

    // Under a frame's entry lie its parameters, over it the locals and at last the result.
    struct TVelkarnCallFrame {
        const Step* Call; // The step after it is the place to return to, and its site lists the saved registers.
        int32_t Index;    // of its stack entry
        int32_t ParameterCount;
        bool HasResult;
    };

    const Step* Enter(int32_t moduleIndex, int32_t instructionIndex);
    void PushHostFrame(int32_t parameterCount, bool hasResult);
    void Run(const Step* step);
    void Interpret(const Step* first);
    void CheckGlobal(int32_t index) const;
    // Every run starts with registers that own nothing.
    void ClearRegisters();

    TVelkarnIntList globalBases_;
    TVelkarnProgram program_; // It has the type of the argument blocks, and so outlives the values below.
    std::array<TVelkarnValue, FlagsRegister + 1> registers_;
    TVelkarnStack stack_;
    std::vector<TVelkarnCallFrame> frames_;

    CallSite hostSite_;
    const Step hostCall_[2] = {{.Does = Action::Call, .On{.Site = &hostSite_}}, {Action::Halt}};
    const Step* currentStep_ = nullptr; // while it runs: the last one that could fail
    bool hasFaulted_ = false;
    bool savedKept_ = false; // by the call that has just returned, for the next
};

} // namespace velkarn
