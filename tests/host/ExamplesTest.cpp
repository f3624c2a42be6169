// The example games, played as a player would.
#include "tests/host/Fixtures.h"
#include "tests/support/AudioRecording.h"
#include "tests/support/Bitmap.h"
#include "tests/support/TestFiles.h"

#include <set>

namespace skyvale {
namespace {

const fs::path Source = SKYVALE_SOURCE_DIR;

// The band round the foot of the balloon's cloth is the only turquoise in the game.
bool IsTurquoise(Pixel pixel) {
    // Blue is not looked at. White gives 255 > 325 and the card's cream 243 > 325, so neither
    // counts.
    return pixel.G > pixel.R + 70;
}

// The tests drive the real program from outside: Open starts it, keys and mouse act on it, Frame
// has it save a picture of itself, and Quit ends it. Waiting means taking fresh frames until one
// fits, because the game runs at its own pace.
class UpdraftTest : public GameTest {
protected:
    UpdraftTest() {
        fs::copy(Source / "examples/updraft", ".", fs::copy_options::recursive);
        for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            fs::copy_file(fs::path(SKYVALE_TEST_FONT).replace_filename(font), font);
    }

    void Open() {
        Start();
        display_.Focus("Updraft");
    }

    void Quit() {
        display_.Send("key Escape");
        // Finish returns the lines that have not been read yet, so this also fails if the game
        // printed more than Frame took.
        EXPECT_EQ(Finish(), Outcome{});
        EXPECT_THAT(Log(), Not(HasSubstr("- Error")));
    }

    Bitmap Frame() {
        display_.Send("key F12");
        // Waiting for this line keeps the test from opening a picture of an earlier call or one
        // that is not finished.
        if (NextLine() != "Saved screenshot.bmp")
            throw std::runtime_error("The game has ended: " + Finish().Output);
        return Bitmap("screenshot.bmp");
    }

    static bool ShowsCard(const Bitmap& frame) { return frame.At(450, 40).IsNear({255, 243, 220}); }

    // On a very slow machine a round can end before the picture comes. Space then starts the next.
    bool ShowsInARound(auto isAwaited) {
        return Eventually([&] {
            const Bitmap frame = Frame();
            if (!ShowsCard(frame))
                return isAwaited(frame);
            // This starts the first round too, as the keyboard test sends no space itself. The
            // next try takes a new frame.
            display_.Send("key space");
            return false;
        });
    }

