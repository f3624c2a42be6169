/*
 * Sends real key, button and pointer events to the test display and checks what the input helpers
 * report. Events arrive some time after they are sent, so the tests run frames until the last
 * event of a batch shows, and then examine the state in that same frame. Order matters within a
 * test: asking for a hit or a click uses it up, and ending a scene moves on to the next frame's
 * state.
 */
#include "framework/Input.h"
#include "framework/Sprite.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/Eventually.h"

namespace skyvale {
namespace {

// Constants hold no live state of their own; these are short names through which the tests ask.
constexpr TsvKeyboardHelper Keyboard = InputHelper.Keyboard;
constexpr TsvMouseHelper Mouse = InputHelper.Mouse;

class InputTest : public WindowedTest {
protected:
    void SetUp() override {
        WindowedTest::SetUp();
        display_->Focus(Window().GetCaption());
        // Until a key has come through, SDL may still be taking over the keyboard's state.
        ASSERT_TRUE(After("key space", [] { return Keyboard.IsKeyUp(SDLK_SPACE); }));
    }

    // Sends the events and runs frames up to the first in which the condition holds.
    template <typename Condition>
    bool After(const std::string& events, Condition condition) {
        // With no events it merely runs frames until the condition holds, as for a pointer that
        // was moved separately.
        if (!events.empty())
            display_->Send(events);
        // The condition is tested after every single frame, since a released key counts as up for
        // one frame and would otherwise be missed.
        return Eventually([&] {
            Window().EndScene();
            return condition();
        });
    }
};

TEST_F(InputTest, KeysGoDownAreHitOnceAndComeUpForOneFrame) {
    ASSERT_TRUE(After("keydown Left", [] { return Keyboard.IsKeyDown(SDLK_LEFT); }));
    Window().EndScene();
    EXPECT_FALSE(Keyboard.IsKeyUp(SDLK_LEFT));
    EXPECT_FALSE(Keyboard.IsKeyDown(SDLK_RIGHT));
    // The hit outlasts the extra frame and goes with the first question, although the key is still
    // held.
    EXPECT_TRUE(Keyboard.IsKeyHit(SDLK_LEFT));
    EXPECT_FALSE(Keyboard.IsKeyHit(SDLK_LEFT));

    ASSERT_TRUE(After("keyup Left", [] { return Keyboard.IsKeyUp(SDLK_LEFT); }));
    Window().EndScene();
    EXPECT_FALSE(Keyboard.IsKeyUp(SDLK_LEFT));

    ASSERT_TRUE(After("key a", [] { return Keyboard.IsKeyUp(SDLK_a); }));
    EXPECT_FALSE(Keyboard.IsKeyDown(SDLK_a));
}

TEST_F(InputTest, TheModifierStateIsAKeyOfItsOwn) {
    ASSERT_TRUE(After("keydown a", [] { return Keyboard.IsKeyDown(SDLK_a); }));
    // KMOD_NONE is 0 and counts as pressed while no modifier is. Taking its hit leaves the key a
    // down.
    EXPECT_TRUE(Keyboard.IsKeyHit(KMOD_NONE));
    EXPECT_TRUE(Keyboard.IsKeyDown(SDLK_a));
    ASSERT_TRUE(After("keyup a keydown Shift_L keydown b", [] { return Keyboard.IsKeyDown(SDLK_b); }));
    EXPECT_TRUE(Keyboard.IsKeyDown(KMOD_LSHIFT));
    EXPECT_FALSE(Keyboard.IsKeyDown(KMOD_NONE));
}

TEST_F(InputTest, KeysWorkWithTheLocksOn) {
    ASSERT_TRUE(After("key Num_Lock Caps_Lock keydown Up", [] { return Keyboard.IsKeyDown(SDLK_UP); }));
    // Makes sure that SDL sees both locks, without which the checks below would prove nothing.
    ASSERT_EQ(SDL_GetModState(), KMOD_NUM | KMOD_CAPS);
    EXPECT_TRUE(Keyboard.IsKeyDown(KMOD_NONE));
    EXPECT_FALSE(Keyboard.IsKeyDown(KMOD_NUM | KMOD_CAPS));
}

TEST_F(InputTest, NumbersOutsideTheTablesAreNeverPressed) {
    // The key a comes last, so once it is down the events before it have been handled too.
    ASSERT_TRUE(After("mousedown 8 mousedown 9 keydown Undo keydown a", [] { return Keyboard.IsKeyDown(SDLK_a); }));
    for (const int number : {INT_MIN, -1, 6, 7, 8, 9, int{SDLK_UNDO}, 3073, INT_MAX}) {
        EXPECT_FALSE(Keyboard.IsKeyDown(number) || Keyboard.IsKeyHit(number) || Keyboard.IsKeyUp(number)) << number;
        EXPECT_FALSE(Mouse.IsButtonDown(number) || Mouse.IsButtonHit(number) || Mouse.IsButtonUp(number)) << number;
    }
}

TEST_F(InputTest, ButtonsAndTheWheel) {
    ASSERT_TRUE(After("mousedown 1 mousedown 3", [] { return Mouse.IsButtonDown(SDL_BUTTON_RIGHT); }));
    EXPECT_TRUE(Mouse.LeftClick());
    EXPECT_FALSE(Mouse.LeftClick());
    EXPECT_TRUE(Mouse.RightClick());
    // Taking the click also ends the button's down state, though it is still held; its release is
    // reported all the same.
    EXPECT_FALSE(Mouse.IsButtonDown(SDL_BUTTON_RIGHT));
    ASSERT_TRUE(After("mouseup 1 mouseup 3", [] { return Mouse.IsButtonUp(SDL_BUTTON_RIGHT); }));

    // X11 reports the wheel as buttons 4 and 5. Unlike a click, a wheel turn can be asked for
    // repeatedly until the next frame.
    ASSERT_TRUE(After("click 4", [] { return Mouse.WheelUp(); }));
    EXPECT_FALSE(Mouse.WheelDown());
    ASSERT_TRUE(After("click 5", [] { return Mouse.WheelDown(); }));
    EXPECT_TRUE(Mouse.WheelDown());
    Window().EndScene();
    EXPECT_FALSE(Mouse.WheelUp() || Mouse.WheelDown() || Mouse.IsButtonUp(SDL_BUTTON_RIGHT));
}

TEST_F(InputTest, OnlyTheSpriteUnderThePointerTakesTheClick) {
    TsvSprite under, beside;
    for (TsvSprite* sprite : {&under, &beside})
        ASSERT_TRUE(sprite->LoadFromFile(Asset(ImagePath("quarters.png"))));
    under.Position = {50, 30, 0};
    display_->MoveMouse(55, 40);
    ASSERT_TRUE(After("", [&] { return under.OnMouseOver(); }));
    EXPECT_FALSE(under.OnClick());

    ASSERT_TRUE(After("mousedown 1", [] { return Mouse.IsButtonDown(SDL_BUTTON_LEFT); }));
    // The sprite away from the pointer is asked first, to show that its refusal leaves the click
    // for the other one.
    EXPECT_FALSE(beside.OnClick());
    EXPECT_TRUE(under.OnClick());
    EXPECT_FALSE(under.OnClick());
}

} // namespace
} // namespace skyvale
