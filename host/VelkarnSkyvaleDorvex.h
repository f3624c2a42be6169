// The library through which scripts reach the framework.
#pragma once

#include "engine/binding/Library.h"

namespace skyvale {

// The key and button constants, the script classes, and the objects application, input and gui.
class TLibSkyvaleDorvex final : public velkarn::TVelkarnLibrary {
public:
    static std::string_view GetName() { return "skyvale.dorvex"; }

private:
    void InitializeLibrary() override;

    template <class... Classes>
    void RegisterClasses();
    template <class Layer>
    void RegisterLayer(std::string_view name, Layer& object);
};

} // namespace skyvale
