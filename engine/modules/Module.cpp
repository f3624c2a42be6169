/*
 * Empties a module, finds the names that its code may use, and computes the hash that identifies a
 * build. The host lookups share one search over the required libraries, which differ only in the
 * member function passed to it.
 */
#include "engine/modules/Module.h"

#include <random>

namespace velkarn {
namespace {

template <class T>
T* FindInLibraries(const TVelkarnModule& module, T* (TVelkarnLibrary::*find)(std::string_view) const,
                   std::string_view name) {
    // Going backwards lets a later import hide an earlier one: if the first and third libraries
    // both have the name, the third one's entry is returned.
    for (auto library = module.RequiredLibraries.rbegin(); library != module.RequiredLibraries.rend(); ++library)
        if (T* found = (*library->*find)(name))
            return found;
    return nullptr;
}

} // namespace

void TVelkarnModule::Clear() {
    // Assigns to the base part alone, so the name, engine, engine index and LastError keep their
    // values. The hash has to go too, as it was computed from contents that no longer exist.
    static_cast<TVelkarnModuleContents&>(*this) = {};
    SetHash(std::nullopt);
}

const TVelkarnFunction* TVelkarnModule::FindPublicFunction(std::string_view name) const {
    for (const TVelkarnFunction& function : PublicFunctions)
        if (function.Name == name)
            return &function;
    return nullptr;
}

const TVelkarnHostFunctionBase* TVelkarnModule::FindHostFunction(std::string_view name) const {
    return FindInLibraries(*this, &TVelkarnLibrary::FindHostFunction, name);
}

const TVelkarnHostObjectType* TVelkarnModule::FindHostType(std::string_view name) const {
    return FindInLibraries(*this, &TVelkarnLibrary::FindHostType, name);
}

const TVelkarnLibraryConstant* TVelkarnModule::FindLibraryConstant(std::string_view name) const {
    return FindInLibraries(*this, &TVelkarnLibrary::FindConstant, name);
}

TVelkarnLibraryProperty* TVelkarnModule::FindLibraryProperty(std::string_view name) const {
    return FindInLibraries(*this, &TVelkarnLibrary::FindProperty, name);
}

TVelkarnDigest TVelkarnModule::CalculateHash() const {
    if (!Compiled)
        throw EVelkarnException("Cannot calculate hash of an uncompiled module.");
    const auto code = std::as_bytes(Instructions.Records());
    // Of the tables only the sizes enter the hash, while the code enters in full through its own
    // digest. The random last word makes two calculations over the same module differ, so a hash
    // cannot be recomputed to compare it with an earlier one.
    const size_t words[] = {ModuleVersion,
                            RequiredModules.size(),
                            0,
                            PublicFunctions.size(),
                            PublicValues.size(),
                            StringTable.size(),
                            HostTypes.size(),
                            HostTypeRefs.size(),
                            HostFunctions.size(),
                            HostFunctionRefs.size(),
                            LibraryProperties.size(),
                            LibraryPropertyRefs.size(),
                            Instructions.Records().size(),
                            0,
                            0,
                            std::random_device()() % UINT32_MAX};
    TVelkarnWriter record;
    // Writing each word as 32 bits keeps this part at 16 times 4, or 64 bytes, whatever the width
    // of size_t.
    for (const size_t word : words)
        record.Write<uint32_t>(word);
    record.Write<TVelkarnDigest>(MD5Digest({reinterpret_cast<const char*>(code.data()), code.size()}));
    return MD5Digest(record.Bytes());
}

} // namespace velkarn
