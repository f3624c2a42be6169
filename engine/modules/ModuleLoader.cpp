// Reads a compiled-module file and finds everything that it names in the running engine. Nothing is allocated on the
// word of a count: each entry is read before it is stored, so a count that is too high runs into the end of the data.
#include "engine/modules/CodeLinker.h"
#include "engine/modules/CodeVerifier.h"
#include "engine/modules/Inflate.h"
#include "engine/modules/Module.h"

namespace velkarn {
namespace {

// The bytes that the header's counts call for if every name and every list is empty.
uint64_t LeastBodySize(const TVelkarnModuleHeader& header) {
    // The count is widened to 64 bits before it is multiplied. The entry sizes below add up to
    // 133, so even with all counts at their maximum the sum stays under 2^40 and cannot wrap round
    // to a small number.
    const auto times = [](uint64_t count, uint64_t entrySize) { return count * entrySize; };
    // An empty name still takes 4 bytes for its length, and a digest takes 16, which makes 20 for
    // a required module. A public function needs 4 for its name, 4 for the entry index, 2 for the
    // reserved word and 4 for each of its two type counts, together 18.
    return times(header.RequiredModules, 20) + times(header.RequiredLibraries, 4) + times(header.HostTypes, 21) +
           times(header.HostTypeRefs, 8) + times(header.HostFunctions, 5) + times(header.HostFunctionRefs, 8) +
           times(header.LibraryProperties, 20) + times(header.LibraryPropertyRefs, 8) +
           times(header.PublicFunctions, 18) + times(header.PublicValues, 17) + times(header.Strings, 4);
}

// Fills the module's lists section by section and turns each imported name into a pointer as it
// goes. A failure throws and leaves the lists half filled, which LoadFromStream has to clean up.
class BodyLoader {
public:
    BodyLoader(TVelkarnModule& module, std::string_view body) : module_(module), stream_(body) {}

    void LoadBody(const TVelkarnModuleHeader& header) {
        // Reading on would take the next section for the names of modules to load.
        if (LeastBodySize(header) > stream_.Remaining())
            FailCorruptedFile();
        module_.SourceHash = header.SourceHash;
        module_.SourceLength = header.SourceLength;
        module_.SourceFile = stream_.ReadBytes(header.SourceNameLength);

        const auto fixup = [&] { return stream_.Read<TVelkarnFixup>(); };
        // The order is the one in which BodyWriter writes. HostTypes must be filled before
        // HostFunctions, PublicFunctions and PublicValues, whose entries refer to host types by
        // index.
        ReadList(module_.RequiredModules, header.RequiredModules, [&] { return ReadRequiredModule(); });
        ReadList(module_.RequiredLibraries, header.RequiredLibraries, [&] { return ReadRequiredLibrary(); });
        ReadList(module_.HostTypes, header.HostTypes, [&] { return ReadHostType(); });
        ReadList(module_.HostTypeRefs, header.HostTypeRefs, fixup);
        ReadList(module_.HostFunctions, header.HostFunctions, [&] { return ReadExternal(); });
        ReadList(module_.HostFunctionRefs, header.HostFunctionRefs, fixup);
        ReadList(module_.LibraryProperties, header.LibraryProperties, [&] { return ReadLibraryProperty(); });
        ReadList(module_.LibraryPropertyRefs, header.LibraryPropertyRefs, fixup);
        ReadList(module_.PublicFunctions, header.PublicFunctions, [&] { return ReadFunction(); });
        ReadList(module_.PublicValues, header.PublicValues, [&] { return ReadVariable(); });
        ReadList(module_.StringTable, header.Strings, [&] { return stream_.ReadString(); });
        module_.Instructions.LoadFromStream(stream_);
    }

private:
    static void ReadList(auto& list, uint32_t count, auto readEntry) {
        for (; count > 0; --count)
            list.push_back(readEntry());
    }

