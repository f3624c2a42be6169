/*
 * Decoding splits the body of a module file, inflated first if need be, into the tables of a
 * ModuleImage, and encoding joins them into an uncompressed file. Decode checks the header, then
 * DecodeBody goes through the body once from front to back with an ImageReader. Encode takes most
 * counts in the header anew from the tables and writes the sections through an ImageWriter. Both
 * must keep the same order and field widths, since each section begins just where the one before
 * it ends.
 */
#include "tests/fuzz/ModuleImage.h"

#include "engine/modules/Inflate.h"

namespace velkarn {
namespace {

// Each read fails as a corrupted file at the end of the data, so no count makes it allocate more than the file holds.
class ImageReader {
public:
    explicit ImageReader(std::string_view body) : stream_(body), rest_(body) {}

    template <class T>
    T Read() {
        return stream_.Read<T>();
    }
    std::string ReadString() { return stream_.ReadString(); }
    std::string_view ReadBytes(size_t count) { return stream_.ReadBytes(count); }
    std::string_view ReadRest() { return ReadBytes(stream_.Remaining()); }

    // The bytes that the reads in between took.
    std::string_view Mark() {
        // With 100 bytes in rest_ and 70 left in the stream, the reads took 30: those are
        // returned, and rest_ shrinks to the same 70.
        const std::string_view taken = rest_.substr(0, rest_.size() - stream_.Remaining());
        rest_.remove_prefix(taken.size());
        return taken;
    }

    template <class T>
    std::vector<T> ReadList(uint32_t count, auto readEntry) {
        // Nothing is reserved for count, which comes from the file and may be huge; the list grows
        // only as entries are really read.
        std::vector<T> list;
        for (; count > 0; --count)
            list.push_back(readEntry());
        return list;
    }

    ModuleImage::Type ReadType() {
        ModuleImage::Type type;
        type.Kind = Read<uint16_t>();
        // Kept although unused here, so that encoding gives back the same bytes.
        type.Spare = Read<uint16_t>();
        type.Detail = Read<uint32_t>();
        return type;
    }

    std::vector<ModuleImage::Type> ReadTypes() {
        return ReadList<ModuleImage::Type>(Read<uint32_t>(), [&] { return ReadType(); });
    }

    std::vector<TVelkarnFixup> ReadFixups(uint32_t count) {
        return ReadList<TVelkarnFixup>(count, [&] { return Read<TVelkarnFixup>(); });
    }

private:
    TVelkarnReader stream_;
    // Starts where the last Mark ended, so it is at least as long as what the stream has left.
    std::string_view rest_;
};

class ImageWriter {
public:
    template <class T>
    void Write(const T& item) {
        stream_.Write<T>(item);
    }
    void WriteString(std::string_view text) { stream_.WriteString(text); }
    void WriteBytes(std::string_view bytes) { stream_.WriteBytes(bytes); }

    void WriteType(const ModuleImage::Type& type) {
        Write(type.Kind);
        Write(type.Spare);
        Write(type.Detail);
    }
    void WriteTypes(const std::vector<ModuleImage::Type>& types) {
        // The explicit type matters: size() is a size_t, which can be wider than the uint32_t that
        // ReadTypes expects.
        Write<uint32_t>(types.size());
        for (const ModuleImage::Type& type : types)
            WriteType(type);
    }
    // Writes no count, unlike WriteTypes, because the header holds it.
    void WriteFixups(const std::vector<TVelkarnFixup>& fixups) {
        for (const TVelkarnFixup& fixup : fixups)
            Write(fixup);
    }

