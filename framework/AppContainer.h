// The application. While it lives the framework runs; its end closes the window and the sound device and saves the
// log. A program has one at a time.
#pragma once

#include "framework/CloseWatch.h"
#include "framework/DisplayHold.h"
#include "framework/Mixer.h"
#include "framework/Object.h"
#include "framework/Window.h"

#include <optional>
#include <string>

namespace skyvale {

class TAppContainer : public TsvObject {
public:
    TAppContainer();
    ~TAppContainer() override;

    // Starts video, sound and fonts. False without video or fonts; without sound the game is silent.
    bool Initialize();

    // Each opens the one window; when it answers false, `WindowError` says why. Only the first calls `Initialize`.
    bool CreateWindow(int width, int height, int bits, bool fullscreen);
    bool CreateWindowWithCaption(const std::string& caption, int width, int height, int bits, bool fullscreen);
    bool CreateWindowEx(const std::string& caption, int width, int height, int bits, bool fullscreen,
                        TsvVideoType videoType);
    const std::string& WindowError() const { return windowError_; }

    bool Run() const { return run_; } // True until `Quit`.
    void Quit() { run_ = false; }
    void SetUnicode(bool enable); // Whether key events carry their character; on at first.

private:
    const char* ClassName() const override { return "TAppContainer"; }

    bool run_ = true;
    bool unicode_ = true;
    std::optional<DisplayHold> displayHold_; // from before SDL starts until the window is open
    std::optional<Mixer> mixer_;
    std::optional<TsvWindow> window_;
    std::optional<CloseWatch> closeWatch_;
    std::string windowError_;
};

// The application, or null while there is none.
inline TAppContainer* AppContainer = nullptr;

} // namespace skyvale
