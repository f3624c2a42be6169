// What the framework's tests start from: an application in a scratch directory, without a window or with one.
#pragma once

#include "framework/AppContainer.h"
#include "platform/Files.h"
#include "tests/support/Bitmap.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestFiles.h"
#include "tests/support/VirtualDisplay.h"

#include <climits>
#include <gmock/gmock.h>

namespace skyvale {

using testing::HasSubstr;
using testing::Not;

constexpr Pixel Black{0, 0, 0}, White{255, 255, 255}, Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255};

// The name under which a game finds the file.
inline std::string Asset(const std::filesystem::path& path) {
    return std::filesystem::relative(std::filesystem::absolute(path), platform::ExecutablePath().parent_path());
}

// Writes the file and gives that name.
inline std::string Asset(const std::string& path, std::string_view bytes) {
    EXPECT_TRUE(platform::WriteFile(path, bytes));
    return Asset(path);
}

// Each image called quarters is 16 x 16, with a red and a green quarter above a blue and a white one.
inline std::string ImagePath(const std::string& name) {
    return SKYVALE_SOURCE_DIR "/tests/framework/images/" + name;
}

class ApplicationTest : public testing::Test {
protected:
    ApplicationTest() { setenv("SDL_AUDIODRIVER", "dummy", true); }

    // Ends the application and gives the log that it leaves.
    std::string FinalLog() {
        app_.reset();
        return ReadTestFile("framework_tests.log").value_or("no log");
    }

    ScratchDirectory scratch_;
    std::optional<VirtualDisplay> display_;
    std::optional<TAppContainer> app_{std::in_place};
};

class WindowedTest : public ApplicationTest {
protected:
    // The odd width gives the rows of a screenshot padding.
    static constexpr int Width = 161, Height = 120;

    void SetUp() override {
        display_.emplace();
        ASSERT_TRUE(app_->CreateWindow(Width, Height, 16, false)) << app_->WindowError();
    }

    static TsvWindow& Window() { return *ActiveWindow(); }

    // The picture of one frame.
    template <typename Draw>
    static Bitmap Frame(Draw draw) {
        Window().BeginScene();
        draw();
        EXPECT_TRUE(Window().TakeScreenshot("frame"));
        Window().EndScene();
        return Bitmap("frame.bmp");
    }
};

} // namespace skyvale