    // Both tables that have a kind know only 0 and 1.
    bool ReadKind() {
        const auto kind = stream_.Read<uint8_t>();
        if (kind > 1)
            FailCorruptedFile();
        return kind;
    }

    const TVelkarnHostObjectType& HostTypeAt(uint32_t index) const {
        if (index >= module_.HostTypes.size())
            FailCorruptedFile();
        return *module_.HostTypes[index];
    }

    [[noreturn]] void FailNotRegistered(const char* what, const std::string& name) const {
        throw EVelkarnDependencyException(what + (" '" + name + "' needed by module '" + module_.Name) +
                                          "' is currently not registered.");
    }

    // Asks the engine for a module that it already has, and only then to supply one. Without an
    // engine nothing is found, so any required module makes the load fail.
    const TVelkarnModule* ReadRequiredModule() {
        const std::string name = stream_.ReadString();
        const auto hash = stream_.Read<TVelkarnDigest>();
        const TVelkarnModule* required = nullptr;
        if (IVelkarnEngine* engine = module_.Engine) {
            required = engine->FindModule(name, false);
            if (!required)
                required = engine->RequireModule(name, hash);
        }
        // LoadFromStream sets Compiled only after linking and checking, so a module whose first
        // load is still under way is caught here. The general test below would not name the cycle.
        if (required && !required->Compiled)
            throw EVelkarnDependencyException("Circular module require between '" + module_.Name + "' and '" + name +
                                              "'.");
        if (!required || required->Engine != module_.Engine || required->EngineIndex < 0)
            throw EVelkarnDependencyException("Could not load module '" + name + "' which is required by module '" +
                                              module_.Name + "'.");
        // The digest is the one that the required module had when this one was written. Calls into
        // it go by entry index, which another build may have moved.
        if (required->GetHash() != hash)
            throw EVelkarnHashException("Module '" + module_.Name + "' was compiled with another version of '" + name +
                                        "'.");
        return required;
    }

    const TVelkarnLibrary* ReadRequiredLibrary() {
        const std::string name = stream_.ReadString();
        const TVelkarnLibrary* library = module_.Engine ? module_.Engine->FindLibrary(name) : nullptr;
        if (!library)
            throw EVelkarnDependencyException("Could not find host library '" + name +
                                              "' which is required by module '" + module_.Name + "'.");
        return library;
    }

    const TVelkarnHostObjectType* ReadHostType() {
        // The kind only picks the wording of the error. The name finds the type, and the digest
        // decides whether it fits.
        const bool isClassBound = ReadKind();
        const std::string name = stream_.ReadString();
        const auto hash = stream_.Read<TVelkarnDigest>();
        const TVelkarnHostObjectType* type = module_.FindHostType(name);
        if (!type)
            FailNotRegistered(isClassBound ? "RTTI type for class" : "Extended type", name);
        if (type->GetHash() != hash)
            throw EVelkarnHashException("Hash mismatch for RTTI type for class '" + name + "' when loading module '" +
                                        module_.Name + "'.");
        return type;
    }

    const TVelkarnHostCallableBase* ReadExternal() {
        const std::string name = stream_.ReadString();
        // The entry of a plain function ends with the kind byte. Only a method has its owner's
        // index after it, so reading one for a function would eat into the next entry.
        if (const bool isMethod = ReadKind(); !isMethod) {
            if (const TVelkarnHostCallableBase* function = module_.FindHostFunction(name))
                return function;
            FailNotRegistered("External function", name);
        }
        const TVelkarnHostObjectType& owner = HostTypeAt(stream_.Read<uint32_t>());
        if (const TVelkarnHostCallableBase* method = owner.FindMethod(name))
            return method;
        if (const TVelkarnHostCallableBase* method = owner.FindStaticMethod(name))
            return method;
        FailNotRegistered("External method", owner.ClassName + "." + name);
    }

