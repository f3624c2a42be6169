// What the fuzzers for modules share. A check that fails throws, which ends the process and counts as a finding.
#pragma once

#include "tests/support/TestLibrary.h"

namespace velkarn {

void Require(bool condition, const char* claim);

// A file's types are looked for by name in the libraries that it imports. That misses the type of the test library's
// table, and one that the module knows only through another module.
bool CanBeLoadedFromFile(const TVelkarnModule& module);

// The verifier must accept every module that the compiler makes, whether or not it can be written as a file.
void RequireVerified(const TVelkarnModule& module);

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

    // Installs the machine, and calls each public function of every module with zero, empty or new arguments, once
    // without folding and once with it. That is done in a child process, since it may never end. An error that the
    // machine reports is fine, and so is running out of time; a crash, a sanitizer's report or an object that
    // outlives the engine is a finding.
    void RequireSafeRuns();

private:
    void CallEveryFunction();
};

} // namespace velkarn
