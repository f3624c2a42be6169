// The host type of a native class: its properties are the fields, its two method lists the routines.
#pragma once

#include "engine/binding/Class.h"

namespace velkarn {

class TVelkarnLibrary;

// A variable of such a type starts without an object. A property's ID is its number; a method's is its place in
// its list, with the highest bit set.
class TVelkarnRTTIObjectType : public TVelkarnHostObjectType {
public:
    TVelkarnRTTIObjectType(const TVelkarnLibrary& library, const TVelkarnClass& baseClass, bool skipInterfaceCheck);

    // Makes the methods callable, once the library knows every type that they mention.
    void PrepareNativeCalls();

    const TVelkarnClass* BoundClass() const override { return &baseClass_; }

    TVelkarnInstance CreateInstance() const override { return nullptr; }
    TVelkarnInstance DuplicateInstance(TVelkarnInstance instance) const override;
    void DisposeInstance(TVelkarnInstance instance) const noexcept override;
    void EnableHostControl(TVelkarnInstance instance) const override;

    bool IsTypeCompatible(const TVelkarnTypeSpec& type1, const TVelkarnTypeSpec& type2, TVelkarnOperation operation,
                          TVelkarnTypeSpec& resultType) const override;
    bool IsTypeOperationAvailable(const TVelkarnTypeSpec& type, TVelkarnOperation operation,
                                  TVelkarnTypeSpec& resultType) const override;

    std::optional<TVelkarnFieldID> HasFieldID(std::string_view name) const override;
    std::optional<TVelkarnIdentifierInfo> GetFieldType(TVelkarnFieldID id) const override;
    bool FieldNeedsHostControl(TVelkarnFieldID id) const override;
    TVelkarnValue GetFieldValue(const TVelkarnValue& object, TVelkarnFieldID id) const override;
    void SetFieldValue(const TVelkarnValue& object, const TVelkarnValue& value, TVelkarnFieldID id) const override;
    const TVelkarnHostMethodBase* FindMethod(std::string_view name) const override;

    bool HasStaticFields() const override { return true; }
    std::optional<TVelkarnFieldID> HasStaticFieldID(std::string_view name) const override;
    std::optional<TVelkarnIdentifierInfo> GetStaticFieldType(TVelkarnFieldID id) const override;

private:
    TVelkarnDigest CalculateHash() const override;

    TVelkarnReferenceImplementation* ReferenceOf(TVelkarnInstance instance) const;
    const TVelkarnPropertyInfo& Property(const TVelkarnValue& object, TVelkarnFieldID id) const;
    void RequireThisType(const TVelkarnTypeSpec& type, const char* question) const;

    const TVelkarnLibrary& library_;
    const TVelkarnClass& baseClass_;
    const std::vector<TVelkarnPropertyInfo>& properties_;
    std::vector<const TVelkarnHostObjectType*> propertyTypes_; // by property number; null where it holds no object
    TVelkarnRTTIMethods methods_;
    TVelkarnRTTIStaticMethods staticMethods_;
};

} // namespace velkarn
