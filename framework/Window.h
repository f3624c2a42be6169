// The game's one window: its video mode, its frames and its events. `TAppContainer` creates it.
#pragma once

#include "framework/Object.h"
#include "framework/QuadBatch.h"
#include "framework/Records.h"
#include "framework/SwitchTable.h"
#include "framework/Timer.h"
#include "platform/Memory.h"

#include <SDL.h>
#include <string>
#include <string_view>

namespace skyvale {

enum class TsvVideoType { None, AutoDetect, Hardware, Software };
enum class TsvProjection { Perspective, Orthographic, Identity };

class TsvWindow : public TsvObject {
public:
    bool LimitFrameRate = true; // To 60 frames a second.
    TsvTimer FrameTimer;        // The time since `BeginScene`.
    QuadBatch Quads;            // What has been drawn but is not in the back buffer yet.

    TsvPoint MousePosition;
    SwitchTable Keys{SDLK_EURO};
    SwitchTable Modifiers{KMOD_META}; // By the whole state of `HeldModifiers` at a key's event.
    SwitchTable Buttons{SDL_BUTTON_WHEELDOWN};

    explicit TsvWindow(std::string caption);
    ~TsvWindow() override;

    // False when that mode is in force already, and when it is refused: then the earlier one stays. No type means
    // auto-detection, which finds the hardware or the software type anew, so either is never the type in force.
    bool SetVideoModeEx(int width, int height, int bits, bool fullscreen, TsvVideoType videoType);
    bool SetVideoMode(int width, int height, int bits, bool fullscreen);
    bool ToggleFullscreen();
    bool IsOpen() const { return mode_.Width > 0; }             // Until it is, nothing is drawn.
    const std::string& ModeError() const { return modeError_; } // Why a mode was last refused.

    int GetWidth() const { return mode_.Width; }
    int GetHeight() const { return mode_.Height; }
    int GetBits() const { return mode_.Bits; }
    bool Fullscreen() const { return mode_.Fullscreen; }
    TsvVideoType VideoType() const { return mode_.Type; }

    void BeginScene();    // Clears to the background colour.
    void EndScene();      // Takes the events, shows the frame and waits for the rest of its time. Throws
                          // std::bad_alloc when the process holds more than platform/ResidentSize.h allows.
    void ProcessEvents(); // Fills the input tables; a request to close quits the application.
    double GetFrameTime() const { return 0.0; }

    void SetProjection(TsvProjection projection); // A new mode is orthographic: pixels from the top left.
    void SetBackgroundColor(TsvColor color);      // A new mode is black.
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(std::string_view caption); // Counts it against the bound of the memory, or throws.
    void HideCursor();
    void ShowCursor();

    // Saves what has been drawn so far in this frame, with ".bmp" added to a name that does not end in "bmp".
    bool TakeScreenshot(const std::string& fileName);

private:
    struct Mode {
        int Width = 0, Height = 0, Bits = 0;
        bool Fullscreen = false;
        TsvVideoType Type = TsvVideoType::None;

        bool operator==(const Mode&) const = default;
    };

    const char* ClassName() const override { return "TsvWindow"; }
    bool Enter(const Mode& mode);
    bool Refuse(const Mode& mode, const std::string& reason);
    void ShowCaption();
    void ReleaseContext();
    void Clear();

    Mode mode_;
    std::string modeError_;
    std::string caption_;
    platform::MemoryClaim captionBytes_;
    TsvProjection projection_ = TsvProjection::Orthographic;
    TsvColor background_;
};

// The window, or null while there is none.
TsvWindow* ActiveWindow();

// An SDL modifier state without the locks, which stay on while no key is held.
constexpr int HeldModifiers(int state) {
    return state & ~(KMOD_NUM | KMOD_CAPS | KMOD_MODE);
}

} // namespace skyvale
