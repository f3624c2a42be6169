// How the engine comes by a module: by its name, from a compiled file or from source.
#include "engine/Engine.h"
#include "engine/values/ScopeExit.h"
#include "platform/Files.h"

namespace velkarn {
namespace {

// Each import nests a compilation on the native stack.
constexpr size_t MaxImportDepth = 200;

// A script or a compiled module may be this large: more than a million lines, and more than the compiler's limits on
// a module's strings and code let any module be.
constexpr size_t MaxModuleFileSize = size_t{64} << 20;

std::string_view WithoutSourceExtension(std::string_view name) {
    return name.ends_with(SourceExtension) ? name.substr(0, name.size() - SourceExtension.size()) : name;
}

std::string SourceFileName(std::string_view name) {
    return std::string(WithoutSourceExtension(name)).append(SourceExtension);
}

void RequireHash(const TVelkarnModule& module, const TVelkarn::ExpectedHash& expectedHash) {
    if (expectedHash && module.GetHash() != *expectedHash)
        throw EVelkarnHashException("Hash mismatch for module '" + module.Name + "'.");
}

bool WasCompiledFromOtherText(std::string_view file, std::string_view source) {
    const auto header = TVelkarnModuleHeader::Of(file);
    return file.starts_with(ModuleMagic) && header.Version == ModuleVersion &&
           (header.SourceLength != source.size() || header.SourceHash != MD5Digest(source));
}

} // namespace

std::string TVelkarn::ModuleNameFromFile(std::string fileName) {
    const size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.')
        return fileName;
    return fileName.erase(fileName.find(fileName.substr(dot)), fileName.size() - dot);
}

std::optional<std::string> TVelkarn::OpenModuleStream(const std::string& fileName) {
    if (OnOpenModule)
        return OnOpenModule(*this, fileName);
    std::optional<std::string> bytes = platform::ReadFile(fileName, MaxModuleFileSize);
    if (!bytes && platform::FileExists(fileName))
        throw EFOpenError("Cannot open module file '" + fileName + "'.");
    return bytes;
}

TVelkarnModule* TVelkarn::FindModule(const std::string& name, bool allowLoad) {
    const std::string fromSource = ModuleNameFromFile(SourceFileName(name));
    const auto isMeant = [&](const TVelkarnModule& module) {
        return WithoutSourceExtension(module.Name) == WithoutSourceExtension(name) || module.Name == fromSource;
    };
    for (const auto& module : modules_)
        if (isMeant(*module))
            return module.get();
    for (TVelkarnModule* module : loading_)
        if (isMeant(*module))
            return module;
    return allowLoad ? RequireModule(name, {}) : nullptr;
}

TVelkarnModule* TVelkarn::RequireModule(const std::string& name, const ExpectedHash& expectedHash) {
    TVelkarnModule* module = OnRequireModule ? OnRequireModule(*this, name) : nullptr;
    if (!module)
        return &LoadModuleFromFile(name, expectedHash);
    RequireHash(*module, expectedHash);
    return module;
}

TVelkarnModule& TVelkarn::LoadModuleFromFile(const std::string& name, const ExpectedHash& expectedHash) {
    RequireUnlocked("Cannot load modules while engine is in locked state (i.e. while the virtual machine is loaded).");
    try {
        if (TVelkarnModule* module = TryCompiledFile(name, expectedHash))
            return *module;
    } catch (const EFOpenError&) {
        // As if there were no compiled file.
    } catch (const EVelkarnException&) {
        const std::string sourceName = SourceFileName(name);
        const std::optional<std::string> source = OpenModuleStream(sourceName);
        if (!source)
            throw;
        return LoadSource(*source, sourceName, ModuleNameFromFile(sourceName), expectedHash);
    }
    return LoadSourceFile(name, expectedHash);
}

// Null if there is no compiled file. For one that is stale, it compiles the source.
TVelkarnModule* TVelkarn::TryCompiledFile(const std::string& name, const ExpectedHash& expectedHash) {
    const std::string fileName = std::string(name).append(CompiledExtension);
    const std::optional<std::string> file = OpenModuleStream(fileName);
    if (!file)
        return nullptr;

    // A module that another compiled one requires is judged by its hash alone.
    std::optional<std::string> source;
    try {
        if (!expectedHash)
            source = OpenModuleStream(SourceFileName(name));
    } catch (const EFOpenError&) {
        // Without a source to compare it with, the file counts as current.
    }
    if (source && WasCompiledFromOtherText(*file, *source))
        return &LoadSource(*source, SourceFileName(name), ModuleNameFromFile(fileName), {});
    return &LoadModule(ModuleNameFromFile(fileName), expectedHash,
                       [&](TVelkarnModule& module) { module.LoadFromStream(*file); });
}

TVelkarnModule& TVelkarn::LoadSourceFile(const std::string& name, const ExpectedHash& expectedHash) {
    const std::string notFound = "Could not find module '" + name + "'.";
    try {
        const std::string sourceName = SourceFileName(name);
        const std::optional<std::string> source = OpenModuleStream(sourceName);
        if (!source)
            throw EVelkarnException(notFound);
        return LoadSource(*source, sourceName, ModuleNameFromFile(sourceName), expectedHash);
    } catch (const EVelkarnException& error) {
        throw EVelkarnException("Could not load module '" + name + "'. " + error.what());
    } catch (const EFOpenError&) {
        throw EVelkarnException(notFound);
    } catch (const std::exception& error) {
        throw EVelkarnException("Could not process module '" + name + "' (" + ClassNameOf(error) + ": " + error.what() +
                                ").");
    }
}

TVelkarnModule& TVelkarn::LoadSource(std::string_view text, const std::string& fileName, std::string moduleName,
                                     const ExpectedHash& expectedHash) {
    TVelkarnModule& module = LoadModuleFromStream(text, std::move(moduleName), expectedHash);
    module.SourceFile = fileName;
    return module;
}

TVelkarnModule& TVelkarn::LoadModuleFromStream(std::string_view bytes, std::string name,
                                               const ExpectedHash& expectedHash, uint32_t compileFlags) {
    RequireUnlocked("Cannot load a module while engine is in locked state.");
    if (bytes.starts_with(ModuleMagic))
        return LoadModule(std::move(name), expectedHash, [&](TVelkarnModule& module) { module.LoadFromStream(bytes); });

    if (name.empty())
        name = "anonymous module #" + std::to_string(anonymousModuleCounter_++);
    return LoadModule(std::move(name), expectedHash, [&](TVelkarnModule& module) {
        if (!module.CompileFromStream(bytes, compileFlags))
            throw EVelkarnException("Could not compile module '" + module.Name + "': \"" + module.LastError + "\".");
    });
}

TVelkarnModule& TVelkarn::LoadModule(std::string name, const ExpectedHash& expectedHash,
                                     const std::function<void(TVelkarnModule&)>& fill) {
    if (loading_.size() >= MaxImportDepth)
        throw EVelkarnDependencyException("Modules are imported too deeply.");
    auto module = std::make_unique<TVelkarnModule>(this, std::move(name));
    loading_.push_back(module.get());
    const ScopeExit done([this] { loading_.pop_back(); });
    fill(*module);
    RequireHash(*module, expectedHash);
    return AddModule(std::move(module));
}

} // namespace velkarn
