#pragma once

#include "tests/support/TestLibrary.h"

#include <gmock/gmock.h>

namespace velkarn {

struct Plain : TVelkarnPersistent {
    static constexpr const char* ClassName = "Plain";

    TVelkarnHold<Plain> Owned;

    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("Owned", &Plain::Owned).HostControlled = true;
    }
};

// The library "odd": what few hosts offer, and what none should.
class OddLibrary final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return "odd"; }
    ~OddLibrary() override { ClearValues(); }

private:
    void InitializeLibrary() override {
        RegisterPropertyDirect("plainOne", ExtTypeSpec(RegisterRTTIType(ClassOf<Plain>())), false);
        RegisterPropertyDirect("notes", ExtTypeSpec(tableType_), false);
        RegisterPropertyDirect("volume", BuiltInTypeSpec(btInt), false);
        RegisterNativeCallFunction("adopt", [](Plain*) {}).Parameters[0].HostControl = true;
        RegisterNativeCallFunction("listFirst", [](int32_t, int32_t) {}).Parameters[0].VarType = htI32S | htVarArgs;
    }

    TableType tableType_;
};

// A module named "m", whose engine has the libraries of the tests.
class Compilation : public testing::Test {
protected:
    static constexpr const char* Imports = R"(loadlibrary "core.std", "core.std.io", "test", "odd" )";

    Compilation() { engine_.LoadLibrary<OddLibrary>(); }

    // Empty if it compiles. What is thrown instead of reported comes with the name of its class.
    std::string ErrorOf(const std::string& source, uint32_t flags = cfOptimize) {
        try {
            return module_.CompileFromStream(source, flags) ? "" : module_.LastError;
        } catch (const Exception& error) {
            return ClassNameOf(error) + ": " + error.what();
        }
    }

    TestEngine engine_;
    TVelkarnModule module_{&engine_, "m"};
};

} // namespace velkarn
