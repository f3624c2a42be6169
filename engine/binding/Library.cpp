#include "engine/binding/Library.h"

#include "engine/values/Errors.h"
#include "engine/values/Text.h"

namespace velkarn {
namespace {

auto* Find(const auto& byName, std::string_view name) {
    const auto found = byName.find(UpperCase(name));
    return found == byName.end() ? nullptr : found->second.get();
}

} // namespace

void TVelkarnLibrary::Fill(std::string_view name) {
    name_ = name;
    InitializeLibrary();
    for (const auto& type : hostTypes_)
        type->PrepareNativeCalls();
    for (const auto& [functionName, function] : hostFunctions_)
        Prepare(*function);
}

void TVelkarnLibrary::Prepare(TVelkarnHostCallableBase& callable) const {
    const auto resolve = [&](TVelkarnHostParameterType& parameter) {
        if (parameter.Class && !parameter.ExtendedType)
            parameter.ExtendedType = FindHostTypeOfClass(parameter.Class());
        if (parameter.BaseType() == htExt && !parameter.ExtendedType)
            throw EVelkarnException("Host routine '" + callable.Name + "' uses a type that library '" + name_ +
                                    "' does not know.");
    };
    for (TVelkarnHostParameterType& parameter : callable.Parameters)
        resolve(parameter);
    resolve(callable.ReturnType);
    callable.Prepare();
}

void TVelkarnLibrary::ClearValues() {
    properties_.clear();
    constants_.clear();
}

const TVelkarnLibraryConstant* TVelkarnLibrary::FindConstant(std::string_view name) const {
    return Find(constants_, name);
}

TVelkarnLibraryProperty* TVelkarnLibrary::FindProperty(std::string_view name) const {
    return Find(properties_, name);
}

const TVelkarnHostFunctionBase* TVelkarnLibrary::FindHostFunction(std::string_view name) const {
    return Find(hostFunctions_, name);
}

const TVelkarnHostObjectType* TVelkarnLibrary::FindHostType(std::string_view name) const {
    const std::string wanted = UpperCase(name);
    for (const auto& type : hostTypes_)
        if (type->Name == wanted)
            return type.get();
    return nullptr;
}

const TVelkarnHostObjectType* TVelkarnLibrary::FindHostTypeForClass(const TVelkarnClass& baseClass) const {
    for (const auto& type : hostTypes_)
        if (type->BoundClass()->InheritsFrom(baseClass))
            return type.get();
    return nullptr;
}

const TVelkarnHostObjectType* TVelkarnLibrary::FindRecursive(auto find) const {
    const TVelkarnHostObjectType* type = find(*this);
    for (auto library = RequiredLibraries.rbegin(); !type && library != RequiredLibraries.rend(); ++library)
        type = (*library)->FindRecursive(find);
    return type;
}

const TVelkarnHostObjectType* TVelkarnLibrary::FindHostTypeRecursive(std::string_view name) const {
    return FindRecursive([&](const TVelkarnLibrary& library) { return library.FindHostType(name); });
}

const TVelkarnHostObjectType* TVelkarnLibrary::FindHostTypeForClassRecursive(const TVelkarnClass& baseClass) const {
    return FindRecursive([&](const TVelkarnLibrary& library) { return library.FindHostTypeForClass(baseClass); });
}

const TVelkarnHostObjectType* TVelkarnLibrary::FindHostTypeOfClass(const TVelkarnClass& objectClass) const {
    const TVelkarnHostObjectType* type = FindHostTypeRecursive(objectClass.Name);
    return type && type->BoundClass() == &objectClass ? type : nullptr;
}

std::string TVelkarnLibrary::NewValueName(std::string_view name) const {
    std::string upper = UpperCase(name);
    if (constants_.contains(upper) || properties_.contains(upper))
        throw EVelkarnException("Library constant or property '" + upper + "' already defined in '" + name_ + "'.");
    return upper;
}

void TVelkarnLibrary::RegisterConstant(std::string_view name, TVelkarnValue value) {
    const std::string upper = NewValueName(name);
    constants_[upper] = std::make_unique<TVelkarnLibraryConstant>(TVelkarnLibraryConstant{upper, std::move(value)});
}

TVelkarnLibraryProperty& TVelkarnLibrary::RegisterProperty(std::string_view name,
                                                           std::unique_ptr<TVelkarnLibraryProperty> property) {
    const std::string upper = NewValueName(name);
    property->Name = upper;
    return *(properties_[upper] = std::move(property));
}

TVelkarnLibraryPropertyDirect& TVelkarnLibrary::RegisterPropertyDirect(std::string_view name,
                                                                       const TVelkarnTypeSpec& type, bool isStatic) {
    return static_cast<TVelkarnLibraryPropertyDirect&>(
        RegisterProperty(name, std::make_unique<TVelkarnLibraryPropertyDirect>(type, isStatic)));
}

TVelkarnHostFunctionBase& TVelkarnLibrary::RegisterRoutine(std::string_view name, TVelkarnNativeRoutine routine,
                                                           TVelkarnCallingConvention convention) {
    const std::string upper = UpperCase(name);
    if (hostFunctions_.contains(upper))
        throw EVelkarnException("Host function '" + upper + "' already declared in library '" + name_ + "'.");
    return *(hostFunctions_[upper] =
                 std::make_unique<TVelkarnHostFunctionNativeCall>(upper, std::move(routine), convention));
}

const TVelkarnRTTIObjectType& TVelkarnLibrary::RegisterRTTIType(const TVelkarnClass& baseClass,
                                                                bool skipInterfaceCheck) {
    if (const TVelkarnHostObjectType* type = FindHostType(baseClass.Name))
        throw EVelkarnException("Host RTTI type '" + type->Name + "' already declared in library '" + name_ + "'.");
    return *hostTypes_.emplace_back(std::make_unique<TVelkarnRTTIObjectType>(*this, baseClass, skipInterfaceCheck));
}

} // namespace velkarn
