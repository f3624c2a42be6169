// Writes compiled modules of crafted shapes that cost the most to prepare for the machine, and measures what loading,
// preparing and starting one of them takes.
#include "bench/ProcessorTime.h"
#include "engine/Engine.h"
#include "engine/machine/Program.h"
#include "engine/modules/CodeVerifier.h"
#include "engine/stdlib/StandardLibraries.h"
#include "tests/support/ModuleFile.h"

#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <map>

namespace {

using namespace velkarn;

constexpr TVelkarnRegister Highest = RegisterCount - 1;

// Fills every register with a string, then adds the end: a jump out of the code and a function that returns.
struct Shape {
    TVelkarnInstructionArray Code;

    Shape() {
        for (TVelkarnRegister number = 0; number <= Highest; ++number)
            Code.push_back(Instr_STRL(0, number));
    }
    // The function that the calls go to lies after the whole code.
    void Call() { Code.push_back(Instr_CALL(0, Highest, 0, 0)); }
    void ReadAll() {
        for (TVelkarnRegister number = 0; number <= Highest; ++number)
            Code.push_back(Instr_COPYR_ST(number));
        Code.push_back(Instr_POP_S(RegisterCount));
    }
    TVelkarnInstructionArray Finish() {
        // Past the function, out of the code.
        Code.push_back(Instr_JMP(int32_t(Code.size()) + 2));
        for (TVelkarnInstruction& instruction : Code)
            if (instruction.Code() == tiCALL)
                instruction.SetTarget(int32_t(Code.size()));
        Code.push_back(Instr_RET());
        return std::move(Code);
    }
};

size_t CallsIn(size_t instructions) {
    return instructions > 2 * RegisterCount ? instructions - 2 * RegisterCount : 1;
}

// A million calls that each save every register, none of which is read again.
TVelkarnInstructionArray SavingAll(size_t instructions) {
    Shape shape;
    const size_t calls = CallsIn(instructions);
    for (size_t call = 0; call < calls; ++call)
        shape.Call();
    return shape.Finish();
}

// The same, with every register read after the last call, so that each is live across all of them.
TVelkarnInstructionArray SavingAllLive(size_t instructions) {
    Shape shape;
    const size_t calls = CallsIn(instructions);
    for (size_t call = 0; call < calls; ++call)
        shape.Call();
    shape.ReadAll();
    return shape.Finish();
}

// The same with a step between the calls, so that each saves and restores them all.
TVelkarnInstructionArray SavingAllApart(size_t instructions) {
    Shape shape;
    const size_t calls = CallsIn(instructions) / 2;
    for (size_t call = 0; call < calls; ++call) {
        shape.Call();
        shape.Code.push_back(Instr_POP_S(0));
    }
    shape.ReadAll();
    return shape.Finish();
}

// Each call has registers of its own to save: a register is cleared and another filled between calls, so that no two
// calls keep the same ones.
TVelkarnInstructionArray SavingDistinct(size_t instructions) {
    Shape shape;
    const size_t calls = CallsIn(instructions) / 3;
    for (size_t call = 0; call < calls; ++call) {
        shape.Call();
        shape.Code.push_back(Instr_CLR(TVelkarnRegister(call % RegisterCount)));
        shape.Code.push_back(Instr_STRL(0, TVelkarnRegister((call * 7 + 3) % RegisterCount)));
    }
    shape.ReadAll();
    return shape.Finish();
}

// Half the instructions push globals and the other half call a function, which may read any of them.
TVelkarnInstructionArray LendingGlobals(size_t instructions) {
    const auto half = static_cast<int32_t>(instructions / 2);
    TVelkarnInstructionArray code(half, Instr_INT_S(7));
    code.insert(code.end(), half, Instr_CALL(2 * half + 1, 1, 0, 0));
    code.push_back(Instr_JMP(-2));
    code.push_back(Instr_RET());
    return code;
}

const std::map<std::string, std::function<TVelkarnInstructionArray(size_t)>> Shapes = {
    {"lending-globals", LendingGlobals},  {"saving-all", SavingAll},           {"saving-all-live", SavingAllLive},
    {"saving-all-apart", SavingAllApart}, {"saving-distinct", SavingDistinct},
};

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

std::string FileOf(const std::string& shape, size_t instructions) {
    TVelkarn engine;
    engine.LoadLibrary<TVelkarnLibStd>();
    auto module = std::make_unique<TVelkarnModule>(&engine, "main");
    module->Instructions.AddInstructions(Shapes.at(shape)(instructions));
    module->StringTable = {"crafted"};
    module->Compiled = true;
    return ModuleFile(engine.AddModule(std::move(module)));
}

} // namespace

// SHAPE COUNT FILE writes the file. FILE loads it and prints the time of loading and checking it, of decoding and
// folding its steps, and of installing the machine, which decodes them and runs the initialisation code; then the
// peak memory of the process after each, in MiB.
int main(int count, char** arguments) {
    if (count == 4 && Shapes.contains(arguments[1])) {
        std::ofstream(arguments[3], std::ios::binary) << FileOf(arguments[1], std::stoul(arguments[2]));
        return 0;
    }
    if (count != 2)
        return 2;
    std::ifstream input(arguments[1], std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(input), {}};
    const double start = PeakMiB();
    TVelkarn engine;
    engine.LoadLibrary<TVelkarnLibStd>();
    const TVelkarnModule* module = nullptr;
    const double loading = SecondsOf([&] {
        try {
            module = &engine.LoadModuleFromStream(file, "main");
        } catch (const EVelkarnUnprovenCode& error) {
            std::cout << "refused: " << NameOf(error.Rule) << " at " << error.Instruction << '\n';
        } catch (const std::exception& error) {
            std::cout << "refused: " << error.what() << '\n';
        }
    });
    if (!module)
        return 1;
    const double loaded = PeakMiB();
    const double preparing = SecondsOf([&] {
        const TVelkarnIntList bases{0};
        TVelkarnProgram program(std::span(&module, 1), bases, TVelkarnFolding::On);
        program.StepAt(0, 0);
    });
    const double prepared = PeakMiB();
    const double installing = SecondsOf([&] { engine.InstallVirtualMachine(); });
    std::cout << loading << ' ' << preparing << ' ' << installing << ' ' << loaded - start << ' ' << prepared - start
              << ' ' << PeakMiB() - start << '\n';
}
