#include "framework/Window.h"

#include "framework/AppContainer.h"
#include "framework/Assets.h"
#include "framework/CloseWatch.h"
#include "framework/ColorHelper.h"
#include "framework/Logger.h"
#include "framework/Screenshot.h"
#include "platform/ResidentSize.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <climits>
#include <cmath>

namespace skyvale {

namespace {

constexpr double FramesPerSecond = 60;
constexpr double FieldOfView = 60;
constexpr double NearPlane = 0.1;
constexpr double FarPlane = 128;

// More than any screen can show. The X server answers far larger requests by ending the process.
constexpr int MaxSide = 8192;
constexpr std::size_t MaxTitleSize = 4096;

TsvWindow* windowInstance = nullptr;

TsvVideoType DetectVideoType() {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    const bool hardware = info->hw_available || info->wm_available;
    TsvLogger::GetInstance().WriteLog(hardware ? "Using hardware surface." : "Using software surface.", LogKind::Note);
    return hardware ? TsvVideoType::Hardware : TsvVideoType::Software;
}

} // namespace

TsvWindow* ActiveWindow() {
    return windowInstance;
}

TsvWindow::TsvWindow(std::string caption) : caption_(std::move(caption)) {
    captionBytes_.Set(caption_.capacity());
    windowInstance = this;
}

TsvWindow::~TsvWindow() {
    ReleaseContext();
    windowInstance = nullptr;
}

bool TsvWindow::SetVideoModeEx(int width, int height, int bits, bool fullscreen, TsvVideoType videoType) {
    if (videoType == TsvVideoType::None)
        videoType = TsvVideoType::AutoDetect;
    Mode wanted{width, height, bits, fullscreen, videoType};
    if (wanted == mode_)
        return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetVideoInfo())
        return Refuse(wanted, "there is no display");
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide)
        return Refuse(wanted, "the width and the height must be from 1 to " + std::to_string(MaxSide));
    if (bits != 0 && (bits < 8 || bits > 32))
        return Refuse(wanted, "the colour depth must be from 8 to 32 bits");
    if (videoType == TsvVideoType::AutoDetect)
        wanted.Type = DetectVideoType();

    const Mode earlier = mode_;
    if (!Enter(wanted)) {
        Refuse(wanted, SDL_GetError());
        // SDL may have closed the earlier window before it gave up.
        if (earlier.Width > 0)
            Enter(earlier);
        return false;
    }
    SetBackgroundColor(ColorHelper.Black());
    SetProjection(TsvProjection::Orthographic);
    Clear();
    return true;
}

bool TsvWindow::SetVideoMode(int width, int height, int bits, bool fullscreen) {
    return SetVideoModeEx(width, height, bits, fullscreen, mode_.Type);
}

bool TsvWindow::ToggleFullscreen() {
    return SetVideoMode(mode_.Width, mode_.Height, mode_.Bits, !mode_.Fullscreen);
}

