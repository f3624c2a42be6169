// Compiles the source file that it is given, then loads the compiled file of the module, and prints the processor time
// that each took, in seconds, and that of the check of the whole code, which loading includes.
#include "bench/ProcessorTime.h"
#include "engine/Engine.h"
#include "engine/modules/CodeVerifier.h"
#include "engine/stdlib/StandardLibraries.h"
#include "platform/Files.h"
#include "tests/support/ModuleFile.h"

#include <iostream>

int main(int count, char** arguments) {
    if (count != 2)
        return 2;
    velkarn::TVelkarn engine;
    engine.LoadLibrary<velkarn::TVelkarnLibStd>();
    const velkarn::TVelkarnModule* compiled = nullptr;
    const double compiling = SecondsOf([&] { compiled = &engine.LoadModuleFromFile(arguments[1]); });
    const std::string file = ModuleFile(*compiled);
    const velkarn::TVelkarnModule* loaded = nullptr;
    const double loading = SecondsOf([&] { loaded = &engine.LoadModuleFromStream(file, "loaded"); });
    const double checking = SecondsOf([&] { velkarn::VerifyCode(*loaded); });
    std::cout << compiling << ' ' << loading << ' ' << checking << '\n';
}