    // The band is 14 pixels below the balloon's middle.
    bool BalloonComesTo(int x, int y) {
        return ShowsInARound([&](const Bitmap& frame) {
            const PixelBox band = frame.Find({0, 0, 800, 480}, IsTurquoise);
            // A band at {30, 408, 40, 12} puts the balloon's middle at 30 + 20 = 50 and 408 + 6 -
            // 14 = 400. Each coordinate may be off by up to 11 pixels.
            return std::abs(band.X + band.W / 2 - x) < 12 && std::abs(band.Y + band.H / 2 - 14 - y) < 12;
        });
    }
};

TEST_F(UpdraftTest, IsPlayedWithTheKeyboard) {
    Open();
    EXPECT_TRUE(ShowsCard(Frame()));
    // The trails of stars cross the middle of the sky, so even a balloon that is left alone changes the score's text.
    std::set<int> inks;
    EXPECT_TRUE(ShowsInARound([&](const Bitmap& frame) {
        int ink = 0;
        // Find is used only to visit pixels, and its box is dropped. Counts of 140, 140 and 155 in
        // three frames would leave two entries in the set, so the text has changed.
        frame.Find({60, 20, 60, 34}, [&](Pixel pixel) { return ink += pixel == Pixel{}; });
        inks.insert(ink);
        return inks.size() > 1;
    }));

    display_.Send("keydown Down keydown Left");
    EXPECT_TRUE(BalloonComesTo(50, 400));
    display_.Send("keyup Down keyup Left keydown Right");
    EXPECT_TRUE(BalloonComesTo(750, 400));
    display_.Send("keyup Right keydown Up keydown Left");
    // The band hangs below the balloon's middle, so any of it in the top 100 rows means that the
    // balloon has risen.
    EXPECT_TRUE(ShowsInARound([](const Bitmap& frame) { return frame.Find({0, 0, 800, 100}, IsTurquoise).W > 0; }));
    Quit();
}

TEST_F(UpdraftTest, IsPlayedWithTheMouse) {
    Open();
    display_.MoveMouse(604, 244);
    display_.Send("mousedown 1");
    ASSERT_TRUE(Eventually([&] { return !ShowsCard(Frame()); }));
    display_.Send("mouseup 1");
    display_.MoveMouse(555, 377);
    display_.Send("mousedown 1");
    EXPECT_TRUE(BalloonComesTo(555, 377));
    Quit();
}

TEST_F(UpdraftTest, HasMusicAndSounds) {
    const AudioRecording recording;
    const auto hearsSomethingAfter = [&](size_t start) {
        return Eventually([&] {
            const std::vector<int> samples = recording.Samples();
            return std::any_of(samples.begin() + start, samples.end(), [](int sample) { return sample > 2000; });
        });
    };
    Open();
    EXPECT_TRUE(hearsSomethingAfter(0));
    display_.Send("key m");
    ASSERT_TRUE(recording.Hears(0));
    // The music has to be silent by now, or it would pass for a sound of the game. Only samples
    // from this index on are searched after the round starts.
    const size_t silence = recording.Samples().size();
    display_.Send("key space");
    EXPECT_TRUE(hearsSomethingAfter(silence));
    Quit();
}

TEST_F(UpdraftTest, PlaysItselfForThePreview) {
    fs::copy(Source / "scripts/preview", ".");
    EXPECT_EQ(Run("./skyvale skyvale-preview"), Outcome{});
    EXPECT_TRUE(ShowsCard(Bitmap("skyvale-preview.bmp")));
}

using ReadmeTest = GameTest;

TEST_F(ReadmeTest, ShowsTheSmallestGameWhichCanBePlayed) {
    const std::string readme = ReadTestFile(Source / "README.md").value(), fence = "```vss\n";
    ASSERT_EQ(readme.find(fence), readme.rfind(fence)) << "Every script in the README needs a test.";
    const size_t start = readme.find(fence) + fence.size();
    const std::string script = readme.substr(start, readme.find("```", start) - start);
    EXPECT_EQ(script, ReadTestFile(Source / "examples/smallest/main.vss"));

    // The game is wound on by a counted number of frames, so that the machine's speed does not matter.
    Write("main.vss", script);
    fs::copy(Source / "scripts/preview", ".");
    // Initialising winds 85 frames and prints the first "Score: 1", which also tells the test that
    // the window has its caption. Each update then does nothing until Left is down. That update
    // prints "Score: 1" after 10 more frames and "Score: 0" after another 75, and quits, which
    // leaves just those two lines for Finish.
    Write("player.vss", Script{R"(loadmodule "skyvale-previewed"
        void wind(int frames) { for (int i = 0; i < frames; i++) updateGame(0); printf("%s\n", application.caption); })",
                               "initializeGame(); wind(85);", "", R"(
        if (!input.keyboard.iskeydown(K_LEFT)) return;
        wind(10);
        renderGame();
        application.takescreenshot("frame");
        wind(75);
        application.quit();)"});
    Start("./skyvale player");
    ASSERT_EQ(NextLine(), "Score: 1");
    display_.Focus("Score: 1");
    display_.Send("keydown Left");
    EXPECT_EQ(Finish(), Outcome{"Score: 1\nScore: 0\n"});
    EXPECT_EQ(Bitmap("frame.bmp").Find({0, 430, 800, 50}, [](Pixel pixel) { return pixel.R > 200; }),
              (PixelBox{250, 440, 120, 14}));
}

} // namespace
} // namespace skyvale