    const std::string& Bytes() const { return stream_.Bytes(); }

private:
    TVelkarnWriter stream_;
};

// Copies each part into the image's own strings and vectors, so the body may be a temporary, as
// the inflated one is.
void DecodeBody(ModuleImage& image, std::string_view body) {
    const TVelkarnModuleHeader& header = image.Header;
    ImageReader reader(body);
    image.SourceName = reader.ReadBytes(header.SourceNameLength);
    // Drops the source name from the marked bytes, or Imports would begin with it and Encode would
    // write it twice.
    reader.Mark();
    // The values are read only to find where the imports end; Mark then takes them all as one run
    // of bytes.
    for (uint32_t count = header.RequiredModules; count > 0; --count) {
        reader.ReadString();
        reader.Read<TVelkarnDigest>();
    }
    for (uint32_t count = header.RequiredLibraries; count > 0; --count)
        reader.ReadString();
    image.Imports = reader.Mark();

    // Each entry ends with a Mark, so the next one starts clean; the Mark for Imports does this
    // for the first.
    image.HostTypes = reader.ReadList<std::string>(header.HostTypes, [&] {
        reader.Read<uint8_t>();
        reader.ReadString();
        reader.Read<TVelkarnDigest>();
        return std::string(reader.Mark());
    });
    image.HostTypeRefs = reader.ReadFixups(header.HostTypeRefs);
    image.Externals = reader.ReadList<ModuleImage::External>(header.HostFunctions, [&] {
        ModuleImage::External external;
        external.Name = reader.ReadString();
        const auto kind = reader.Read<uint8_t>();
        // IsMethod can hold only two values, so a kind of 2 would come back from Encode as 1; it
        // is refused instead.
        if (kind > 1)
            FailCorruptedFile();
        external.IsMethod = kind == 1;
        // The owner is in the file only for a method, and Encode leaves it out on the same
        // condition.
        if (external.IsMethod)
            external.Owner = reader.Read<uint32_t>();
        return external;
    });
    image.ExternalRefs = reader.ReadFixups(header.HostFunctionRefs);
    // Skips the fix-ups and externals read since the last host type, which would otherwise be part
    // of the first property's bytes.
    reader.Mark();
    image.Properties = reader.ReadList<std::string>(header.LibraryProperties, [&] {
        reader.ReadString();
        reader.Read<TVelkarnDigest>();
        return std::string(reader.Mark());
    });
    image.PropertyRefs = reader.ReadFixups(header.LibraryPropertyRefs);

    image.Functions = reader.ReadList<ModuleImage::Function>(header.PublicFunctions, [&] {
        ModuleImage::Function function;
        function.Name = reader.ReadString();
        function.Entry = reader.Read<int32_t>();
        function.Reserved = reader.Read<uint16_t>();
        function.Parameters = reader.ReadTypes();
        function.Results = reader.ReadTypes();
        return function;
    });
    image.Variables = reader.ReadList<ModuleImage::Variable>(header.PublicValues, [&] {
        ModuleImage::Variable variable;
        variable.Name = reader.ReadString();
        // Stays a raw byte, not a bool, so that any value survives a round trip.
        variable.Static = reader.Read<uint8_t>();
        variable.Index = reader.Read<int32_t>();
        variable.VariableType = reader.ReadType();
        return variable;
    });
    image.Strings = reader.ReadList<std::string>(header.Strings, [&] { return reader.ReadString(); });
    // This count stands in the body just before the code, not in the header.
    image.Code = reader.ReadList<TVelkarnInstruction>(reader.Read<uint32_t>(),
                                                      [&] { return reader.Read<TVelkarnInstruction>(); });
    image.Rest = reader.ReadRest();
}

} // namespace

std::optional<ModuleImage> ModuleImage::Decode(std::string_view file) {
    // The size is checked before the header is taken from the bytes, so a file that has the magic
    // but ends within the header is refused here.
    if (!file.starts_with(ModuleMagic) || file.size() < sizeof(TVelkarnModuleHeader))
        return std::nullopt;
    ModuleImage image;
    image.Header = TVelkarnModuleHeader::Of(file);
    try {
        const std::string_view body = file.substr(sizeof(TVelkarnModuleHeader));
        // Any value other than 1 has the body read as it stands.
        if (image.Header.Compressed == 1)
            DecodeBody(image, Inflate(body));
        else
            DecodeBody(image, body);
    } catch (const Exception&) {
        // A failure may come after some tables are filled; that partial image is dropped.
        return std::nullopt;
    }
    return image;
}

std::string ModuleImage::Encode() const {
    // RequiredModules and RequiredLibraries keep their old values, because Imports is not split
    // into entries to count. Whoever changes Imports must change them in Header too.
    TVelkarnModuleHeader header = Header;
    header.SourceNameLength = SourceName.size();
    header.PublicFunctions = Functions.size();
    header.PublicValues = Variables.size();
    header.Strings = Strings.size();
    header.HostTypes = HostTypes.size();
    header.HostTypeRefs = HostTypeRefs.size();
    header.HostFunctions = Externals.size();
    header.HostFunctionRefs = ExternalRefs.size();
    header.LibraryProperties = Properties.size();
    header.LibraryPropertyRefs = PropertyRefs.size();
    // The body below is written plain, so a 1 kept from a compressed file would make Decode try to
    // inflate it.
    header.Compressed = 0;

    ImageWriter writer;
    writer.Write(header);
    writer.WriteBytes(SourceName);
    writer.WriteBytes(Imports);
    for (const std::string& type : HostTypes)
        writer.WriteBytes(type);
    writer.WriteFixups(HostTypeRefs);
    for (const External& external : Externals) {
        writer.WriteString(external.Name);
        writer.Write<uint8_t>(external.IsMethod);
        if (external.IsMethod)
            writer.Write(external.Owner);
    }
    writer.WriteFixups(ExternalRefs);
    for (const std::string& property : Properties)
        writer.WriteBytes(property);
    writer.WriteFixups(PropertyRefs);
    for (const Function& function : Functions) {
        writer.WriteString(function.Name);
        writer.Write(function.Entry);
        writer.Write(function.Reserved);
        writer.WriteTypes(function.Parameters);
        writer.WriteTypes(function.Results);
    }
    for (const Variable& variable : Variables) {
        writer.WriteString(variable.Name);
        writer.Write(variable.Static);
        writer.Write(variable.Index);
        writer.WriteType(variable.VariableType);
    }
    for (const std::string& text : Strings)
        writer.WriteString(text);
    writer.Write<uint32_t>(Code.size());
    for (const TVelkarnInstruction& instruction : Code)
        writer.Write(instruction);
    writer.WriteBytes(Rest);
    return writer.Bytes();
}

// Every kind other than okHostType and okCallable gets the property fix-ups. The list is the
// image's own, so entries added through the reference are counted and written by the next Encode.
std::vector<TVelkarnFixup>& ModuleImage::FixupsOf(TVelkarnOperandKind pointer) {
    return pointer == okHostType ? HostTypeRefs : pointer == okCallable ? ExternalRefs : PropertyRefs;
}

// Must choose by the same kinds as FixupsOf, or the size would belong to another table than the
// fix-ups.
size_t ModuleImage::TableSize(TVelkarnOperandKind pointer) const {
    return pointer == okHostType ? HostTypes.size() : pointer == okCallable ? Externals.size() : Properties.size();
}

} // namespace velkarn
