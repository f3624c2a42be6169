// A named value of a library that scripts read and, unless it is static, write.
#pragma once

#include "engine/binding/Hashable.h"
#include "engine/values/Value.h"

namespace velkarn {

class TVelkarnLibraryProperty : public TVelkarnHashableObject {
public:
    std::string Name; // upper case

    virtual bool GetStatic() const = 0;
    virtual TVelkarnTypeSpec GetType() const = 0;
    virtual TVelkarnValue GetValue() const = 0;
    virtual void SetValue(const TVelkarnValue& value) = 0;

private:
    TVelkarnDigest CalculateHash() const override;
};

// A property that keeps the value itself.
class TVelkarnLibraryPropertyDirect final : public TVelkarnLibraryProperty {
public:
    TVelkarnLibraryPropertyDirect(const TVelkarnTypeSpec& type, bool isStatic)
        : Value(InitValueFromTypeSpec(type)), type_(type), static_(isStatic) {}

    bool GetStatic() const override { return static_; }
    TVelkarnTypeSpec GetType() const override { return type_; }
    TVelkarnValue GetValue() const override { return Value; }
    void SetValue(const TVelkarnValue& value) override { Value = value; }

    TVelkarnValue Value;

private:
    TVelkarnTypeSpec type_;
    bool static_;
};

} // namespace velkarn
