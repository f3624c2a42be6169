// The keyboard and the mouse as the window last saw them. Keys and buttons go by their SDL numbers.
#pragma once

namespace skyvale {

// A key equal to the present SDL modifier state stands for that state: 0 is any key while no modifier is held.
struct TsvKeyboardHelper {
    bool IsKeyDown(int key) const; // Held, and not yet reported as a hit.
    bool IsKeyHit(int key) const;  // True once for each press.
    bool IsKeyUp(int key) const;   // Released during the last frame.
};

struct TsvJoystickHelper {};

struct TsvMouseHelper {
    bool IsButtonDown(int button) const; // Held, and not yet reported as a hit.
    bool IsButtonHit(int button) const;  // True once for each press.
    bool IsButtonUp(int button) const;   // Released during the last frame.
    bool LeftClick() const;              // A hit of the left button.
    bool RightClick() const;             // A hit of the right button.
    bool WheelUp() const;                // Turned up during the last frame.
    bool WheelDown() const;              // Turned down during the last frame.
};

struct TsvInputHelper {
    TsvKeyboardHelper Keyboard;
    TsvJoystickHelper Joystick;
    TsvMouseHelper Mouse;
};

inline constexpr TsvInputHelper InputHelper;

} // namespace skyvale
