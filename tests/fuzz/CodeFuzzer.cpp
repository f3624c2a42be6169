// Any compiled code that the loader accepts runs the same with folded steps as without, and neither run crashes, leaks
// or trips a sanitizer. The inputs are made by changing compiled files within their format (CodeMutator.h), so that
// they reach the check of the code, rather than byte by byte as the module fuzzer does, which tries the loader itself.
//
// At its end it says how many inputs reached the check and how many passed it; with SKYVALE_FUZZ_COUNTS naming a file,
// it adds a line "inputs reached passed" to that file instead, which the processes of a run with -fork can share.
#include "tests/fuzz/CodeMutator.h"
#include "tests/fuzz/FoldedRuns.h"
#include "tests/fuzz/FuzzEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace velkarn;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

struct Counts {
    uint64_t Inputs = 0;
    uint64_t Reached = 0; // the check of the code
    uint64_t Passed = 0;

    ~Counts() {
        if (Inputs == 0)
            return;
        if (const char* path = std::getenv("SKYVALE_FUZZ_COUNTS")) {
            if (FILE* file = std::fopen(path, "a")) {
                std::fprintf(file, "%lu %lu %lu\n", Inputs, Reached, Passed);
                std::fclose(file);
            }
            return;
        }
        const auto percent = [&](uint64_t part) { return 100.0 * part / Inputs; };
        std::fprintf(stderr,
                     "%lu inputs, of which %lu (%.0f%%) reached the check of the code and %lu (%.0f%%) passed it.\n",
                     Inputs, Reached, percent(Reached), Passed, percent(Passed));
    }
} counts;

std::string_view TextOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

size_t Store(const std::string& file, uint8_t* data) {
    std::memcpy(data, file.data(), file.size());
    return file.size();
}

} // namespace

// The linker sends the loader's call of VerifyCode here first (see CMakeLists.txt), so that the fuzzer can count the
// files that reach the check. Only the module under test counts, not the ones that it imports.
void VerifyCodeItself(const TVelkarnModule& module) asm("__real_" CHECK_SYMBOL);
void CountedVerifyCode(const TVelkarnModule& module) asm("__wrap_" CHECK_SYMBOL);
void CountedVerifyCode(const TVelkarnModule& module) {
    const bool counted = module.Name == "main";
    counts.Reached += counted;
    VerifyCodeItself(module);
    counts.Passed += counted;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    const std::optional<ModuleImage> image = ModuleImage::Decode(TextOf(data, size));
    if (!image)
        return LLVMFuzzerMutate(data, size, maxSize);
    // The last try does not let the file grow, so that it fits. A minimiser gives no room at all.
    for (unsigned attempt = 0; attempt < 4; ++attempt) {
        ModuleImage changed = *image;
        CodeMutator mutator(changed, seed + attempt);
        if (maxSize < size)
            mutator.Shrink();
        else
            mutator.Mutate(attempt < 3);
        if (const std::string file = changed.Encode(); file.size() <= maxSize)
            return Store(file, data);
    }
    return size;
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                                            uint8_t* out, size_t maxOutSize, unsigned seed) {
    std::optional<ModuleImage> image = ModuleImage::Decode(TextOf(data1, size1));
    const std::optional<ModuleImage> donor = ModuleImage::Decode(TextOf(data2, size2));
    if (!image || !donor)
        return 0;
    CodeMutator(*image, seed).Splice(*donor);
    const std::string file = image->Encode();
    return file.size() <= maxOutSize ? Store(file, out) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file = TextOf(data, size);
    if (!file.starts_with(ModuleMagic))
        return 0; // It would be compiled as source.
    ++counts.Inputs;
    bool accepted = false;
    {
        // Decoding in this process lets the fuzzer see which folds a file reaches, which the runs in a child hide.
        FuzzEngine engine;
        if (const TVelkarnModule* module = engine.TryLoad(file)) {
            engine.Decode(*module);
            accepted = true;
        }
    }
    if (accepted)
        RequireFoldingKeepsMeaning(file);
    return 0;
}
