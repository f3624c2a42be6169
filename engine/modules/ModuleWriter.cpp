// Writes a module as a compiled-module file.
#include "engine/modules/Module.h"

#include <algorithm>

namespace velkarn {
namespace {

// Writes the body's sections without their counts, which stand only in the header. The three
// public methods must run in the order in which they are declared, because the loader knows a
// section only by where the one before it ended. The module's lists must still have the sizes that
// FillHeader recorded.
class BodyWriter {
public:
    BodyWriter(const TVelkarnModule& module, TVelkarnWriter& stream) : module_(module), stream_(stream) {}

    void WriteImports() {
        for (const TVelkarnModule* required : module_.RequiredModules) {
            stream_.WriteString(required->Name);
            stream_.Write<TVelkarnDigest>(required->GetHash());
        }
        for (const TVelkarnLibrary* library : module_.RequiredLibraries)
            stream_.WriteString(library->Name());
    }

    void WriteHostReferences() {
        for (const TVelkarnHostObjectType* type : module_.HostTypes) {
            stream_.Write<uint8_t>(type->BoundClass() != nullptr);
            stream_.WriteString(type->ClassName);
            stream_.Write<TVelkarnDigest>(type->GetHash());
        }
        WriteFixups(module_.HostTypeRefs);

        for (const TVelkarnHostCallableBase* callable : module_.HostFunctions) {
            stream_.WriteString(callable->Name);
            // A method gets 1 and then the index of its owner, a plain function 0 and nothing
            // more, so a method's entry is 4 bytes longer.
            stream_.Write<uint8_t>(callable->OwnerType != nullptr);
            if (callable->OwnerType)
                WriteHostTypeIndex(*callable->OwnerType);
        }
        WriteFixups(module_.HostFunctionRefs);

        for (const TVelkarnLibraryProperty* property : module_.LibraryProperties) {
            stream_.WriteString(property->Name);
            stream_.Write<TVelkarnDigest>(property->GetHash());
        }
        WriteFixups(module_.LibraryPropertyRefs);
    }

    void WritePublicSymbols() {
        for (const TVelkarnFunction& function : module_.PublicFunctions) {
            stream_.WriteString(function.Name);
            stream_.Write<int32_t>(function.EntryIndex);
            stream_.Write<uint16_t>(function.ReservedWord);
            WriteTypes(function.Prototype, "Unsupported parameter type of a public function.");
            WriteTypes(function.ReturnTypes, "Unsupported return value type of a public function.");
        }
        for (const TVelkarnVariable& variable : module_.PublicValues) {
            stream_.WriteString(variable.Name);
            stream_.Write<uint8_t>(variable.Static);
            stream_.Write<int32_t>(variable.Index);
            WriteType(variable.VariableType, "Unsupported type of a public variable.");
        }
    }

private:
    void WriteFixups(const std::vector<TVelkarnFixup>& fixups) {
        for (const TVelkarnFixup& fixup : fixups)
            stream_.Write<TVelkarnFixup>(fixup);
    }

    // Finds the type by its address, not by its name, and writes its position, so the third type
    // in HostTypes gives 2. A type that is not listed throws when earlier parts of the body are
    // already in the stream.
    void WriteHostTypeIndex(const TVelkarnHostObjectType& type) {
        const auto found = std::ranges::find(module_.HostTypes, &type);
        if (found == module_.HostTypes.end())
            throw EVelkarnVerificationException("Module '" + module_.Name + "' does not list the type " + type.Name +
                                                ".");
        stream_.Write<uint32_t>(found - module_.HostTypes.begin());
    }

    void WriteType(const TVelkarnTypeSpec& type, const char* refusal) {
        // The format has a form only for host types and built-in types, so a routine type is
        // refused before any of its 8 bytes is written.
        if (type.IsRoutine())
            throw EVelkarnVerificationException(refusal);
        stream_.Write<uint16_t>(type.Kind);
        // Fills the two bytes that ReadType skips.
        stream_.Write<uint16_t>(0);
        if (type.Kind == tkExtended)
            WriteHostTypeIndex(type.HostType());
        else
            stream_.Write<uint32_t>(type.BuiltInType);
    }

    void WriteTypes(const TVelkarnParameters& types, const char* refusal) {
        // The header has no count for these lists, so it goes in front of the entries: two
        // parameters take 4 + 2 * 8 = 20 bytes.
        stream_.Write<uint32_t>(types.size());
        for (const TVelkarnTypeSpec& type : types)
            WriteType(type, refusal);
    }

    const TVelkarnModule& module_;
    TVelkarnWriter& stream_;
};

} // namespace

TVelkarnModuleHeader TVelkarnModule::FillHeader() const {
    // Of copies the 8 bytes of the magic and leaves the rest zero. SourceNameLength is not set
    // below and so is still zero in the result.
    TVelkarnModuleHeader header = TVelkarnModuleHeader::Of(ModuleMagic);
    header.Version = ModuleVersion;
    header.HeaderSize = sizeof header;
    header.RequiredModules = RequiredModules.size();
    header.RequiredLibraries = RequiredLibraries.size();
    header.PublicFunctions = PublicFunctions.size();
    header.PublicValues = PublicValues.size();
    header.Strings = StringTable.size();
    header.HostTypes = HostTypes.size();
    header.HostTypeRefs = HostTypeRefs.size();
    header.HostFunctions = HostFunctions.size();
    header.HostFunctionRefs = HostFunctionRefs.size();
    header.LibraryProperties = LibraryProperties.size();
    header.LibraryPropertyRefs = LibraryPropertyRefs.size();
    header.Hash = GetHash();
    header.SourceHash = SourceHash;
    header.SourceLength = SourceLength;
    header.Compressed = Compress;
    return header;
}

void TVelkarnModule::SaveBody(TVelkarnWriter& stream, const TVelkarnModuleHeader& header) const {
    std::string sourceName = SourceFile;
    // Cuts the name or pads it with zero bytes to the length in the header, since the loader reads
    // exactly that many: "main.txt" becomes "main" for a length of 4 and gains two zero bytes for
    // 10.
    sourceName.resize(header.SourceNameLength);
    stream.WriteBytes(sourceName);

    BodyWriter writer(*this, stream);
    writer.WriteImports();
    writer.WriteHostReferences();
    writer.WritePublicSymbols();
    for (const std::string& literal : StringTable)
        stream.WriteString(literal);
    // The instructions close the body; the header holds no count for them.
    Instructions.SaveToStream(stream);
}

} // namespace velkarn
