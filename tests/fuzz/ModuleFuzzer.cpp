// Any compiled-module file is either refused, or gives a module that can be decoded and run without a crash.
#include "tests/fuzz/FuzzEngine.h"

using namespace velkarn;

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    const std::string_view file(data, size);
    if (!file.starts_with(ModuleMagic))
        return 0; // It would be compiled as source.
    FuzzEngine engine;
    if (const TVelkarnModule* module = engine.TryLoad(file)) {
        engine.Decode(*module);
        engine.RequireSafeRuns();
    } else {
        engine.RequireGoodModuleRuns();
    }
    return 0;
}