// Asks SDL for the mode, and leaves the window closed when it is refused.
bool TsvWindow::Enter(const Mode& mode) {
    ReleaseContext();
    // Quads cover each other in the order in which they are drawn, so there is no use for a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    for (const SDL_GLattr channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE})
        SDL_GL_SetAttribute(channel, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags = SDL_OPENGL | SDL_DOUBLEBUF | SDL_HWPALETTE | (mode.Fullscreen ? SDL_FULLSCREEN : 0);
    if (!SDL_SetVideoMode(mode.Width, mode.Height, mode.Bits, flags))
        return false;

    mode_ = mode;
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glViewport(0, 0, mode.Width, mode.Height);
    SetProjection(projection_);
    ShowCaption();
    return true;
}

bool TsvWindow::Refuse(const Mode& mode, const std::string& reason) {
    modeError_ = "Could not open a " + std::string(mode.Fullscreen ? "fullscreen " : "") + "window of " +
                 std::to_string(mode.Width) + " x " + std::to_string(mode.Height) + " with " +
                 std::to_string(mode.Bits) + " bits: " + reason;
    LogError(modeError_);
    LogError("Surface not assigned");
    return false;
}

// Whether the OpenGL context survives a change of mode differs from one SDL to the next, so nothing is left in it.
void TsvWindow::ReleaseContext() {
    Quads.Flush();
    UnloadTextures();
    mode_ = {};
}

void TsvWindow::Clear() {
    if (!IsOpen())
        return;
    Quads.Flush();
    glClearColor(background_.R / 255.0f, background_.G / 255.0f, background_.B / 255.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void TsvWindow::BeginScene() {
    FrameTimer.Start();
    Clear();
}

void TsvWindow::EndScene() {
    if (IsOpen()) {
        Quads.Flush();
        glFlush();
    }
    ProcessEvents();
    if (IsOpen())
        SDL_GL_SwapBuffers();
    platform::RequireResidentSize(); // What no count names must not grow for ever either.
    const long rest = std::lround(1000 / FramesPerSecond) - FrameTimer.GetTicks();
    if (LimitFrameRate && rest > 0)
        SDL_Delay(rest);
}

void TsvWindow::ProcessEvents() {
    CloseWatch::NoteEvents();
    for (SwitchTable* table : {&Keys, &Modifiers, &Buttons})
        table->ForgetReleases();
    SDL_Event event;
    while (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event))
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Keys.Set(event.key.keysym.sym, event.type == SDL_KEYDOWN);
            Modifiers.Set(HeldModifiers(event.key.keysym.mod), event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION: SDL_GetMouseState(&MousePosition.X, &MousePosition.Y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: Buttons.Set(event.button.button, event.type == SDL_MOUSEBUTTONDOWN); break;
        case SDL_QUIT:
            if (AppContainer)
                AppContainer->Quit();
            break;
        }
}

void TsvWindow::SetProjection(TsvProjection projection) {
    projection_ = projection;
    if (!IsOpen())
        return;
    Quads.Flush();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (projection == TsvProjection::Perspective)
        gluPerspective(FieldOfView, static_cast<double>(mode_.Width) / mode_.Height, NearPlane, FarPlane);
    else if (projection == TsvProjection::Orthographic)
        glOrtho(0, mode_.Width, mode_.Height, 0, 0, FarPlane);
    glMatrixMode(GL_MODELVIEW);
}

void TsvWindow::SetBackgroundColor(TsvColor color) {
    background_ = color;
}

void TsvWindow::SetCaption(std::string_view caption) {
    // A script's string may be as large as its memory allows, so the window's copy counts as well, and for a moment
    // the old one with it.
    captionBytes_.Set(caption_.capacity() + caption.size());
    caption_ = std::string(caption);
    captionBytes_.Set(caption_.capacity());
    ShowCaption();
}

void TsvWindow::ShowCaption() {
    const std::string title = caption_.substr(0, MaxTitleSize);
    if (IsOpen())
        SDL_WM_SetCaption(title.c_str(), title.c_str());
}

void TsvWindow::HideCursor() {
    if (IsOpen())
        SDL_ShowCursor(SDL_DISABLE);
}

void TsvWindow::ShowCursor() {
    if (IsOpen())
        SDL_ShowCursor(SDL_ENABLE);
}

bool TsvWindow::TakeScreenshot(const std::string& fileName) {
    // No file has a longer path, and a script's string may be far longer.
    if (fileName.size() >= PATH_MAX) {
        LogError("Could not save the screenshot " + Excerpt(fileName));
        return false;
    }
    const std::string path = GetFileExt(fileName) == "BMP" ? fileName : fileName + ".bmp";
    Quads.Flush();
    const bool saved = IsOpen() && SaveBackBuffer(path, mode_.Width, mode_.Height);
    if (!saved)
        LogError("Could not save the screenshot " + path);
    return saved;
}

} // namespace skyvale
