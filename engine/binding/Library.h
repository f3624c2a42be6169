// A named set of constants, properties, functions and types that the host offers to scripts.
#pragma once

#include "engine/binding/LibraryProperty.h"
#include "engine/binding/RTTIObjectType.h"

#include <unordered_map>

namespace velkarn {

struct TVelkarnLibraryConstant {
    std::string Name; // upper case
    TVelkarnValue Value;
};

// A library class has a static GetName, in lower case, and registers what it offers in InitializeLibrary.
// Names are registered and looked up without regard to case. Constants and properties share one set of names.
class TVelkarnLibrary {
public:
    template <std::derived_from<TVelkarnLibrary> Library, class... Arguments>
    static std::unique_ptr<Library> Create(Arguments&&... arguments) {
        auto library = std::make_unique<Library>(std::forward<Arguments>(arguments)...);
        library->Fill(Library::GetName());
        return library;
    }
    virtual ~TVelkarnLibrary() = default;

    const std::string& Name() const { return name_; }

    // Each gives null when there is none.
    const TVelkarnLibraryConstant* FindConstant(std::string_view name) const;
    TVelkarnLibraryProperty* FindProperty(std::string_view name) const;
    const TVelkarnHostFunctionBase* FindHostFunction(std::string_view name) const;
    const TVelkarnHostObjectType* FindHostType(std::string_view name) const;
    // The first type that is bound to the class or to a descendant of it.
    const TVelkarnHostObjectType* FindHostTypeForClass(const TVelkarnClass& baseClass) const;

    // These go on to the required libraries, last first.
    const TVelkarnHostObjectType* FindHostTypeRecursive(std::string_view name) const;
    const TVelkarnHostObjectType* FindHostTypeForClassRecursive(const TVelkarnClass& baseClass) const;
    // The type of exactly this class. A descendant's would let scripts call methods that the object does not have.
    const TVelkarnHostObjectType* FindHostTypeOfClass(const TVelkarnClass& objectClass) const;

    // Gives the callable's object parameters their types, and prepares it.
    void Prepare(TVelkarnHostCallableBase& callable) const;

    // Lets go of the constants and properties, whose values may need the types of any library.
    void ClearValues();

protected:
    virtual void InitializeLibrary() {}

    // Each throws when the name is taken.
    void RegisterConstant(std::string_view name, TVelkarnValue value);
    TVelkarnLibraryProperty& RegisterProperty(std::string_view name, std::unique_ptr<TVelkarnLibraryProperty> property);
    TVelkarnLibraryPropertyDirect& RegisterPropertyDirect(std::string_view name, const TVelkarnTypeSpec& type,
                                                          bool isStatic);
    TVelkarnHostFunctionBase& RegisterNativeCallFunction(std::string_view name, auto function,
                                                         TVelkarnCallingConvention convention = 0) {
        return RegisterRoutine(name, NativeFunction(function), convention);
    }
    const TVelkarnRTTIObjectType& RegisterRTTIType(const TVelkarnClass& baseClass, bool skipInterfaceCheck = false);

    std::vector<const TVelkarnLibrary*> RequiredLibraries;

private:
    template <class T>
    using ByName = std::unordered_map<std::string, std::unique_ptr<T>>;

    void Fill(std::string_view name);
    std::string NewValueName(std::string_view name) const;
    TVelkarnHostFunctionBase& RegisterRoutine(std::string_view name, TVelkarnNativeRoutine routine,
                                              TVelkarnCallingConvention convention);
    const TVelkarnHostObjectType* FindRecursive(auto find) const;

    std::string name_;
    std::vector<std::unique_ptr<TVelkarnRTTIObjectType>> hostTypes_; // They outlive the values below.
    ByName<TVelkarnHostFunctionBase> hostFunctions_;
    ByName<TVelkarnLibraryConstant> constants_;
    ByName<TVelkarnLibraryProperty> properties_;
};

} // namespace velkarn
