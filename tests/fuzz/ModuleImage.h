// A compiled-module file taken apart far enough to change its code and its public symbols, and put together again with
// counts that fit. What names the host's and other modules' objects stays as the bytes that it was, so a file that
// loaded before still finds all that it imports.
#pragma once

#include "engine/modules/Module.h"

#include <optional>

namespace velkarn {

struct ModuleImage {
    // As a file holds it: a kind (tkBuiltIn or tkExtended), two spare bytes, and a built-in type or a host type's
    // index.
    struct Type {
        uint16_t Kind = tkBuiltIn;
        uint16_t Spare = 0;
        uint32_t Detail = btNil;
    };
    struct Function {
        std::string Name;
        int32_t Entry = 0;
        uint16_t Reserved = 0;
        std::vector<Type> Parameters;
        std::vector<Type> Results;
    };
    struct Variable {
        std::string Name;
        uint8_t Static = 0;
        int32_t Index = 0;
        Type VariableType;
    };
    struct External {
        std::string Name;
        bool IsMethod = false;
        uint32_t Owner = 0; // a host type's index, of a method
    };

    // Null if the bytes are no file of this format, or one whose tables do not add up.
    static std::optional<ModuleImage> Decode(std::string_view file);
    // Uncompressed, whatever the file was.
    std::string Encode() const;

    // The fix-ups of one sort of pointer operand, and the size of the table that they index.
    std::vector<TVelkarnFixup>& FixupsOf(TVelkarnOperandKind pointer);
    size_t TableSize(TVelkarnOperandKind pointer) const;

    TVelkarnModuleHeader Header{};
    std::string SourceName;
    std::string Imports;                // the required modules and libraries
    std::vector<std::string> HostTypes; // each entry's bytes
    std::vector<TVelkarnFixup> HostTypeRefs;
    std::vector<External> Externals;
    std::vector<TVelkarnFixup> ExternalRefs;
    std::vector<std::string> Properties; // each entry's bytes
    std::vector<TVelkarnFixup> PropertyRefs;
    std::vector<Function> Functions;
    std::vector<Variable> Variables;
    std::vector<std::string> Strings;
    std::vector<TVelkarnInstruction> Code;
    std::string Rest; // after the code, which the loader ignores
};

} // namespace velkarn
