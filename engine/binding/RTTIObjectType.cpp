#include "engine/binding/RTTIObjectType.h"

#include "engine/binding/Library.h"
#include "engine/values/Bytes.h"
#include "engine/values/Text.h"

namespace velkarn {
namespace {

constexpr TVelkarnFieldID MethodBit = INT64_MIN;

std::optional<TVelkarnFieldID> MethodID(const auto& methods, std::string_view name) {
    for (size_t index = 0; index < methods.Items.size(); ++index)
        if (methods.Items[index]->Name == name)
            return MethodBit | TVelkarnFieldID(index);
    return std::nullopt;
}

std::optional<TVelkarnIdentifierInfo> MethodInfo(const auto& methods, TVelkarnFieldID id) {
    const size_t index = id ^ MethodBit;
    if (index >= methods.Items.size())
        return std::nullopt;
    return TVelkarnIdentifierInfo{ikFunction, methods.Items[index]->TypeSpec()};
}

std::optional<TVelkarnTypeSpec> PropertyType(TVelkarnPropertyKind kind, const TVelkarnHostObjectType* objectType) {
    switch (kind) {
    case pkInteger:
    case pkEnumeration:
    case pkSet:
    case pkBoolean:
    case pkInt64:
    case pkUnsignedInt64: return BuiltInTypeSpec(btInt);
    case pkFloat: return BuiltInTypeSpec(btFloat);
    case pkShortString:
    case pkLongString:
    case pkCountedString:
    case pkWideString: return BuiltInTypeSpec(btString);
    case pkClass:
        if (objectType)
            return ExtTypeSpec(*objectType);
    }
    return std::nullopt;
}

} // namespace

TVelkarnRTTIObjectType::TVelkarnRTTIObjectType(const TVelkarnLibrary& library, const TVelkarnClass& baseClass,
                                               bool skipInterfaceCheck)
    : TVelkarnHostObjectType(UpperCase(baseClass.Name), baseClass.Name), library_(library), baseClass_(baseClass),
      properties_(baseClass.Properties.Items), propertyTypes_(properties_.size()) {
    if (!skipInterfaceCheck && !baseClass.IsPersistent)
        throw EVelkarnException(baseClass.Name + " does not support IVelkarnPersistent.");
    const auto adopt = [this](auto& methods, auto provider) {
        if (provider)
            provider(methods);
        for (const auto& method : methods.Items) {
            method->Name = UpperCase(method->Name);
            method->OwnerType = this;
        }
    };
    adopt(methods_, baseClass.GetMethodList);
    adopt(staticMethods_, baseClass.GetStaticMethodList);
}

void TVelkarnRTTIObjectType::PrepareNativeCalls() {
    for (size_t number = 0; number < properties_.size(); ++number)
        if (properties_[number].Class)
            propertyTypes_[number] = library_.FindHostTypeOfClass(properties_[number].Class());
    for (const auto& method : methods_.Items)
        library_.Prepare(*method);
    for (const auto& method : staticMethods_.Items)
        library_.Prepare(*method);
}

TVelkarnReferenceImplementation* TVelkarnRTTIObjectType::ReferenceOf(TVelkarnInstance instance) const {
    return instance && baseClass_.IsPersistent ? &ObjectOf<TVelkarnPersistent>(instance)->Reference : nullptr;
}

TVelkarnInstance TVelkarnRTTIObjectType::DuplicateInstance(TVelkarnInstance instance) const {
    auto* reference = ReferenceOf(instance);
    return reference ? reference->GetReference() : instance;
}

void TVelkarnRTTIObjectType::DisposeInstance(TVelkarnInstance instance) const noexcept {
    if (auto* reference = ReferenceOf(instance))
        reference->FreeReference();
}

void TVelkarnRTTIObjectType::EnableHostControl(TVelkarnInstance instance) const {
    if (auto* reference = ReferenceOf(instance))
        reference->EnableHostControl();
}

void TVelkarnRTTIObjectType::RequireThisType(const TVelkarnTypeSpec& type, const char* question) const {
    if (type != ExtTypeSpec(*this))
        throw EVelkarnCompilerException(std::string("Parameter 1 of TVelkarnRTTIType.") + question +
                                        " must be an extended type equal to this instance.");
}

bool TVelkarnRTTIObjectType::IsTypeCompatible(const TVelkarnTypeSpec& type1, const TVelkarnTypeSpec& type2,
                                              TVelkarnOperation operation, TVelkarnTypeSpec& resultType) const {
    RequireThisType(type1, "IsTypeCompatible");
    if (type2.Kind != tkExtended)
        return false;
    if (!type2.HostType().BoundClass())
        return type2.HostType().IsTypeCompatible(type2, type1, operation, resultType);
    return operation == toCompare || (operation == toAssign && TypeSpecsCompatible(type2, type1));
}

bool TVelkarnRTTIObjectType::IsTypeOperationAvailable(const TVelkarnTypeSpec& type, TVelkarnOperation,
                                                      TVelkarnTypeSpec&) const {
    RequireThisType(type, "IsTypeOperationAvailable");
    return false;
}

std::optional<TVelkarnFieldID> TVelkarnRTTIObjectType::HasFieldID(std::string_view name) const {
    for (size_t number = 0; number < properties_.size(); ++number)
        if (UpperCase(properties_[number].Name) == name)
            return number;
    return MethodID(methods_, name);
}

std::optional<TVelkarnIdentifierInfo> TVelkarnRTTIObjectType::GetFieldType(TVelkarnFieldID id) const {
    if (size_t(id) >= properties_.size())
        return MethodInfo(methods_, id);
    const auto type = PropertyType(properties_[id].TypeKind, propertyTypes_[id]);
    if (!type)
        return std::nullopt;
    return TVelkarnIdentifierInfo{properties_[id].Setter ? ikVariable : ikStaticVariable, *type};
}

bool TVelkarnRTTIObjectType::FieldNeedsHostControl(TVelkarnFieldID id) const {
    return size_t(id) < properties_.size() && properties_[id].HostControlled;
}

const TVelkarnPropertyInfo& TVelkarnRTTIObjectType::Property(const TVelkarnValue& object, TVelkarnFieldID id) const {
    if (size_t(id) >= properties_.size() || (properties_[id].Class && !propertyTypes_[id]))
        FailUnsupported("this field");
    if (!object.Instance())
        FailWithoutObject();
    return properties_[id];
}

TVelkarnValue TVelkarnRTTIObjectType::GetFieldValue(const TVelkarnValue& object, TVelkarnFieldID id) const {
    const TVelkarnPropertyInfo& property = Property(object, id);
    return property.Getter(object.Instance(), propertyTypes_[id]);
}

void TVelkarnRTTIObjectType::SetFieldValue(const TVelkarnValue& object, const TVelkarnValue& value,
                                           TVelkarnFieldID id) const {
    const TVelkarnPropertyInfo& property = Property(object, id);
    if (!property.Setter)
        FailUnsupported("writing this field");
    property.Setter(object.Instance(), value);
}

const TVelkarnHostMethodBase* TVelkarnRTTIObjectType::FindMethod(std::string_view name) const {
    const auto id = MethodID(methods_, name);
    return id ? methods_.Items[*id ^ MethodBit].get() : nullptr;
}

std::optional<TVelkarnFieldID> TVelkarnRTTIObjectType::HasStaticFieldID(std::string_view name) const {
    return MethodID(staticMethods_, name);
}

std::optional<TVelkarnIdentifierInfo> TVelkarnRTTIObjectType::GetStaticFieldType(TVelkarnFieldID id) const {
    return MethodInfo(staticMethods_, id);
}

TVelkarnDigest TVelkarnRTTIObjectType::CalculateHash() const {
    TVelkarnWriter shape;
    shape.Write<uint32_t>(properties_.size());
    shape.Write<uint32_t>(methods_.Items.size() - 1);
    shape.Write<uint32_t>(staticMethods_.Items.size() - 1);
    for (const TVelkarnPropertyInfo& property : properties_) {
        shape.Write<uint8_t>(property.TypeKind);
        shape.WriteBytes(property.Name);
    }
    for (const auto& method : methods_.Items)
        shape.Write<TVelkarnDigest>(method->GetHash());
    for (const auto& method : staticMethods_.Items)
        shape.Write<TVelkarnDigest>(method->GetHash());
    return MD5Digest(shape.Bytes());
}

} // namespace velkarn
