// The 101 bytes with which a compiled-module file begins. docs/compiled-modules.md describes the whole file.
#pragma once

#include "engine/binding/Hashable.h"

namespace velkarn {

inline constexpr std::string_view ModuleMagic = "VkSLM\r\n\x1A";
inline constexpr uint32_t ModuleVersion = 14;

#pragma pack(push, 1)
struct TVelkarnModuleHeader {
    std::array<char, 8> Magic;
    uint32_t Version;
    uint32_t HeaderSize;
    uint32_t SourceNameLength;
    // How many of each the body holds.
    uint32_t RequiredModules;
    uint32_t RequiredLibraries;
    uint32_t PublicFunctions;
    uint32_t PublicValues;
    uint32_t Strings;
    uint32_t HostTypes;
    uint32_t HostTypeRefs;
    uint32_t HostFunctions;
    uint32_t HostFunctionRefs;
    uint32_t LibraryProperties;
    uint32_t LibraryPropertyRefs;

    TVelkarnDigest Hash;
    TVelkarnDigest SourceHash;
    uint32_t SourceLength;
    uint8_t Compressed; // 1: the body is a zlib stream

    // What a short file does not cover is zero.
    static TVelkarnModuleHeader Of(std::string_view file) {
        TVelkarnModuleHeader header{};
        file.copy(reinterpret_cast<char*>(&header), sizeof header);
        return header;
    }
};
#pragma pack(pop)
static_assert(sizeof(TVelkarnModuleHeader) == 101);

} // namespace velkarn
