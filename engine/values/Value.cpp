#include "engine/values/Value.h"

#include "engine/values/Errors.h"

namespace velkarn {

const std::string TVelkarnValue::EmptyString;

TVelkarnTypeKind TVelkarnValue::Kind() const {
    if (tag_ < 0)
        return TVelkarnTypeKind(-tag_);
    return tag_ <= btString ? tkBuiltIn : tkExtended;
}

void TVelkarnValue::SetConcatenation(const TVelkarnValue& a, const TVelkarnValue& b) {
    const std::string& left = a.StringValue();
    const std::string& right = b.StringValue();
    if (left.size() + right.size() > MaxStringLength)
        throw EOutOfMemory("String too long");

    if (Is(btString) && payload_.String && payload_.String->Holds == 1 && (this == &a || this != &b)) {
        if (this != &a)
            payload_.String->Text = left;
        payload_.String->Text += right;
        return;
    }
    std::string text;
    text.reserve(left.size() + right.size());
    text.append(left).append(right);
    *this = MakeStringValue(std::move(text));
}

void TVelkarnValue::LetGo(Payload payload, Tag tag) noexcept {
    if (tag != btString)
        DisposeInstanceOf(TypeOf(tag), payload.Instance);
    else if (payload.String && --payload.String->Holds == 0)
        delete payload.String;
}

TVelkarnValue InitValueFromTypeSpec(const TVelkarnTypeSpec& type) {
    switch (type.Kind) {
    case tkBuiltIn: return {{}, type.BuiltInType <= btString ? type.BuiltInType : btNil};
    case tkExtended: return MakeExtValue(type.HostType(), CreateInstanceOf(type.HostType()));
    default: return {{.Routine = type.Reference}, -type.Kind};
    }
}

TVelkarnValue InitBuiltInValue(TVelkarnBuiltInType type) {
    return InitValueFromTypeSpec(BuiltInTypeSpec(type));
}

TVelkarnValue MakeStringValue(std::string text) {
    return {{.String = text.empty() ? nullptr : new TVelkarnValue::StringCell{1, std::move(text)}}, btString};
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
