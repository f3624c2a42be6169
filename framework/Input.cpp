#include "framework/Input.h"

#include "framework/Window.h"

#include <SDL.h>

namespace skyvale {

namespace {

SwitchTable withoutWindow(0); // Nothing is ever pressed here.

SwitchTable& TableOf(int key) {
    TsvWindow* window = ActiveWindow();
    if (!window)
        return withoutWindow;
    return key == HeldModifiers(SDL_GetModState()) ? window->Modifiers : window->Keys;
}

SwitchTable& Buttons() {
    return ActiveWindow() ? ActiveWindow()->Buttons : withoutWindow;
}

} // namespace

bool TsvKeyboardHelper::IsKeyDown(int key) const {
    return TableOf(key).IsDown(key);
}

bool TsvKeyboardHelper::IsKeyHit(int key) const {
    return TableOf(key).IsHit(key);
}

bool TsvKeyboardHelper::IsKeyUp(int key) const {
    return TableOf(key).IsUp(key);
}

bool TsvMouseHelper::IsButtonDown(int button) const {
    return Buttons().IsDown(button);
}

bool TsvMouseHelper::IsButtonHit(int button) const {
    return Buttons().IsHit(button);
}

bool TsvMouseHelper::IsButtonUp(int button) const {
    return Buttons().IsUp(button);
}

bool TsvMouseHelper::LeftClick() const {
    return IsButtonHit(SDL_BUTTON_LEFT);
}

bool TsvMouseHelper::RightClick() const {
    return IsButtonHit(SDL_BUTTON_RIGHT);
}

// A step of the wheel is a press and a release at once, so only the release is left to see.
bool TsvMouseHelper::WheelUp() const {
    return IsButtonUp(SDL_BUTTON_WHEELUP);
}

bool TsvMouseHelper::WheelDown() const {
    return IsButtonUp(SDL_BUTTON_WHEELDOWN);
}

} // namespace skyvale
