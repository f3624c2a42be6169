#include "engine/binding/HostObjectType.h"

#include "engine/binding/Callable.h"
#include "engine/binding/Class.h"
#include "engine/values/Errors.h"

namespace velkarn {

void TVelkarnHostObjectType::EnableHostControl(TVelkarnInstance) const {
    FailUnsupported("host control");
}

bool TVelkarnHostObjectType::IsTypeCompatible(const TVelkarnTypeSpec&, const TVelkarnTypeSpec&, TVelkarnOperation,
                                              TVelkarnTypeSpec&) const {
    return false;
}

bool TVelkarnHostObjectType::IsTypeOperationAvailable(const TVelkarnTypeSpec&, TVelkarnOperation,
                                                      TVelkarnTypeSpec&) const {
    return false;
}

TVelkarnValue TVelkarnHostObjectType::GetFieldValue(const TVelkarnValue&, TVelkarnFieldID) const {
    FailUnsupported("fields");
}

void TVelkarnHostObjectType::SetFieldValue(const TVelkarnValue&, const TVelkarnValue&, TVelkarnFieldID) const {
    FailUnsupported("fields");
}

const TVelkarnHostMethodBase* TVelkarnHostObjectType::FindMethod(std::string_view name) const {
    const auto id = HasFieldID(name);
    const auto member = id ? GetFieldType(*id) : std::nullopt;
    if (!member || member->TypeSpec.Kind != tkHostMethod)
        return nullptr;
    return static_cast<const TVelkarnHostMethodBase*>(&member->TypeSpec.Callable());
}

const TVelkarnHostCallableBase* TVelkarnHostObjectType::FindStaticMethod(std::string_view name) const {
    const auto id = HasStaticFieldID(name);
    const auto member = id ? GetStaticFieldType(*id) : std::nullopt;
    return member && member->TypeSpec.Kind == tkHostFunction ? &member->TypeSpec.Callable() : nullptr;
}

TVelkarnValue TVelkarnHostObjectType::GetIndexedValue(const TVelkarnValue&, const TVelkarnValue&) const {
    FailUnsupported("indexes");
}

void TVelkarnHostObjectType::SetIndexedValue(const TVelkarnValue&, const TVelkarnValue&, const TVelkarnValue&) const {
    FailUnsupported("indexes");
}

void TVelkarnHostObjectType::FailWithoutObject() const {
    throw EVelkarnRuntimeException("This " + Name + " value holds no object.");
}

void TVelkarnHostObjectType::FailUnsupported(const char* what) const {
    throw EVelkarnRuntimeException(Name + " does not support " + what + ".");
}

TVelkarnInstance CreateInstanceOf(const TVelkarnHostObjectType& type) {
    return type.CreateInstance();
}

TVelkarnInstance DuplicateInstanceOf(const TVelkarnHostObjectType& type, TVelkarnInstance instance) noexcept {
    return type.DuplicateInstance(instance);
}

void DisposeInstanceOf(const TVelkarnHostObjectType& type, TVelkarnInstance instance) noexcept {
    type.DisposeInstance(instance);
}

bool TypeSpecsCompatible(const TVelkarnTypeSpec& actual, const TVelkarnTypeSpec& expected) {
    if (actual.Kind == tkExtended && expected.Kind == tkExtended) {
        const TVelkarnClass* actualClass = actual.HostType().BoundClass();
        const TVelkarnClass* expectedClass = expected.HostType().BoundClass();
        if (actualClass && expectedClass)
            return actualClass->InheritsFrom(*expectedClass);
    }
    return actual == expected;
}

std::string TypeSpecToString(const TVelkarnTypeSpec& type) {
    static constexpr const char* BuiltInNames[] = {"nil", "Unknown", "int", "float", "string"};
    switch (type.Kind) {
    case tkBuiltIn: return type.BuiltInType <= btString ? BuiltInNames[type.BuiltInType] : "errornous builtin type";
    case tkExtended: return type.HostType().Name;
    case tkFunction: return "function";
    default: return "errornous type";
    }
}

} // namespace velkarn
