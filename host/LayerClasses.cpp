/*
 * Ties the script members of each layer class to the framework. The lambdas ignore the layer
 * object they are given and reach the window, the application, the input state or the GUI anew at
 * each call, so building the lists touches none of them. The input layer differs: it leads to the
 * mouse and keyboard layers that it holds.
 */
#include "host/LayerClasses.h"

#include "framework/AppContainer.h"
#include "framework/GUI.h"
#include "framework/Input.h"
#include "platform/Memory.h"

namespace skyvale {

void TAppLayer::GetPropertyList(TVelkarnProperties& properties) {
    properties.Add(
        "Caption",
        [](TAppLayer&) {
            // The lambda's deduced return type drops the reference, so what it returns is a copy,
            // made after the check below.
            const std::string& caption = ActiveWindow()->GetCaption();
            platform::Memory::Check(caption.size()); // The script's copy is counted only once it is made.
            return caption;
        },
        [](TAppLayer&, const std::string& caption) { ActiveWindow()->SetCaption(caption); });
    // These four have no setter; a script asks for other values through "setvideomode", which
    // takes the same four together.
    properties.AddReadOnly("Width", [](TAppLayer&) { return ActiveWindow()->GetWidth(); });
    properties.AddReadOnly("Height", [](TAppLayer&) { return ActiveWindow()->GetHeight(); });
    properties.AddReadOnly("Bits", [](TAppLayer&) { return ActiveWindow()->GetBits(); });
    properties.AddReadOnly("Fullscreen", [](TAppLayer&) { return ActiveWindow()->Fullscreen(); });
}

void TAppLayer::GetMethodList(TVelkarnRTTIMethods& methods) {
    methods.Add("quit", [](TAppLayer&) { AppContainer->Quit(); });
    methods.Add("showcursor", [](TAppLayer&) { ActiveWindow()->ShowCursor(); });
    methods.Add("hidecursor", [](TAppLayer&) { ActiveWindow()->HideCursor(); });
    methods.Add("takescreenshot", [](TAppLayer&, const std::string& file) { ActiveWindow()->TakeScreenshot(file); });
    methods.Add("setvideomode", [](TAppLayer&, int32_t width, int32_t height, int32_t bits, int32_t fullscreen) {
        // Only the lowest byte of the flag counts: 1 and -1 ask for fullscreen, 256 does not. The
        // script gets the outcome as an integer.
        return int32_t{ActiveWindow()->SetVideoMode(width, height, bits, static_cast<uint8_t>(fullscreen) != 0)};
    });
}

void TMouseLayer::GetPropertyList(TVelkarnProperties& properties) {
    properties.AddReadOnly("LeftClick", [](TMouseLayer&) { return InputHelper.Mouse.LeftClick(); });
    properties.AddReadOnly("RightClick", [](TMouseLayer&) { return InputHelper.Mouse.RightClick(); });
    properties.AddReadOnly("WheelDown", [](TMouseLayer&) { return InputHelper.Mouse.WheelDown(); });
    properties.AddReadOnly("WheelUp", [](TMouseLayer&) { return InputHelper.Mouse.WheelUp(); });
}

void TMouseLayer::GetMethodList(TVelkarnRTTIMethods& methods) {
    // A static constexpr reference can be used in the lambdas without a capture.
    static constexpr const TsvMouseHelper& Mouse = InputHelper.Mouse;
    // The stated return type gives scripts an integer, whatever type the helper answers with.
    methods.Add("isbuttondown", [](TMouseLayer&, int32_t button) -> int32_t { return Mouse.IsButtonDown(button); });
    methods.Add("isbuttonhit", [](TMouseLayer&, int32_t button) -> int32_t { return Mouse.IsButtonHit(button); });
    methods.Add("isbuttonup", [](TMouseLayer&, int32_t button) -> int32_t { return Mouse.IsButtonUp(button); });
}

void TKeyboardLayer::GetMethodList(TVelkarnRTTIMethods& methods) {
    static constexpr const TsvKeyboardHelper& Keyboard = InputHelper.Keyboard;
    // The key is SDL's number, as in the constants that scripts get from InputConstants.
    methods.Add("iskeydown", [](TKeyboardLayer&, int32_t key) -> int32_t { return Keyboard.IsKeyDown(key); });
    methods.Add("iskeyhit", [](TKeyboardLayer&, int32_t key) -> int32_t { return Keyboard.IsKeyHit(key); });
    methods.Add("iskeyup", [](TKeyboardLayer&, int32_t key) -> int32_t { return Keyboard.IsKeyUp(key); });
}

void TInputLayer::GetPropertyList(TVelkarnProperties& properties) {
    // A script may put another object in place of a part, but not an empty variable. As the layers
    // have no state, the new one answers just as the old one did.
    AddPart(properties, "Mouse", &TInputLayer::Mouse);
    AddPart(properties, "Keyboard", &TInputLayer::Keyboard);
}

void TGUILayer::GetMethodList(TVelkarnRTTIMethods& methods) {
    methods.Add("box", [](TGUILayer&, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t a) { GUIInstance.Box(MakeRect(x, y, w, h), MakeColorRGBA(r, g, b, a)); });
}

} // namespace skyvale
