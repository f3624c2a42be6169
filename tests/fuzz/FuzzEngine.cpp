#include "tests/fuzz/FuzzEngine.h"

#include "engine/code/InstructionText.h"
#include "engine/modules/CodeVerifier.h"
#include "tests/fuzz/ChildRun.h"
#include "tests/support/ModuleFile.h"

#include <algorithm>

// A report of UBSan's says how the fault was reached, as those of ASan do.
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

namespace velkarn {
namespace {

constexpr std::string_view SharedSource = R"(
loadlibrary "test"
public int count = 2;
public static float half = 0.5;
public Node first = Node.new(7, "first");
public string twice(string text) { return text + text; }
)";

// Every build of a module has a hash of its own. This one's is fixed, so that files which require it stay good.
std::string SharedFile() {
    TestEngine engine;
    TVelkarnModule& module = engine.LoadModuleFromStream(SharedSource, "shared");
    module.Compress = false;
    constexpr size_t Size = sizeof(TVelkarnDigest);
    return ModuleFile(module).replace(offsetof(TVelkarnModuleHeader, Hash), Size, Size, '\0');
}

// Many times what a test script takes, and short enough that endless loops do not hold up the fuzzer for long.
constexpr std::chrono::seconds RunLimit{1};

// An error of the engine's own is a proper refusal, if it says what is wrong.
template <class Work>
void Refusable(const Work& work) {
    try {
        work();
    } catch (const Exception& error) {
        Require(*error.what(), "the error has a message");
    }
}

} // namespace

void Require(bool condition, const char* claim) {
    if (!condition)
        throw std::logic_error(std::string("It is not true that ") + claim + ".");
}

bool CanBeLoadedFromFile(const TVelkarnModule& module) {
    return std::ranges::all_of(module.HostTypes, [&](const TVelkarnHostObjectType* type) {
        return module.FindHostType(type->ClassName) == type;
    });
}

void RequireVerified(const TVelkarnModule& module) {
    try {
        VerifyCode(module);
    } catch (const Exception&) {
        Require(false, "the verifier accepts the code that the compiler makes");
    }
}

FuzzEngine::FuzzEngine() {
    OnOpenModule = [](TVelkarn&, const std::string& fileName) -> std::optional<std::string> {
        static const std::string shared = SharedFile();
        if (fileName == "shared.vsb")
            return shared;
        if (fileName == "circle.vss")
            return R"(loadmodule "shared", "main")";
        return std::nullopt;
    };
}

TVelkarnModule* FuzzEngine::TryLoad(std::string_view bytes, uint32_t compileFlags) {
    try {
        return &LoadModuleFromStream(bytes, "main", {}, compileFlags);
    } catch (const Exception& error) {
        Require(*error.what(), "the error has a message");
        return nullptr;
    }
}

void FuzzEngine::Decode(const TVelkarnModule& module) {
    for (const TVelkarnInstruction& instruction : module.Instructions.Records())
        InstructionToString(instruction);

    std::vector<const TVelkarnModule*> modules;
    TVelkarnIntList globalBases;
    for (int32_t index = 0; index <= module.EngineIndex; ++index) {
        modules.push_back(&GetModule(index));
        globalBases.push_back(100 * index);
    }
    for (const TVelkarnFolding folding : {TVelkarnFolding::Off, TVelkarnFolding::On}) {
        // Once as while the module is being initialised, and once as afterwards.
        TVelkarnIntList bases = globalBases;
        TVelkarnProgram program(modules, bases, folding);
        Require(program.StepAt(module.EngineIndex, 0), "the initialisers can be entered");
        bases.push_back(bases.back() + 100);
        program.Forget();
        program.StepAt(module.EngineIndex, 0);
        for (const TVelkarnFunction& function : module.PublicFunctions)
            Require(program.StepAt(module.EngineIndex, function.EntryIndex), "a public function can be entered");
    }
}

void FuzzEngine::RequireGoodModuleRuns() {
    const TVelkarnModule& module = LoadModuleFromStream("public int run() { return 42; }", "good");
    InstallVirtualMachine();
    Require(module.PublicFunctions.front().Call().IntValue() == 42, "a good module runs");
}

void FuzzEngine::RequireSafeRuns() {
    RunInChild(
        [this] {
            CallEveryFunction();
            ClearAll();
            Require(Node::Alive == 0, "no node outlives the engine");
        },
        RunLimit);
}

void FuzzEngine::CallEveryFunction() {
    for (const TVelkarnFolding folding : {TVelkarnFolding::Off, TVelkarnFolding::On}) {
        Refusable([&] { InstallVirtualMachine(folding); });
        if (!VirtualMachine())
            continue;
        for (int32_t index = 0; index < ModuleCount(); ++index)
            for (const TVelkarnFunction& function : GetModule(index).PublicFunctions) {
                std::vector<TVelkarnValue> arguments;
                for (const TVelkarnTypeSpec& type : function.Prototype)
                    arguments.push_back(InitValueFromTypeSpec(type));
                Refusable([&] { function.Call(std::move(arguments)); });
            }
        ReleaseVirtualMachine();
    }
}

} // namespace velkarn
