// The public names of the required modules. A later import hides an earlier one, also when it is a repetition.
#pragma once

#include "engine/binding/IdentifierInfo.h"
#include "engine/modules/Module.h"

namespace velkarn {

class TVelkarnImportedSymbols {
public:
    // Takes no time for a module that has been imported before.
    void Import(const TVelkarnModule& module);

    // Null when there is none.
    const TVelkarnIdentifierInfo* Find(const std::string& name) const;

private:
    struct Meaning {
        const size_t* LastImport; // its module's place in lastImports_
        TVelkarnIdentifierInfo Info;
    };

    size_t importCount_ = 0;
    std::unordered_map<const TVelkarnModule*, size_t> lastImports_;
    std::unordered_map<std::string, std::vector<Meaning>> meanings_;
};

} // namespace velkarn
