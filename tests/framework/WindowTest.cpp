/*
 * Opens windows on a virtual display and checks what they show, what they report and what they
 * log. Most tests begin with a working window, draw through Frame and compare pixels, while the
 * first two start from an application that has none. The video mode tests keep one loaded sprite
 * and draw it again after each change, which shows that size, projection and textures still fit
 * together. Tests that read FinalLog do so last, because it ends the application and its window.
 */
#include "framework/GUI.h"
#include "framework/Input.h"
#include "framework/Quads.h"
#include "framework/Sprite.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/Eventually.h"

#include <regex>

namespace skyvale {
namespace {

using namespace std::string_literals;

constexpr TsvColorRGBA Opaque = MakeColorRGBA(255, 0, 0, 255);

TEST_F(ApplicationTest, SaysThatThereIsNoDisplay) {
    // Any of these could lead SDL to a display or to a driver chosen by name, so they are removed
    // before its video part starts.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
        unsetenv(variable);
    EXPECT_FALSE(app_->CreateWindow(800, 480, 16, false));
    EXPECT_THAT(app_->WindowError(), HasSubstr("no display"));
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "It fell back to a driver that shows no window.";

    // The window object exists although no surface could be made, and the calls below must return
    // normally without one.
    TsvWindow& window = *ActiveWindow();
    window.BeginScene();
    GUIInstance.Box({0, 0, 9, 9}, Opaque);
    window.HideCursor();
    window.SetCaption("unseen");
    EXPECT_FALSE(window.TakeScreenshot("shot"));
    window.EndScene();
    EXPECT_FALSE(InputHelper.Keyboard.IsKeyDown(SDLK_a));
    EXPECT_THAT(FinalLog(), testing::AllOf(HasSubstr("Error initializing SDL\n"), HasSubstr("Surface not assigned\n")));
}

TEST_F(ApplicationTest, NamesTheModeThatWasRefused) {
    display_.emplace();
    // 65536 is one more than 16 bits can hold, and the message must name the mode as it was asked
    // for.
    EXPECT_FALSE(app_->CreateWindow(65536, 480, 16, false));
    EXPECT_THAT(app_->WindowError(), HasSubstr("65536 x 480 with 16 bits"));
}

using WindowTest = WindowedTest;

TEST_F(WindowTest, IsTheOnlyOne) {
    EXPECT_FALSE(app_->CreateWindow(320, 200, 16, false));
    // The refused second window must leave the first with its size and still able to draw.
    EXPECT_EQ(Frame([] {}).Width(), Width);
    EXPECT_THAT(FinalLog(), HasSubstr("SkyvaleDorvex supports only one window at a time at the moment.\n"));
    EXPECT_EQ(ActiveWindow(), nullptr);
}

TEST_F(WindowTest, ShowsItsCaptionAndCursor) {
    display_->Focus("Skyvale Application");
    const std::string endless(20'000'000, 'x');
    Window().SetCaption(endless);
    Window().EndScene();
    // A plain comparison keeps a failure from printing twenty million characters.
    EXPECT_TRUE(Window().GetCaption() == endless);
    Window().SetCaption("Renamed");
    // The caption was set before the change of mode, and the window must still be found under it
    // afterwards.
    ASSERT_TRUE(Window().SetVideoMode(200, 100, 32, false));
    Window().EndScene();
    display_->Focus("Renamed");

    Window().HideCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Window().ShowCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, QuitsWhenAskedToClose) {
    Window().EndScene();
    EXPECT_TRUE(app_->Run());
    // SDL turns this signal into a quit event. It is noticed only as events are handled, so scenes
    // are ended repeatedly until Run returns false.
    std::raise(SIGTERM);
    EXPECT_TRUE(Eventually([&] {
        Window().EndScene();
        return !app_->Run();
    }));
}

TEST_F(WindowTest, WaitsOutItsFrames) {
    Window().BeginScene();
    Window().EndScene();
    // The scene is empty, so nearly all of this time is EndScene waiting.
    EXPECT_GE(Window().FrameTimer.GetTicks(), 16);
}

TEST_F(WindowTest, BlendsBoxesInOrderOverTheBackground) {
    Window().SetBackgroundColor({0, 0, 255});
    const Bitmap frame = Frame([] {
        GUIInstance.Box({10, 20, 30, 40}, Opaque);
        GUIInstance.Box({30, 20, 20, 10}, {0, 255, 0, 128});
    });
    // The boxes span 10 to 50 across and 20 to 60 down, hence 40 x 40. They overlap from 30 to 40,
    // where green at 128 of 255 leaves 127 of the red; further right it leaves 127 of the blue.
    EXPECT_EQ(frame.Drawn(Blue), (PixelBox{10, 20, 40, 40}));
    EXPECT_EQ(frame.At(10, 59), Red);
    EXPECT_PRED2(std::mem_fn(&Pixel::IsNear), frame.At(35, 25), (Pixel{127, 128, 0}));
    EXPECT_PRED2(std::mem_fn(&Pixel::IsNear), frame.At(45, 25), (Pixel{0, 128, 127}));
    EXPECT_EQ(Frame([] {}).Drawn(Blue), PixelBox{});
    // The box covers the whole window, so measured against red nothing stands out. Its far edge
    // must not overflow.
    EXPECT_EQ(Frame([] { GUIInstance.Box({0, 0, INT_MAX, INT_MAX}, Opaque); }).Drawn(Red), PixelBox{});
}

TEST_F(WindowTest, ProjectsEachQuadAsItWasSetAtTheTime) {
    const Brush brush{nullptr};
    const Bitmap frame = Frame([&] {
        // Under the window's usual projection this is the pixel at the top left. It must stay
        // there although the projection changes before the frame is finished.
        DrawQuad(0, 0, 1, 1, 0, brush);
        Window().SetProjection(TsvProjection::Perspective);
        // At 60 degrees the window's half height is tan 30 times the distance, and y grows upwards.
        DrawQuad(0, -5.7735f / 2, 5.7735f / 2, 5.7735f, 10, brush);
    });
    EXPECT_EQ(frame.Drawn().Y, 0);
    // At distance 10 half the height is 5.7735 units. The second quad therefore reaches Height / 4
    // pixels right of the centre and Height / 4 below it, and the first pixel extends the bounds
    // to the top left corner.
    EXPECT_NEAR(frame.Drawn().W, Width / 2 + Height / 4, 1);
    EXPECT_EQ(frame.Drawn().H, Height * 3 / 4);

    // Here coordinates run from -1 to 1 with y upwards, so the quad fills the upper half.
    Window().SetProjection(TsvProjection::Identity);
    EXPECT_EQ(Frame([&] { DrawQuad(-1, 0, 2, 1, 0, brush); }).Drawn(), (PixelBox{0, 0, Width, Height / 2}));
}

TEST_F(WindowTest, NamesScreenshotsAndLogsThoseItCannotSave) {
    Window().BeginScene();
    // The ending .bmp is recognised in any case and is added after any other extension.
    for (const auto& [name, file] : {std::pair{"a", "a.bmp"}, {"b.BmP", "b.BmP"}, {"c.png", "c.png.bmp"}}) {
        EXPECT_TRUE(Window().TakeScreenshot(name));
        EXPECT_EQ(Bitmap(file).Height(), Height);
    }
    EXPECT_FALSE(Window().TakeScreenshot("missing/d"));
    // A C string would end at the zero and name the file "e", so the call must fail and leave no
    // such file.
    EXPECT_FALSE(Window().TakeScreenshot("e\0.bmp"s));
    EXPECT_FALSE(platform::FileExists("e"));
    EXPECT_THAT(FinalLog(), HasSubstr("Could not save the screenshot missing/d.bmp"));
}

// Loads its sprite once, in SetUp, and never again, so each later drawing depends on the texture
// surviving or being made anew.
class VideoModeTest : public WindowedTest {
protected:
    void SetUp() override {
        WindowedTest::SetUp();
        ASSERT_TRUE(sprite_.LoadFromFile(Asset(ImagePath("quarters.png"))));
        ExpectWorkingWindow(Width, Height);
    }

