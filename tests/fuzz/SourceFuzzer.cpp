// Any text is either refused, or gives a module that can be optimised, verified, decoded, written as a file and loaded
// again.
#include "tests/fuzz/FuzzEngine.h"
#include "tests/support/ModuleFile.h"

#include <algorithm>

using namespace velkarn;

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    const std::string_view source(data, size);
    FuzzEngine engine;
    TVelkarnModule* plain = engine.TryLoad(source, 0);
    if (!plain) {
        engine.RequireGoodModuleRuns();
        return 0;
    }
    for (TVelkarnModule* module : {plain, &engine.LoadModuleFromStream(source, "optimised")}) {
        RequireVerified(*module);
        engine.Decode(*module);
        if (!CanBeLoadedFromFile(*module))
            continue;
        module->Compress = false;
        const TVelkarnModule& loaded = engine.LoadModuleFromStream(ModuleFile(*module), "loaded");
        Require(std::ranges::equal(loaded.Instructions.Records(), module->Instructions.Records()) &&
                    loaded.StringTable == module->StringTable,
                "the file gives back the code");
    }
    return 0;
}
