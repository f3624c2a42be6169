// The script engine: it owns the libraries, the modules and the machine that runs them.
#pragma once

#include "engine/machine/VirtualMachine.h"

#include <functional>

namespace velkarn {

inline constexpr std::string_view SourceExtension = ".vss";
inline constexpr std::string_view CompiledExtension = ".vsb";

// While the machine is installed the engine is locked: nothing is loaded or cleared, so engine indexes stay valid.
class TVelkarn : public IVelkarnEngine {
public:
    using ExpectedHash = std::optional<TVelkarnDigest>;

    TVelkarn() = default;
    TVelkarn(const TVelkarn&) = delete;
    TVelkarn& operator=(const TVelkarn&) = delete;
    virtual ~TVelkarn();

    std::function<void(TVelkarn& sender, int32_t a, int32_t b)> OnNotify;
    // Supplies one of the engine's modules for a name, or null to have it loaded as usual.
    std::function<TVelkarnModule*(TVelkarn& sender, const std::string& name)> OnRequireModule;
    // Takes the place of the file system: the file's bytes, or nothing if there is no such file.
    std::function<std::optional<std::string>(TVelkarn& sender, const std::string& fileName)> OnOpenModule;

    void DoNotify(int32_t a, int32_t b);

    template <class Library, class... Arguments>
    Library& LoadLibrary(Arguments&&... arguments) {
        RequireNewLibrary(Library::GetName());
        return static_cast<Library&>(
            *libraries_.emplace_back(TVelkarnLibrary::Create<Library>(std::forward<Arguments>(arguments)...)));
    }
    const TVelkarnLibrary* FindLibrary(std::string_view name) const override;

    // The name is that of the source file, with or without ".vss". The file with ".vsb" added to it is used instead,
    // if there is one that was made from this very source and can be loaded.
    TVelkarnModule& LoadModuleFromFile(const std::string& name, const ExpectedHash& expectedHash = {});
    // The bytes are a compiled module if they begin like one, and source text otherwise.
    TVelkarnModule& LoadModuleFromStream(std::string_view bytes, std::string name,
                                         const ExpectedHash& expectedHash = {}, uint32_t compileFlags = cfOptimize);
    // Adds a module that was filled by other means.
    TVelkarnModule& AddModule(std::unique_ptr<TVelkarnModule> module);

    // A name means the same module with and without ".vss".
    TVelkarnModule* FindModule(const std::string& name, bool allowLoad) override;
    TVelkarnModule* RequireModule(const std::string& name, const ExpectedHash& expectedHash) override;
    // Modules are numbered, and initialised, in the order in which their loading was completed.
    TVelkarnModule& GetModule(int32_t index);
    int32_t ModuleCount() const { return static_cast<int32_t>(modules_.size()); }

    std::optional<std::string> OpenModuleStream(const std::string& fileName);
    static std::string ModuleNameFromFile(std::string fileName);

    void ClearModules();
    void ClearAll();

    // Installing runs the initialisation code of every module. If that fails, the engine stays unlocked.
    void InstallVirtualMachine(TVelkarnFolding folding = TVelkarnFolding::On);
    void ReleaseVirtualMachine() { machine_.reset(); }
    TVelkarnVirtualMachine* VirtualMachine() override { return machine_.get(); }
    bool IsLocked() const { return machine_ || isInstalling_; }

private:
    void RequireUnlocked(const char* refusal) const;
    void RequireNewLibrary(std::string_view name) const;

    TVelkarnModule* TryCompiledFile(const std::string& name, const ExpectedHash& expectedHash);
    TVelkarnModule& LoadSourceFile(const std::string& name, const ExpectedHash& expectedHash);
    TVelkarnModule& LoadSource(std::string_view text, const std::string& fileName, std::string moduleName,
                               const ExpectedHash& expectedHash);
    TVelkarnModule& LoadModule(std::string name, const ExpectedHash& expectedHash,
                               const std::function<void(TVelkarnModule&)>& fill);

    std::vector<std::unique_ptr<TVelkarnLibrary>> libraries_;
    std::vector<std::unique_ptr<TVelkarnModule>> modules_;
    std::vector<TVelkarnModule*> loading_; // each is waiting for the next, which it imports
    std::unique_ptr<TVelkarnVirtualMachine> machine_;
    bool isInstalling_ = false;
    int32_t anonymousModuleCounter_ = 0;
};

} // namespace velkarn