    void ExpectWorkingWindow(int width, int height, Pixel background = Black) {
        EXPECT_EQ(Window().GetWidth(), width);
        EXPECT_EQ(Window().GetHeight(), height);
        // Placed by the far corner, the sprite would be shifted or cut off if the projection or
        // the viewport still had the old size. The 20 pixels leave a margin of 4.
        sprite_.Position = {width - 20, height - 20, 0};
        const Bitmap frame = Frame([&] { sprite_.Draw(); });
        EXPECT_EQ(frame.Drawn(background), (PixelBox{width - 20, height - 20, 16, 16}));
        EXPECT_EQ(frame.At(width - 20, height - 20), Red);
    }

    TsvSprite sprite_;
};

TEST_F(VideoModeTest, KeepsTexturesThroughChanges) {
    // Asking for the mode already in force changes nothing and returns false.
    EXPECT_FALSE(Window().SetVideoMode(Width, Height, 16, false));
    Window().SetBackgroundColor({0, 0, 255});
    ASSERT_TRUE(Window().SetVideoMode(320, 200, 16, false));
    // The background is expected to be black again, because entering a mode resets the blue set
    // above.
    ExpectWorkingWindow(320, 200);
    ASSERT_TRUE(Window().SetVideoMode(VirtualDisplay::Width, VirtualDisplay::Height, 32, false));
    EXPECT_EQ(Window().GetBits(), 32);
    for (const bool fullscreen : {true, false}) {
        ASSERT_TRUE(Window().ToggleFullscreen());
        EXPECT_EQ(Window().Fullscreen(), fullscreen);
        // Asks SDL as well, so that the window's own flag cannot be right while the surface is
        // not.
        EXPECT_EQ((SDL_GetVideoSurface()->flags & SDL_FULLSCREEN) != 0, fullscreen);
        ExpectWorkingWindow(VirtualDisplay::Width, VirtualDisplay::Height);
    }
}

TEST_F(VideoModeTest, DetectsTheVideoTypeWhenGivenNone) {
    ASSERT_TRUE(Window().SetVideoModeEx(320, 200, 16, false, TsvVideoType::None));
    EXPECT_THAT(Window().VideoType(), testing::AnyOf(TsvVideoType::Hardware, TsvVideoType::Software));
    ExpectWorkingWindow(320, 200);

    // Entering the mode again would make the background black.
    Window().SetBackgroundColor({0, 0, 255});
    EXPECT_FALSE(Window().SetVideoMode(320, 200, 16, false));
    EXPECT_FALSE(Window().SetVideoModeEx(320, 200, 16, false, Window().VideoType()));
    ExpectWorkingWindow(320, 200, Blue);
    // Like auto-detection, no type is never the one in force.
    EXPECT_TRUE(Window().SetVideoModeEx(320, 200, 16, false, TsvVideoType::None));
    ExpectWorkingWindow(320, 200);

    // One note for the window's first mode and one for each of the two asked for here with no type.
    const std::string log = FinalLog();
    const std::regex note(" - Using (hardware|software) surface\\.\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), note), std::sregex_iterator()), 3) << log;
}

// Under Xvfb a change of mode keeps the OpenGL context, so only a new window shows that textures survive its loss.
TEST_F(VideoModeTest, KeepsTexturesWhenTheContextIsLost) {
    // Replacing the application destroys the window and its context, while the sprite lives on in
    // the fixture and has to be drawn in the next one.
    app_.emplace();
    ASSERT_TRUE(app_->CreateWindow(Width, Height, 16, false));
    ExpectWorkingWindow(Width, Height);
}

TEST_F(VideoModeTest, KeepsTheEarlierModeWhenOneIsRefused) {
    Window().SetBackgroundColor({0, 0, 255});
    for (const auto& [width, height, bits] :
         {std::tuple{0, 0, 16}, {-1, 100, 16}, {65536, 100, 16}, {100, INT_MAX, 16}, {100, 100, 7}, {100, 100, -8}})
        EXPECT_FALSE(Window().SetVideoMode(width, height, bits, false)) << width << " " << height << " " << bits;
    // The blue background shows that no refused mode was entered, not even for a moment, since
    // that would have made it black.
    ExpectWorkingWindow(Width, Height, Blue);

    // Classic SDL refuses a mode larger than the screen; its successor scales it.
    if (!Window().SetVideoMode(2000, 1000, 32, true)) {
        EXPECT_FALSE(Window().Fullscreen());
        // After the refusal the window must be back at its 16 bits, not at the 32 it asked for.
        EXPECT_EQ(Window().GetBits(), 16);
        ExpectWorkingWindow(Width, Height, Blue);
    }
    EXPECT_THAT(FinalLog(), HasSubstr("Surface not assigned\n"));
}

} // namespace
} // namespace skyvale
