#include "engine/Engine.h"

#include "engine/values/ScopeExit.h"
#include "engine/values/Text.h"

namespace velkarn {

TVelkarn::~TVelkarn() {
    ReleaseVirtualMachine();
    ClearAll();
}

void TVelkarn::DoNotify(int32_t a, int32_t b) {
    if (OnNotify)
        OnNotify(*this, a, b);
}

void TVelkarn::RequireUnlocked(const char* refusal) const {
    if (IsLocked())
        throw EVelkarnRuntimeException(refusal);
}

void TVelkarn::RequireNewLibrary(std::string_view name) const {
    RequireUnlocked("Cannot load library while engine is in locked state.");
    if (FindLibrary(name))
        throw EVelkarnException("Host library '" + std::string(name) + "' already loaded.");
}

const TVelkarnLibrary* TVelkarn::FindLibrary(std::string_view name) const {
    const std::string wanted = LowerCase(name);
    for (const auto& library : libraries_)
        if (library->Name() == wanted)
            return library.get();
    return nullptr;
}

TVelkarnModule& TVelkarn::AddModule(std::unique_ptr<TVelkarnModule> module) {
    RequireUnlocked("Cannot load a module while engine is in locked state.");
    module->EngineIndex = ModuleCount();
    return *modules_.emplace_back(std::move(module));
}

TVelkarnModule& TVelkarn::GetModule(int32_t index) {
    return *ItemAt(modules_, index);
}

void TVelkarn::ClearModules() {
    RequireUnlocked("Cannot clear modules while engine is in locked state.");
    modules_.clear();
}

void TVelkarn::ClearAll() {
    ClearModules();
    for (const auto& library : libraries_)
        library->ClearValues();
    libraries_.clear();
}

void TVelkarn::InstallVirtualMachine(TVelkarnFolding folding) {
    if (IsLocked())
        return;
    std::vector<const TVelkarnModule*> modules;
    for (const auto& module : modules_)
        modules.push_back(module.get());
    isInstalling_ = true;
    const ScopeExit done([this] { isInstalling_ = false; });
    machine_ = std::make_unique<TVelkarnVirtualMachine>(modules, folding);
}

} // namespace velkarn
