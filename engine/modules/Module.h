// One unit of script code, compiled from source or loaded from a file, with everything that the code refers to.
#pragma once

#include "engine/binding/Library.h"
#include "engine/code/InstructionList.h"
#include "engine/modules/ModuleHeader.h"
#include "engine/modules/PublicSymbols.h"

#include <deque>

namespace velkarn {

class TVelkarnVirtualMachine;

// What a module needs of the engine that it belongs to.
class IVelkarnEngine {
public:
    virtual const TVelkarnLibrary* FindLibrary(std::string_view name) const = 0;
    // Also finds a module that is still being loaded, and so is not Compiled.
    virtual TVelkarnModule* FindModule(const std::string& name, bool allowLoad) = 0;
    virtual TVelkarnModule* RequireModule(const std::string& name,
                                          const std::optional<TVelkarnDigest>& expectedHash) = 0;
    virtual TVelkarnVirtualMachine* VirtualMachine() = 0;

protected:
    ~IVelkarnEngine() = default;
};

// Says that the pointer operand at this byte offset of the code is that entry of a table.
struct TVelkarnFixup {
    uint32_t Offset;
    uint32_t Index;
};

enum TVelkarnCompileFlags : uint32_t { cfOptimize = 1, cfKeepModule = 4 };

// Everything that Clear empties.
struct TVelkarnModuleContents {
    bool Compiled = false;
    std::string SourceFile;

    TVelkarnInstructions Instructions;
    std::vector<std::string> StringTable;
    std::deque<TVelkarnFunction> PublicFunctions;
    std::deque<TVelkarnVariable> PublicValues;

    // In the order of the imports.
    std::vector<const TVelkarnModule*> RequiredModules;
    std::vector<const TVelkarnLibrary*> RequiredLibraries;

    // What the module uses of the host, each once, and where the code mentions it.
    std::vector<const TVelkarnHostObjectType*> HostTypes;
    std::vector<const TVelkarnHostCallableBase*> HostFunctions;
    std::vector<TVelkarnLibraryProperty*> LibraryProperties;
    std::vector<TVelkarnFixup> HostTypeRefs;
    std::vector<TVelkarnFixup> HostFunctionRefs;
    std::vector<TVelkarnFixup> LibraryPropertyRefs;
};

class TVelkarnModule final : public TVelkarnHashableObject, public TVelkarnModuleContents {
public:
    // Without an engine a module can be compiled, but can import nothing.
    TVelkarnModule(IVelkarnEngine* engine, std::string name) : Engine(engine), Name(std::move(name)) {}

    IVelkarnEngine* const Engine;
    const std::string Name;
    int32_t EngineIndex = -1; // its place among the engine's modules, once it has one
    bool Compress = true;     // whether a file written from it is compressed
    TVelkarnDigest SourceHash{};
    uint32_t SourceLength = 0;
    std::string LastError;               // of a compile that failed
    int32_t RemovedInstructionCount = 0; // by the optimizer

    void Clear();

    // Either fills the module or leaves it empty. CompileFromStream is defined with the compiler.
    bool CompileFromStream(std::string_view source, uint32_t flags);
    void LoadFromStream(std::string_view file);

    // A file is the header and then the body, deflated if the header says so.
    TVelkarnModuleHeader FillHeader() const;
    void SaveBody(TVelkarnWriter& stream, const TVelkarnModuleHeader& header) const;

    // Null when there is none. The name is exact, so upper case.
    const TVelkarnFunction* FindPublicFunction(std::string_view name) const;

    // These search the required libraries, the one imported last first.
    const TVelkarnHostFunctionBase* FindHostFunction(std::string_view name) const;
    const TVelkarnHostObjectType* FindHostType(std::string_view name) const;
    const TVelkarnLibraryConstant* FindLibraryConstant(std::string_view name) const;
    TVelkarnLibraryProperty* FindLibraryProperty(std::string_view name) const;

private:
    // It identifies one build of the module: compiling the same source again gives another.
    TVelkarnDigest CalculateHash() const override;
};

} // namespace velkarn
