// What the fuzzers for modules share. A check that fails throws, which ends the process and counts as a finding.
#pragma once

#include "tests/support/TestLibrary.h"

namespace velkarn {

void Require(bool condition, const char* claim);

// A file's types are looked for by name in the libraries that it imports. That misses the type of the test library's
// table, and one that the module knows only through another module.
bool CanBeLoadedFromFile(const TVelkarnModule& module);

// It never looks at the disk. It can import "shared", a compiled file, and "circle", which imports "main".
class FuzzEngine : public TestEngine {
public:
    FuzzEngine();

    // Null if the bytes are refused in the proper way.
    TVelkarnModule* TryLoad(std::string_view bytes, uint32_t compileFlags = cfOptimize);

    // Does all that a machine does with a module short of running it, since that might never end.
    void Decode(const TVelkarnModule& module);

    // The initialisers of every module that the engine has are run as well.
    void RequireGoodModuleRuns();
};

} // namespace velkarn