    TVelkarnLibraryProperty* ReadLibraryProperty() {
        const std::string name = stream_.ReadString();
        const std::string which = " property '" + name + "' needed by module '" + module_.Name + "'";
        TVelkarnLibraryProperty* property = module_.FindLibraryProperty(name);
        if (!property)
            throw EVelkarnDependencyException("Library" + which + " not found.");
        if (property->GetHash() != stream_.Read<TVelkarnDigest>())
            throw EVelkarnHashException("Hash mismatch for library" + which + ".");
        return property;
    }

    // A type takes 8 bytes: the kind in 2, then 2 that are skipped, then 4 that hold an index into
    // HostTypes for tkExtended and otherwise the code of a built-in type.
    TVelkarnTypeSpec ReadType() {
        const auto kind = stream_.Read<uint16_t>();
        stream_.Read<uint16_t>();
        const auto detail = stream_.Read<uint32_t>();
        if (kind == tkExtended)
            return ExtTypeSpec(HostTypeAt(detail));
        // A detail of 0x00010002 is thus taken as 2.
        const auto builtIn = TVelkarnBuiltInType(uint16_t(detail)); // The upper half carries nothing.
        if (kind != tkBuiltIn || builtIn > btString)
            FailCorruptedFile();
        return BuiltInTypeSpec(builtIn);
    }

    TVelkarnFunction ReadFunction() {
        TVelkarnFunction function(module_, stream_.ReadString());
        function.EntryIndex = stream_.Read<int32_t>();
        function.ReservedWord = stream_.Read<uint16_t>();
        // The prototype comes first, then the return types, each with its own count in front
        // because the header has none for them.
        for (TVelkarnParameters* types : {&function.Prototype, &function.ReturnTypes})
            ReadList(*types, stream_.Read<uint32_t>(), [&] { return ReadType(); });
        // ResultType looks at the first entry only, so a second one would go unnoticed.
        if (function.ReturnTypes.size() > 1)
            FailCorruptedFile();
        return function;
    }

    TVelkarnVariable ReadVariable() {
        TVelkarnVariable variable(module_, stream_.ReadString());
        variable.Static = stream_.Read<uint8_t>() != 0;
        variable.Index = stream_.Read<int32_t>();
        variable.VariableType = ReadType();
        return variable;
    }

    TVelkarnModule& module_;
    TVelkarnReader stream_;
};

} // namespace

// Replaces what the module holds with the contents of the file. The tests work on a header padded
// with zeros: an empty file fails on the magic, one with just the 8 magic bytes fails on version
// 0, and one of the right version that is cut off at 50 bytes counts as corrupted. Clear comes
// first, so a refused file leaves the old contents gone too.
void TVelkarnModule::LoadFromStream(std::string_view file) {
    Clear();
    const auto header = TVelkarnModuleHeader::Of(file);
    if (!file.starts_with(ModuleMagic))
        throw EVelkarnVerificationException(
            "This is not a compiled Velkarn Scripting Language Module or the file is corrupted.");
    if (header.Version != ModuleVersion)
        throw EVelkarnVerificationException("Incompatible file format version.");
    if (file.size() < sizeof header)
        FailCorruptedFile();

    try {
        const std::string_view body = file.substr(sizeof header);
        // Any value but 1 means a plain body. The loader reads through a view, and a temporary
        // that Inflate returns lives only to the end of the full expression, so LoadBody must be
        // called within it.
        if (header.Compressed == 1)
            BodyLoader(*this, Inflate(body)).LoadBody(header);
        else
            BodyLoader(*this, body).LoadBody(header);
        // Linking comes before the check, which reads host types, callables and properties as
        // pointers out of the operands.
        LinkCode(*this);
        VerifyCode(*this);
    } catch (...) {
        // No half-filled lists or unchecked code may stay behind. The bare throw passes on the
        // same exception, so a caller can still tell a hash mismatch from a missing dependency.
        Clear();
        throw;
    }
    Compiled = true;
    SetHash(header.Hash);
}

} // namespace velkarn
