#include "compiler/IdentifierTable.h"

namespace velkarn {

TVelkarnIdentifierTable::Entry& TVelkarnIdentifierTable::Add(const std::string& name, TVelkarnIdentifierInfo info) {
    size_t& newest = newest_.try_emplace(name, Nowhere).first->second;
    entries_.push_back({std::move(info), &newest, newest, nullptr});
    newest = entries_.size() - 1;
    return entries_.back();
}

void TVelkarnIdentifierTable::AddStaticVariable(const std::string& name, int32_t scope, int32_t index,
                                                const TVelkarnTypeSpec& type, TVelkarnValue value) {
    Add(name, {ikStaticVariable, type, scope, index}).Info.Value = std::move(value);
}

void TVelkarnIdentifierTable::AddVariable(const std::string& name, int32_t scope, int32_t index,
                                          const TVelkarnTypeSpec& type) {
    Add(name, {ikVariable, type, scope, index});
}

void TVelkarnIdentifierTable::AddRegisterVariable(const std::string& name, int32_t scope, int32_t number,
                                                  const TVelkarnTypeSpec& type) {
    Add(name, {ikRegisterVariable, type, scope, number});
}

TVelkarnFunction& TVelkarnIdentifierTable::AddFunction(TVelkarnFunction function) {
    auto owned = std::make_unique<TVelkarnFunction>(std::move(function));
    Entry& entry = Add(owned->Name, {ikFunction, FunctionTypeSpec(*owned)});
    entry.Function = std::move(owned);
    return *entry.Function;
}

size_t TVelkarnIdentifierTable::PositionOf(const std::string& name) const {
    const auto found = newest_.find(name);
    return found == newest_.end() ? Nowhere : found->second;
}

const TVelkarnIdentifierInfo* TVelkarnIdentifierTable::FindIdentifier(const std::string& name) const {
    const size_t position = PositionOf(name);
    return position == Nowhere ? nullptr : &entries_[position].Info;
}

TVelkarnFunction* TVelkarnIdentifierTable::FindFunction(const std::string& name) {
    const size_t position = PositionOf(name);
    return position == Nowhere ? nullptr : entries_[position].Function.get();
}

int32_t TVelkarnIdentifierTable::ClearFrom(size_t start) {
    int32_t onStack = 0;
    for (; entries_.size() > start; entries_.pop_back()) {
        const Entry& entry = entries_.back();
        *entry.Newest = entry.Hidden;
        onStack += entry.Info.Kind != ikRegisterVariable;
    }
    return onStack;
}

} // namespace velkarn
