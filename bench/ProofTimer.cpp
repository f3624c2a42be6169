// Checks code made to cost the check of compiled code the most, and prints the number of instructions, the processor
// time of the check in seconds, and its steps, or "refused" in their place. Given a source file instead, it compiles it
// and prints the same for the code that the compiler makes, and then the processor time that compiling took.
//
//     proof_timer                the names of the shapes, one to a line
//     proof_timer NUMBER SIZE    the shape of that number, of about SIZE instructions
//     proof_timer FILE.vss
#include "bench/ProcessorTime.h"
#include "engine/modules/CodeVerifier.h"
#include "tests/support/CostlyCode.h"

#include <iostream>
#include <string>

namespace {

void Check(const velkarn::TVelkarnModule& module) {
    uint64_t steps = 0;
    bool refused = false;
    const double seconds = SecondsOf([&] {
        try {
            steps = velkarn::ProofSteps(module);
        } catch (const velkarn::EVelkarnUnprovenCode&) {
            refused = true;
        }
    });
    std::cout << module.Instructions.Count() << ' ' << seconds << ' ';
    if (refused)
        std::cout << "refused";
    else
        std::cout << steps;
}

} // namespace

int main(int count, char** arguments) {
    if (count == 1) {
        for (const velkarn::costly::Shape& shape : velkarn::costly::Shapes)
            std::cout << shape.Name << '\n';
        return 0;
    }
    velkarn::TestEngine engine;
    if (count == 2) {
        const velkarn::TVelkarnModule* compiled = nullptr;
        const double compiling = SecondsOf([&] { compiled = &engine.LoadModuleFromFile(arguments[1]); });
        Check(*compiled);
        std::cout << ' ' << compiling << '\n';
        return 0;
    }
    if (count != 3)
        return 2;
    const velkarn::costly::Shape& shape = velkarn::costly::Shapes[std::stoul(arguments[1])];
    const velkarn::TVelkarnLibrary& test = *engine.FindLibrary("test");
    velkarn::TVelkarnModule module(&engine, "main");
    module.RequiredLibraries = {engine.FindLibrary("core.std"), &test};
    module.Instructions.AddInstructions(shape.Make(std::stoi(arguments[2]), test));
    if (shape.HasFunction)
        module.PublicFunctions.emplace_back(module, "F").EntryIndex = 1;
    Check(module);
    std::cout << '\n';
}
