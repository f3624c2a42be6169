#pragma once

#include "engine/modules/Module.h"

#include <zlib.h>

// The bytes of a compiled-module file for the module, which the runtime itself never writes. Users link zlib.
inline std::string ModuleFile(const velkarn::TVelkarnModule& module) {
    const velkarn::TVelkarnModuleHeader header = module.FillHeader();
    velkarn::TVelkarnWriter file, body;
    file.Write<velkarn::TVelkarnModuleHeader>(header);
    module.SaveBody(body, header);
    if (header.Compressed != 1)
        return file.Bytes() + body.Bytes();

    uLongf size = compressBound(body.Bytes().size());
    std::string deflated(size, '\0');
    compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(body.Bytes().data()),
             body.Bytes().size());
    return file.Bytes() + deflated.substr(0, size);
}
