#include "framework/AppContainer.h"

#include "framework/Logger.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdlib>
#include <malloc.h>

namespace skyvale {

namespace {

// Left to itself without a display, SDL goes on to a driver that draws into the terminal, or into nothing at all.
void StartVideo() {
    constexpr const char* Variable = "SDL_VIDEODRIVER";
    if (const char* chosen = std::getenv(Variable); chosen && *chosen) {
        SDL_Init(SDL_INIT_VIDEO);
        return;
    }
    for (const char* driver : {"x11", "wayland"}) {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            return;
        setenv(Variable, driver, true);
        SDL_Init(SDL_INIT_VIDEO);
        unsetenv(Variable);
    }
}

// A software OpenGL driver allocates and frees megabytes in every frame. Giving them back to the system each time
// takes longer than the drawing does.
void KeepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace

TAppContainer::TAppContainer() {
    AppContainer = this;
    KeepFreedMemory();
}

// SDL_ttf is left running, because a font that is closed after its end crashes.
TAppContainer::~TAppContainer() {
    TsvLogger::FreeInstance();
    closeWatch_.reset();
    window_.reset();
    mixer_.reset();
    SDL_Quit(); // This also gives a fullscreen window's screen its own mode back.
    AppContainer = nullptr;
}

bool TAppContainer::Initialize() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !window_)
        displayHold_.emplace();
    StartVideo();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) { // Not every version of SDL_Init reports its failure.
        LogError("Error initializing SDL");
        return false;
    }
    SetUnicode(unicode_);
    if (!mixer_)
        mixer_.emplace();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        LogError("Could not initialize SDL_TTF");
        return false;
    }
    return true;
}

bool TAppContainer::CreateWindow(int width, int height, int bits, bool fullscreen) {
    Initialize();
    return CreateWindowWithCaption("", width, height, bits, fullscreen);
}

bool TAppContainer::CreateWindowWithCaption(const std::string& caption, int width, int height, int bits,
                                            bool fullscreen) {
    return CreateWindowEx(caption, width, height, bits, fullscreen, TsvVideoType::AutoDetect);
}

bool TAppContainer::CreateWindowEx(const std::string& caption, int width, int height, int bits, bool fullscreen,
                                   TsvVideoType videoType) {
    if (window_) {
        windowError_ = "SkyvaleDorvex supports only one window at a time at the moment.";
        LogError(windowError_);
        return false;
    }
    window_.emplace(caption.empty() ? "Skyvale Application" : caption);
    const bool opened = window_->SetVideoModeEx(width, height, bits, fullscreen, videoType);
    windowError_ = window_->ModeError();
    displayHold_.reset();
    if (opened)
        closeWatch_.emplace();
    return opened;
}

void TAppContainer::SetUnicode(bool enable) {
    unicode_ = enable; // Starting the video resets SDL's own flag.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_EnableUNICODE(enable);
}

} // namespace skyvale
