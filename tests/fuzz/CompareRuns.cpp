// Checks that random programs do the same with and without the optimizer, with and without the machine's folding of
// steps, and with and without the compiler's folding of constants, which a program with hidden constants keeps from
// folding anything; and that the check of compiled code accepts each module that the compiler makes of them.
//   compare_runs FIRST LAST     tries the programs of those seeds, and stops at the first that fails
//   compare_runs SEED           prints that program
//   compare_runs SEED hidden    prints it with its constants hidden
#include "engine/modules/CodeVerifier.h"
#include "tests/fuzz/RandomProgram.h"
#include "tests/support/CapturedConsole.h"
#include "tests/support/TestLibrary.h"

#include <algorithm>

namespace velkarn {
namespace {

// False after a run-time error. That is printed without the instruction, which the optimizer may move or replace.
bool Try(const auto& run) {
    try {
        run();
        return true;
    } catch (const EVelkarnRuntimeException& error) {
        const std::string_view text = error.what();
        std::cout << error.ClassName() << text.substr(text.find(" raised ")) << '\n';
        return false;
    }
}

const TVelkarnModule& Verified(const TVelkarnModule& module, uint32_t flags) {
    try {
        VerifyCode(module);
    } catch (const Exception&) {
        throw std::runtime_error("the verifier refuses the module " + module.Name +
                                 (flags & cfOptimize ? " with the optimizer" : " without the optimizer"));
    }
    return module;
}

// Throws if the program does not compile, is refused by the verifier or leaves objects behind.
std::string OutputOf(const RandomProgram& program, uint32_t flags, TVelkarnFolding folding) {
    const CapturedConsole console;
    {
        TestEngine engine;
        Verified(engine.LoadModuleFromStream(program.Shared, RandomProgram::SharedName, {}, flags), flags);
        const TVelkarnModule& main = Verified(engine.LoadModuleFromStream(program.Main, "main", {}, flags), flags);
        if (Try([&] { engine.InstallVirtualMachine(folding); }))
            for (const TVelkarnFunction& function : main.PublicFunctions)
                Try([&] { function.Call(); });
    }
    if (Node::Alive != 0)
        throw std::runtime_error(std::to_string(Node::Alive) + " nodes are still alive");
    return console.Output();
}

void RequireSame(const std::string& expected, const std::string& actual, const std::string& how) {
    if (actual == expected)
        return;
    const std::string_view common(expected.begin(), std::ranges::mismatch(expected, actual).in1);
    const size_t start = common.rfind('\n') + 1;
    const auto line = [&](const std::string& output) { return output.substr(start, output.find('\n', start) - start); };
    throw std::runtime_error(how + ", line " + std::to_string(std::ranges::count(common, '\n') + 1) +
                             " of the output is\n" + line(actual) + "\nand not\n" + line(expected));
}

// Returns the number of lines that the program prints.
size_t Compare(uint64_t seed) {
    const RandomProgram program(seed);
    const std::string plain = OutputOf(program, 0, TVelkarnFolding::Off);
    RequireSame(plain, OutputOf(program, cfOptimize, TVelkarnFolding::Off), "with the optimizer");
    RequireSame(plain, OutputOf(program, 0, TVelkarnFolding::On), "with steps folded");
    RequireSame(plain, OutputOf(program, cfOptimize, TVelkarnFolding::On), "with the optimizer and steps folded");
    const RandomProgram hidden(seed, RandomProgram::Constants::Hidden);
    RequireSame(plain, OutputOf(hidden, 0, TVelkarnFolding::Off), "with the constants hidden from folding");
    return std::ranges::count(plain, '\n');
}

void CompareSeeds(uint64_t first, uint64_t last) {
    uint64_t programs = 0, quiet = 0;
    for (uint64_t seed = first; seed <= last; ++seed, ++programs) {
        std::cout << "seed " << seed << ": " << std::flush; // in case it crashes
        const size_t lines = Compare(seed);
        std::cout << lines << " lines\n";
        quiet += lines < 20;
    }
    // Programs that fail at once would agree, and prove nothing.
    if (quiet > 5 + programs / 5)
        throw std::runtime_error(std::to_string(quiet) + " programs printed next to nothing");
}

} // namespace
} // namespace velkarn

int main(int count, char** arguments) try {
    using velkarn::RandomProgram;
    if (count == 3 && std::string_view(arguments[2]) != "hidden") {
        velkarn::CompareSeeds(std::stoull(arguments[1]), std::stoull(arguments[2]));
    } else if (count == 2 || count == 3) {
        const RandomProgram program(std::stoull(arguments[1]),
                                    count == 3 ? RandomProgram::Constants::Hidden : RandomProgram::Constants::Folded);
        std::cout << program.Shared << "\n// The main module begins on the next line.\n" << program.Main;
    } else {
        throw std::runtime_error("Usage: compare_runs FIRST LAST, or compare_runs SEED [hidden]");
    }
} catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
}
