/*
 * Fills the module's tables, adding an entry only when it is missing, and formats the error text.
 * StartCompilation has to run first, since it indexes the literals that the module already holds;
 * GetStringIndex then shares those or appends new ones. CollectExternalReferences records byte
 * offsets, so it must run once the instructions have their final places.
 */
#include "compiler/Compiler.h"

#include <algorithm>

namespace velkarn {
namespace {

template <class T>
uint32_t IndexIn(std::vector<T*>& table, std::type_identity_t<T*> object) {
    // A missing object gives the index one past the end, which is the place that push_back then
    // fills.
    const auto index = static_cast<uint32_t>(std::ranges::find(table, object) - table.begin());
    if (index == table.size())
        table.push_back(object);
    return index;
}

} // namespace

void TVelkarnCustomCompiler::CompilerError(const std::string& message, int32_t column, int32_t line) {
    const std::string position =
        line < 0 || column < 0 ? "" : "(" + std::to_string(line) + "|" + std::to_string(column) + ")";
    errorText_ = Module.Name + position + ": " + message;
}

int32_t TVelkarnCustomCompiler::GetStringIndex(const std::string& literal) {
    const auto [entry, isNew] = stringIndexes_.try_emplace(literal, Module.StringTable.size());
    if (!isNew)
        return entry->second;
    // Folding can make a large constant of every line of a small source.
    constexpr size_t MaxStringBytes = 16 << 20;
    // Repeated literals have returned above, so only distinct ones count. Exactly 16 MiB still
    // passes.
    if ((stringBytes_ += literal.size()) > MaxStringBytes)
        throw EVelkarnCompilerException("The strings of this module take more than 16 MiB.");
    Module.StringTable.push_back(literal);
    return entry->second;
}

void TVelkarnCustomCompiler::StartCompilation() {
    errorText_.clear();
    stringIndexes_.clear();
    stringBytes_ = 0;
    for (size_t index = 0; index < Module.StringTable.size(); ++index) {
        const std::string& literal = Module.StringTable[index];
        if (stringIndexes_.try_emplace(literal, static_cast<int32_t>(index)).second)
            stringBytes_ += literal.size();
    }
}

uint32_t TVelkarnCustomCompiler::GetHostTypeIndex(const TVelkarnHostObjectType& type) {
    return IndexIn(Module.HostTypes, &type);
}

void TVelkarnCustomCompiler::CollectExternalReferences() {
    // Only the references are rebuilt. The tables stay, so that indexes already given out by
    // GetHostTypeIndex keep their meaning.
    Module.HostTypeRefs.clear();
    Module.HostFunctionRefs.clear();
    Module.LibraryPropertyRefs.clear();
    uint32_t offset = TVelkarnInstruction::FirstOperandOffset;
    for (const TVelkarnInstruction& instruction : Module.Instructions.Records()) {
        const auto collect = [&]<class T>(TVelkarnOperandKind kind, std::vector<T*>& table, auto& fixups) {
            if (!instruction.Operands().empty() && instruction.Operands()[0].Kind == kind)
                fixups.push_back({offset, IndexIn(table, instruction.Operand<T*>(0))});
        };
        collect(okHostType, Module.HostTypes, Module.HostTypeRefs);
        collect(okCallable, Module.HostFunctions, Module.HostFunctionRefs);
        collect(okProperty, Module.LibraryProperties, Module.LibraryPropertyRefs);
        // Counts in bytes over all the records: the first operand of the third instruction lies at
        // FirstOperandOffset + 2 * sizeof instruction.
        offset += sizeof instruction;
    }
}

} // namespace velkarn
