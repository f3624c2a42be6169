// The fixture for modules that are put together by hand. Each test runs twice, with and without folding.
#pragma once

#include "tests/engine/Describe.h"
#include "tests/support/TestLibrary.h"

namespace velkarn {

class Assembled : public testing::TestWithParam<TVelkarnFolding> {
protected:
    using Code = TVelkarnInstructionArray;
    static constexpr TVelkarnRegister A = 2, B = 3, C = 4;

    // All modules of a test have the same string table.
    int32_t Literal(std::string text) {
        literals_.push_back(std::move(text));
        return static_cast<int32_t>(literals_.size() - 1);
    }

    // The instructions stand on the lines 101, 102 and so on.
    TVelkarnModule& Assemble(const Code& code, const std::string& name = "main") {
        auto module = std::make_unique<TVelkarnModule>(&engine, name);
        for (TVelkarnInstruction instruction : code) {
            instruction.SetCodeLine(101 + module->Instructions.Count());
            module->Instructions.AddInstruction(instruction);
        }
        module->StringTable = literals_;
        module->Compiled = true;
        return engine.AddModule(std::move(module));
    }

    // Initialises the modules. The answer is the stack that they leave, or the cause of their fault.
    std::string Start() {
        const std::string error = ErrorOf([&] { engine.InstallVirtualMachine(GetParam()); });
        return engine.IsLocked() ? Stack() : Cause(error);
    }

    // The same for one module on its own.
    std::string Run(const Code& code) {
        Reset();
        Assemble(code);
        return Start();
    }

    std::string RunSource(const std::string& source) {
        Reset();
        engine.LoadModuleFromStream("loadlibrary \"core.std\", \"test\"\n" + source, "main");
        return Start();
    }

    // The result of a public function of the first module, or the cause of its fault.
    std::string Call(std::string_view name, std::vector<TVelkarnValue> arguments = {}) {
        std::string result;
        const TVelkarnFunction* function = engine.GetModule(0).FindPublicFunction(name);
        const std::string error = ErrorOf([&] { result = Describe(function->Call(std::move(arguments))); });
        return result.empty() ? Cause(error) : result;
    }

    // Bottom first.
    std::string Stack() {
        TVelkarnStack& stack = engine.VirtualMachine()->GetStack();
        std::string text;
        for (int32_t depth = stack.Count() - 1; depth >= 0; --depth)
            text += Describe(stack.Peek(depth)) + (depth ? " " : "");
        return text;
    }

    void Reset() {
        engine.ReleaseVirtualMachine();
        engine.ClearModules();
    }

    TestEngine engine;
    const TVelkarnLibrary& test = *engine.FindLibrary("test");
    const TVelkarnHostObjectType& node = *test.FindHostType("Node");

private:
    // "EClass ('message')" out of the report of a fault. Any other error stays as it is.
    static std::string Cause(const std::string& error) {
        constexpr std::string_view Lead = " raised exception ";
        const size_t lead = error.find(Lead);
        if (!error.starts_with("EVelkarnRuntimeExecutionException: ") || lead == error.npos)
            return error;
        return error.substr(0, error.rfind(" in module ")).substr(lead + Lead.size());
    }

    std::vector<std::string> literals_;
};

inline void PrintTo(TVelkarnFolding folding, std::ostream* stream) {
    *stream << (folding == TVelkarnFolding::On ? "Folded" : "Unfolded");
}

#define WITH_AND_WITHOUT_FOLDING(Suite)                                                                                \
    INSTANTIATE_TEST_SUITE_P(, Suite, testing::Values(TVelkarnFolding::On, TVelkarnFolding::Off),                      \
                             testing::PrintToStringParamName())

} // namespace velkarn
