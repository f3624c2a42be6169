// A kind of native object, as the compiler and the machine see it.
#pragma once

#include "engine/binding/Hashable.h"
#include "engine/binding/IdentifierInfo.h"
#include "engine/values/Operation.h"

namespace velkarn {

class TVelkarnHostMethodBase;
struct TVelkarnClass;

// Names a member in compiled code. Its meaning is the type's own affair.
using TVelkarnFieldID = int64_t;

// A type must say how its objects are held. Unless it says more, it has no operations, members or indexes.
class TVelkarnHostObjectType : public TVelkarnHashableObject {
public:
    // The name is upper case, as scripts see it. The class name is the one that a compiled module records.
    TVelkarnHostObjectType(std::string name, std::string className)
        : Name(std::move(name)), ClassName(std::move(className)) {}

    const std::string Name;
    const std::string ClassName;

    // The class of a class-bound type, else null.
    virtual const TVelkarnClass* BoundClass() const { return nullptr; }

    // Holding objects. Each instance returned carries one claim, and each claim is disposed of once.
    // Taking another claim must not fail.
    virtual TVelkarnInstance CreateInstance() const = 0;
    virtual TVelkarnInstance DuplicateInstance(TVelkarnInstance instance) const = 0;
    virtual void DisposeInstance(TVelkarnInstance instance) const noexcept = 0;
    virtual void EnableHostControl(TVelkarnInstance instance) const;

    // Questions of the compiler. The first type is this one; a type may leave the result type as it is.
    virtual bool IsTypeCompatible(const TVelkarnTypeSpec& type1, const TVelkarnTypeSpec& type2,
                                  TVelkarnOperation operation, TVelkarnTypeSpec& resultType) const;
    virtual bool IsTypeOperationAvailable(const TVelkarnTypeSpec& type, TVelkarnOperation operation,
                                          TVelkarnTypeSpec& resultType) const;

    // Members of an object.
    virtual std::optional<TVelkarnFieldID> HasFieldID(std::string_view) const { return {}; }
    virtual std::optional<TVelkarnIdentifierInfo> GetFieldType(TVelkarnFieldID) const { return {}; }
    virtual bool FieldNeedsHostControl(TVelkarnFieldID) const { return false; }
    virtual TVelkarnValue GetFieldValue(const TVelkarnValue& object, TVelkarnFieldID id) const;
    virtual void SetFieldValue(const TVelkarnValue& object, const TVelkarnValue& value, TVelkarnFieldID id) const;
    virtual const TVelkarnHostMethodBase* FindMethod(std::string_view name) const;

    // Members reached through the type's name.
    virtual bool HasStaticFields() const { return false; }
    virtual std::optional<TVelkarnFieldID> HasStaticFieldID(std::string_view) const { return {}; }
    virtual std::optional<TVelkarnIdentifierInfo> GetStaticFieldType(TVelkarnFieldID) const { return {}; }
    const TVelkarnHostCallableBase* FindStaticMethod(std::string_view name) const;

    // Elements.
    virtual bool HasIndices() const { return false; }
    virtual std::optional<TVelkarnIdentifierInfo> GetIndexedType(const TVelkarnTypeSpec&) const { return {}; }
    virtual TVelkarnValue GetIndexedValue(const TVelkarnValue& object, const TVelkarnValue& index) const;
    virtual void SetIndexedValue(const TVelkarnValue& object, const TVelkarnValue& index,
                                 const TVelkarnValue& value) const;

    [[noreturn]] void FailWithoutObject() const;

protected:
    // For what only hand-made code can ask of a type.
    [[noreturn]] void FailUnsupported(const char* what) const;
};

} // namespace velkarn
