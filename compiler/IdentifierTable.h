// The names that a compilation has declared so far. A newer one hides an older one until it is dropped.
#pragma once

#include "engine/binding/IdentifierInfo.h"
#include "engine/modules/PublicSymbols.h"

#include <memory>
#include <unordered_map>

namespace velkarn {

class TVelkarnIdentifierTable {
public:
    // A static value, or a parameter, whose value is unknown.
    void AddStaticVariable(const std::string& name, int32_t scope, int32_t index, const TVelkarnTypeSpec& type,
                           TVelkarnValue value);
    void AddVariable(const std::string& name, int32_t scope, int32_t index, const TVelkarnTypeSpec& type);
    void AddRegisterVariable(const std::string& name, int32_t scope, int32_t number, const TVelkarnTypeSpec& type);
    // The function lives as long as its entry.
    TVelkarnFunction& AddFunction(TVelkarnFunction function);

    // Null when there is none. The pointer is good until the table changes.
    const TVelkarnIdentifierInfo* FindIdentifier(const std::string& name) const;
    TVelkarnFunction* FindFunction(const std::string& name);

    size_t Count() const { return entries_.size(); }
    const TVelkarnIdentifierInfo& operator[](size_t position) const { return entries_[position].Info; }

    // Drops the entries from that position on, and tells how many of them were on the stack.
    int32_t ClearFrom(size_t start);

private:
    static constexpr size_t Nowhere = SIZE_MAX;

    struct Entry {
        TVelkarnIdentifierInfo Info;
        size_t* Newest; // its name's place in newest_
        size_t Hidden;  // what that place held before
        std::unique_ptr<TVelkarnFunction> Function;
    };

    Entry& Add(const std::string& name, TVelkarnIdentifierInfo info);
    size_t PositionOf(const std::string& name) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> newest_;
};

} // namespace velkarn
