/*
 * Builds, joins and releases script values. A value is a payload and a tag, and the tag decides
 * how the payload is read and whether it must be let go. Strings live in cells shared through a
 * count of holds: NewCell claims a cell's footprint from the script memory, SetConcatenation
 * raises the claim when a text grows in place, and LetGo gives it back with the last hold, so all
 * three must measure by the text's capacity.
 */
#include "engine/values/Value.h"

#include "engine/values/Errors.h"

#include <algorithm>

namespace velkarn {

const std::string TVelkarnValue::EmptyString;

TVelkarnTypeKind TVelkarnValue::Kind() const {
    // Routines carry minus their kind, so -2 gives tkFunction.
    if (tag_ < 0)
        return TVelkarnTypeKind(-tag_);
    return tag_ <= btString ? tkBuiltIn : tkExtended;
}

void TVelkarnValue::SetConcatenation(const TVelkarnValue& a, const TVelkarnValue& b) {
    const std::string& left = a.StringValue();
    const std::string& right = b.StringValue();
    const size_t length = left.size() + right.size();
    if (length > MaxStringLength)
        throw EOutOfMemory("String too long");

    // A cell with other holders must not change under them. If this is b but not a, copying the
    // left text in would destroy the right one before it is appended.
    if (Is(btString) && payload_.String && payload_.String->Holds == 1 && (this == &a || this != &b)) {
        std::string& text = payload_.String->Text;
        const size_t capacity = text.capacity();
        const bool grows = length > capacity;
        // A text that grows gets at least twice its capacity, so that one that grows by a little at a time is not
        // copied at every step.
        if (grows) {
            TVelkarnScriptMemory::Check(Footprint(std::max(length, 2 * capacity)) - Footprint(capacity));
            text.reserve(length);
        }
        if (this != &a)
            text = left;
        text += right;
        if (grows)
            TVelkarnScriptMemory::Add(Footprint(text.capacity()) - Footprint(capacity));
        return;
    }
    // Built aside, since this may be b or share its cell.
    TVelkarnScriptMemory::Check(Footprint(length));
    std::string text;
    text.reserve(length);
    text.append(left).append(right);
    *this = MakeStringValue(std::move(text));
}

TVelkarnValue::StringCell* TVelkarnValue::NewCell(std::string&& text) {
    const size_t footprint = Footprint(text.capacity());
    TVelkarnScriptMemory::Take(footprint);
    try {
        return new StringCell{1, std::move(text)};
    } catch (...) {
        // The claim came before the allocation, so a failure has to undo it.
        TVelkarnScriptMemory::Give(footprint);
        throw;
    }
}

void TVelkarnValue::LetGo(Payload payload, Tag tag) noexcept {
    if (tag != btString) {
        DisposeInstanceOf(TypeOf(tag), payload.Instance);
    } else if (payload.String && --payload.String->Holds == 0) {
        // Reads the capacity from the cell, so it must precede the delete.
        TVelkarnScriptMemory::Give(Footprint(payload.String->Text.capacity()));
        delete payload.String;
    }
}

TVelkarnValue InitValueFromTypeSpec(const TVelkarnTypeSpec& type) {
    switch (type.Kind) {
    // The zeroed payload reads as 0, 0.0 or, through the null cell, the empty string.
    case tkBuiltIn: return {{}, type.BuiltInType <= btString ? type.BuiltInType : btNil};
    case tkExtended: return MakeExtValue(type.HostType(), CreateInstanceOf(type.HostType()));
    default: return {{.Routine = type.Reference}, -type.Kind};
    }
}

TVelkarnValue InitBuiltInValue(TVelkarnBuiltInType type) {
    return InitValueFromTypeSpec(BuiltInTypeSpec(type));
}

TVelkarnValue MakeStringValue(std::string text) {
    return {{.String = text.empty() ? nullptr : TVelkarnValue::NewCell(std::move(text))}, btString};
}

TVelkarnValue MakeExtValue(const TVelkarnHostObjectType& type, TVelkarnInstance instance) {
    return {{.Instance = instance}, reinterpret_cast<TVelkarnValue::Tag>(&type)};
}

TVelkarnTypeSpec ValueTypeSpec(const TVelkarnValue& value) {
    switch (value.Kind()) {
    case tkBuiltIn: return BuiltInTypeSpec(TVelkarnBuiltInType(value.tag_));
    case tkExtended: return ExtTypeSpec(value.HostType());
    default: return {value.Kind(), btNil, value.payload_.Routine};
    }
}

} // namespace velkarn
