/*
 * Fills the script library: first the input constants, then the classes, then the three layers as
 * properties that scripts reach by name. The layer objects are statics, so they outlive the script
 * engine, which ends within RunScript.
 */
#include "host/VelkarnSkyvaleDorvex.h"

#include "host/InputConstants.h"
#include "host/LayerClasses.h"
#include "host/WrapperClasses.h"

namespace skyvale {

namespace {

// Under host control, so no script's hold ever frees them.
TAppLayer AppLayer;
TInputLayer InputLayer;
TGUILayer GUILayer;

} // namespace

// The fold over the comma registers the classes from left to right, in the order they are listed.
template <class... Classes>
void TLibSkyvaleDorvex::RegisterClasses() {
    (RegisterRTTIType(velkarn::ClassOf<Classes>()), ...);
}

template <class Layer>
void TLibSkyvaleDorvex::RegisterLayer(std::string_view name, Layer& object) {
    const velkarn::TVelkarnHostObjectType& type = RegisterRTTIType(velkarn::ClassOf<Layer>());
    RegisterPropertyDirect(name, ExtTypeSpec(type), true).Value = MakeExtValue(type, object.Reference.GetReference());
}

void TLibSkyvaleDorvex::InitializeLibrary() {
    for (const auto& [name, value] : InputConstants())
        RegisterConstant(name, velkarn::MakeIntValue(value));

    // The mouse and keyboard classes come before the input layer, whose properties hold objects of
    // both.
    RegisterClasses<svPoint, svfPoint, svVector, svColor, svRect, TMouseLayer, TKeyboardLayer>();
    RegisterClasses<svSprite, svTimer, svTrueTypeFont, svMusic, svSound>();

    RegisterLayer("application", AppLayer);
    RegisterLayer("input", InputLayer);
    RegisterLayer("gui", GUILayer);
}

} // namespace skyvale
