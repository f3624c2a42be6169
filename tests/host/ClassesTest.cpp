// The script classes, used by scripts in the real program.
#include "tests/host/Fixtures.h"
#include "tests/support/AudioRecording.h"
#include "tests/support/Bitmap.h"
#include "tests/support/SoundFiles.h"

namespace skyvale {
namespace {

constexpr Pixel Black{0, 0, 0}, White{255, 255, 255}, Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255};

// Puts a picture of four plain colours where the scripts find it by its bare name. copy_file
// throws if the target exists, so each test has to start in a folder without one.
class ClassesTest : public GameTest {
protected:
    ClassesTest() {
        // 16 x 16, with a red and a green quarter above a blue and a white one.
        fs::copy_file(SKYVALE_SOURCE_DIR "/tests/framework/images/quarters.png", "quarters.png");
    }

    // The picture of one frame.
    Bitmap Frame(const std::string& globals, const std::string& render) {
        // The screenshot comes last in the render code, after everything has been drawn. A failed
        // load need not change the outcome, as the test of damaged sounds shows, so the log is
        // searched for errors too.
        EXPECT_EQ(Play({globals, "", render + "application.takescreenshot(\"frame\");"}), Outcome{});
        EXPECT_THAT(Log(), Not(HasSubstr("- Error")));
        return Bitmap("frame.bmp");
    }
};

TEST_F(ClassesTest, ValuesTakeTheirFieldsInOrderAndInTheirOwnWidth) {
    // 4294967292 is 4 less than 2 to the 32nd and so reads as -4 in a signed field of 32 bits.
    // Colours keep one byte: 300 - 256 = 44, and -1 becomes 255. A rectangle from create has all
    // its fields at zero.
    EXPECT_EQ(Play({.Initialize = R"(
        svPoint p = svPoint.new(3, 4294967292);
        svfPoint f = svfPoint.new(0.5, 2);
        svVector v = svVector.new(1, 2, 3);
        svColor c = svColor.new(300, -1, 7);
        svRect r = svRect.new(1, 2, 3, 4);
        printf("%d %d, %f %f, %d %d %d\n", p.x, p.y, f.x, f.y, v.x, v.y, v.z);
        printf("%d %d %d, %d %d %d %d\n", c.r, c.g, c.b, r.x, r.y, r.w, r.h);
        r = svRect.create();
        printf("%d %d %d %d\n", r.x, r.y, r.w, r.h);)"}),
              Outcome{"3 -4, 0.50 2.00, 1 2 3\n44 255 7, 1 2 3 4\n0 0 0 0\n"});
}

TEST_F(ClassesTest, PartsAreSharedAndOutliveTheirOwners) {
    // Both sprites hold the same position, so the two moves add up to 10 and 14. It must live on
    // after `a` is replaced, as must the colour taken from `a` and the keyboard of the dropped
    // layer. Moving on from the greatest int wraps round to the least.
    EXPECT_EQ(Play({.Initialize = R"(
        svSprite a = svSprite.new();
        svSprite b = svSprite.create();
        b.position = a.position;
        a.move(5, 7);
        b.move(5, 7);
        svColor color = a.color;
        a = svSprite.new();
        printf("%d %d %d\n", b.position.x, b.position.y, color.g);

        b.position.x = 2147483647;
        b.move(1, 0);
        TInputLayer layer = TInputLayer.new();
        input.keyboard = layer.keyboard;
        layer = input;
        printf("%d %d\n", b.position.x, input.keyboard.iskeydown(K_A));)"}),
              Outcome{"10 14 255\n-2147483648 0\n"});
}

TEST_F(ClassesTest, SpritesAreDrawnAsTheirPropertiesSay) {
    // Each sprite has its own stretch of the window, so that a wrong one cannot hide behind
    // another. The second has its corner at 100 - 8 = 92 and 50 - 4 = 46, as the offset is not
    // scaled, and covers 32 x 48 pixels. The box at the end takes its size from the last sprite,
    // which shows that width and height are those of the 6 x 3 part that was loaded.
    const Bitmap frame = Frame(R"(
        svSprite at(int x) {
            svSprite made = svSprite.new();
            made.loadfromfile("quarters.png");
            made.position.x = x;
            return made;
        })",
                               R"(
        svSprite s = at(0);
        s.draw();
        s = at(100); s.move(0, 50); s.offset = svPoint.new(8, 4); s.scale = svfPoint.new(2, 3); s.draw();
        s = at(200); s.offsetrot = svPoint.new(8, 8); s.rotation = 90; s.draw();
        s = at(300); s.clipimage(8, 8, 8, 4); s.color = svColor.new(200, 100, 50); s.alpha = 128; s.draw();
        s = at(400); s.settransparencycolor(255, 0, 0); s.draw();
        s = at(420); s.settransparencypoint(12, 4); s.draw();
        s = at(440); s.visible = false; s.draw();
        s = at(460); s.position.z = 500; s.draw();
        s = svSprite.new(); s.loadfromfileci("quarters.png", 8, 0, 6, 3); s.move(500, 0); s.draw();
        gui.box(600, 10, s.width, s.height, 200, 100, 50, 128);)");
    // Turned by 90 degrees clockwise, the red quarter comes to the right and the blue one to the
    // top left. The tinted white at half alpha over black gives about half of 200, 100 and 50. The
    // point 12, 4 is green, so at 432 green is left out while red stays. The sprites at 440 and
    // 460 leave nothing, one being invisible and the other having a depth of 500.
    const struct {
        int X, Y;
        Pixel Expected;
    } pixels[] = {{4, 4, Red},     {12, 12, White}, {17, 4, Black},           {94, 48, Red},    {120, 90, White},
                  {212, 4, Red},   {204, 4, Blue},  {304, 2, {100, 50, 25}},  {304, 6, Black},  {404, 4, Black},
                  {412, 4, Green}, {424, 4, Red},   {432, 4, Black},          {444, 4, Black},  {464, 4, Black},
                  {503, 1, Green}, {503, 4, Black}, {605, 12, {100, 50, 25}}, {606, 12, Black}, {605, 13, Black}};
    // Near is enough, since blending rounds. The message names the point, as the table has many.
    for (const auto& [x, y, expected] : pixels)
        EXPECT_TRUE(frame.At(x, y).IsNear(expected)) << x << ", " << y << " is " << frame.At(x, y);
}

TEST_F(ClassesTest, FontsAreOfEightPointsUnlessASizeIsGiven) {
    fs::copy_file(SKYVALE_TEST_FONT, "font.ttf");
    // The font is loaded in the render code, just before it draws. The white box gives a plain
    // ground, against which Drawn finds the edges of the text.
    const auto text = [&](const std::string& load) {
        return Frame("svTrueTypeFont font = svTrueTypeFont.new();", "font." + load + R"(;
            gui.box(0, 0, 800, 480, 255, 255, 255, 255);
            font.textout(300, 100, "HH\\nHH");)")
            .Drawn(White);
    };
    // The same box with and without the size 8 shows what the default is. The text at 40 is there
    // to show that a given size has an effect at all.
    const PixelBox small = text("loadfromfile(\"font.ttf\")"), large = text("loadfromfiles(\"font.ttf\", 40)");
    EXPECT_EQ(small, text("loadfromfiles(\"font.ttf\", 8)"));
    EXPECT_NEAR(small.X, 301, 2);
    EXPECT_NEAR(small.Y, 102, 2);
    EXPECT_NEAR(large.W, 52, 4);
    EXPECT_GT(large.H, 70); // two lines
}

TEST_F(ClassesTest, TimersCountWhileTheyRun) {
    // A paused timer is still active, but its ticks stand still, which the second timer proves by
    // letting 30 pass in between. The first loop ends only when the interval of 20 is over, so the
    // ticks read after it cannot be fewer. Stopping sets them back to 0.
    EXPECT_EQ(Play({.Initialize = R"(
        svTimer t = svTimer.new();
        svTimer other = svTimer.new();
        t.interval = 20;
        printf("%d %d %d\n", t.interval, t.active, t.onevent);
        t.start();
        while (!t.onevent) {}
        t.pause();
        int paused = t.getticks();
        other.start();
        while (other.getticks() < 30) {}
        printf("%d %d %d\n", t.active, paused >= 20, t.getticks() - paused);
        t.unpause();
        while (t.getticks() == paused) {}
        t.stop();
        printf("%d %d\n", t.active, t.getticks());)"}),
              Outcome{"20 0 0\n1 1 0\n0 0\n"});
}

TEST_F(ClassesTest, TheApplicationChangesItsWindow) {
    // The three calls print 1, 0 and 0, and the size stays that of the first. A new layer object
    // tells of the same window, with the caption that was set through `application`.
    EXPECT_EQ(Play({.Initialize = R"(
        application.hidecursor();
        application.showcursor();
        application.caption = application.caption + "!";
        printf("%d", application.setvideomode(640, 400, 16, 256));
        printf("%d", application.setvideomode(640, 400, 16, 0));
        printf("%d", application.setvideomode(0, 0, 16, 0));
        TAppLayer other = TAppLayer.new();
        printf(" %d %d %d %s\n", other.width, other.height, other.fullscreen, other.caption);)"}),
              Outcome{"100 640 400 0 Skyvale Application!\n"});
}

TEST_F(ClassesTest, InputTellsOfKeysButtonsAndSprites) {
    // The held state is printed only when it changes, so that a line stands for an event and not
    // for a frame. The other lines come from questions that must be answered with yes once for
    // each press or release, or the next step would read a repeated line.
    Write("main.vss", Script{"svSprite s = svSprite.new(); string last;",
                             R"(s.loadfromfile("quarters.png"); s.move(50, 60);)", "s.draw();", R"(
        TKeyboardLayer keys = input.keyboard;
        TMouseLayer mouse = input.mouse;
        string held = format("held %d %d %d\n", keys.iskeydown(K_LEFT), mouse.isbuttondown(BUTTON_MIDDLE), s.onmouseover);
        if (!(held == last)) printf(held);
        last = held;
        if (keys.iskeyhit(K_A)) printf("a hit\n");
        if (keys.iskeyup(K_A)) printf("a up\n");
        if (s.onclick) printf("sprite\n");
        if (mouse.leftclick) printf("left\n");
        if (mouse.rightclick) printf("right\n");
        if (mouse.isbuttonup(BUTTON_LEFT)) printf("left up\n");
        if (mouse.wheelup) printf("wheel up\n");
        if (mouse.wheeldown) printf("wheel down\n");
        if (keys.iskeydown(K_LEFT)) if (mouse.isbuttonhit(BUTTON_MIDDLE)) application.quit();)"});
    Start();
    // The first line shows that the game is running and reads its input, before any key is sent.
    ASSERT_EQ(NextLine(), "held 0 0 0");
    display_.Focus("Skyvale Application");
    // The pointer moves to 55, 65, which is inside the sprite at 50, 60. From then on a press of
    // the left button gives "sprite" and no "left" after it, as the next line has to be "left up".
    // In the last step the middle button went down one step earlier, and isbuttonhit must still
    // tell of it, or the game would not quit.
    const std::pair<const char*, const char*> steps[] = {
        {"keydown a", "a hit"},         {"keyup a", "a up"},
        {"mousedown 1", "left"},        {"mouseup 1", "left up"},
        {"mousedown 3", "right"},       {"mouseup 3 click 4", "wheel up"},
        {"click 5", "wheel down"},      {"mousemove_relative 55 65", "held 0 0 1"},
        {"mousedown 1", "sprite"},      {"mouseup 1", "left up"},
        {"keydown Left", "held 1 0 1"}, {"keyup Left", "held 0 0 1"},
        {"mousedown 2", "held 0 1 1"},  {"keydown Left", "held 1 1 1"}};
    for (const auto& [command, line] : steps) {
        // Waiting for the line keeps two events from falling into one frame. A missing line would
        // shift all later ones, so the test stops at the first.
        display_.Send(command);
        ASSERT_EQ(NextLine(), line) << command;
    }
    EXPECT_EQ(Finish(), Outcome{});
}

TEST_F(ClassesTest, MusicAndSoundsPlayOnAfterTheirLastVariable) {
    const AudioRecording recording;
    // The music is short, so it is heard later only if it repeats. The sound is 120 times as long,
    // so that its silence in step 6 comes from stop and not from its end.
    Write("music.wav", ToneFile(4000, PulsesPerSecond));
    Write("sound.wav", ToneFile(1000, 120 * PulsesPerSecond));
    // Each step has new objects, and they are gone when it is over.
    Write("main.vss", Script{.Globals = "int step;", .Update = R"(
        if (!input.keyboard.iskeyup(K_SPACE)) return;
        svMusic music = svMusic.new();
        svSound sound = svSound.new();
        music.loadfromfile("music.wav");
        sound.loadfromfile("sound.wav");
        step++;
        switch (step) {
            case 1: { music.play(-1); music.pause(); music.play(-1); music.loadfromfile("sound.wav"); break; }
            case 2: { music.volume = 64; music.setposition(0); break; }
            case 3: { music.pause(); break; }
            case 4: { music.play(-1); break; }
            case 5: { music.stop(); sound.play(); sound.loadfromfile("music.wav"); break; }
            case 6: { sound.stop(); break; }
            default: application.quit();
        }
        printf("%d %d %d\n", music.isplaying, music.paused, music.volume);)"});
    Start();
    display_.Focus("Skyvale Application");
    // Loading another file into an object leaves what already plays alone: step 1 is heard at 4000
    // and step 5 at 1000. A volume of 64 halves 4000 to 2000 and still holds in step 4, though the
    // new object there gives its own volume as 0. In step 2 the music goes on, but isplaying is 0
    // for an object that did not start it.
    const std::pair<const char*, int> steps[] = {{"1 0 0", 4000}, {"0 0 64", 2000}, {"0 1 0", 0},
                                                 {"1 0 0", 2000}, {"0 0 0", 1000},  {"0 0 0", 0}};
    for (const auto& [line, level] : steps) {
        display_.Send("key space");
        ASSERT_EQ(NextLine(), line);
        ASSERT_TRUE(recording.Hears(level)) << line;
    }
    display_.Send("key space");
    // The seventh press quits, but the update still runs to its end and prints one more line.
    EXPECT_EQ(Finish(), Outcome{"0 0 0\n"});
}

// A new level's music loaded while the menu's plays, in every frame, and every other order of the calls, under the
// mixer as it plays to a sound card.
TEST_F(ClassesTest, MusicAndSoundsLoadedPlayedAndDroppedInEveryFrameKeepTheGameGoing) {
    fs::copy_file(SKYVALE_SOURCE_DIR "/examples/updraft/assets/music.mod", "music.mod");
    Write("tone.wav", ToneFile(4000, PulsesPerSecond));
    // Ends each of the scripts after 400 updates, so each has to declare `frames`.
    const std::string quit = "frames++; if (frames == 400) application.quit();";
    // The first loads over the object that plays, the second replaces a playing object by a new
    // one, and the third mixes both with sounds, pauses and stops. Its six cases run 66 times in
    // full within the 400 frames, beginning with case 1, since step is raised before the switch.
    const Script scripts[] = {
        {.Globals = "svMusic music; int frames;",
         .Initialize = R"(music = svMusic.new(); music.loadfromfile("music.mod"); music.play(-1);)",
         .Update = R"(music.loadfromfile("music.mod");)" + quit},
        {.Globals = "svMusic music; svMusic level; int frames;",
         .Initialize = R"(music = svMusic.new(); music.loadfromfile("music.mod"); music.play(-1);)",
         .Update = R"(level = svMusic.new(); level.loadfromfile("music.mod"); level.play(-1);)" + quit},
        {.Globals = "svMusic music; svMusic other; svSound sound; int frames; int step;",
         .Initialize = R"(music = svMusic.new(); music.loadfromfile("music.mod"); music.play(-1);
                          other = svMusic.new(); sound = svSound.new();)",
         .Update = R"(
            step++;
            if (step == 6) step = 0;
            switch (step) {
                case 0: { other = svMusic.new(); other.loadfromfile("music.mod"); other.play(1); break; }
                case 1: { sound = svSound.new(); sound.loadfromfile("tone.wav"); sound.play(); music.pause(); break; }
                case 2: { music.play(-1); music.setposition(3); other.stop(); break; }
                case 3: { music = svMusic.new(); music.loadfromfile("tone.wav"); music.play(2); break; }
                case 4: { other.loadfromfile("tone.wav"); other.play(-1); music.loadfromfile("music.mod"); break; }
                default: { sound.loadfromfile("music.mod"); music.volume = 20; music.stop(); music.play(-1); }
            })" + quit}};
    for (const Script& script : scripts) {
        // Made anew for each script, so that the music of one cannot count for the next.
        const AudioRecording recording;
        EXPECT_EQ(Play(script), Outcome{});
        const std::vector<int> samples = recording.Samples();
        // A game that goes on in silence would pass the check of the outcome, so enough samples
        // must differ from zero.
        EXPECT_GT(std::count_if(samples.begin(), samples.end(), [](int sample) { return sample != 0; }), 22050)
            << "the music is heard";
    }
}

// Each of these once crashed the program, corrupted its heap or played noise, as a sound, as music or as both.
TEST_F(ClassesTest, DamagedSoundsAndMusicAreLoggedAndTheGameGoesOn) {
    using namespace sounds;
    // The low byte is zero, so samples of 8 bits can hold the same level exactly.
    constexpr int Level = 16 << 8;
    // AIFF gives its rate as an 80-bit float. With all bits of the exponent set and none of the
    // fraction, it is infinite.
    const std::string infinite = "\x7f\xff" + std::string(8, '\0'), samples8 = Square(Level, 1, 8);
    // Most entries are well formed but for the one thing in their name. The IMA table of steps has
    // 89 entries, 0 to 88, so a step index of 89 lies just past its end.
    const std::string files[][2] = {
        {"ima-adpcm-no-block-align.wav",
         Wave({0x11, 1, Rate, 0, 4, BytesOf(2, 2) + BytesOf(1017, 2)}, std::string(1024, '\0'))},
        {"ima-adpcm-8-bit.wav", ADPCM{.Level = Level, .Bits = 8}.IMA()},
        {"ima-adpcm-step.wav", ADPCM{.Level = Level, .StepIndex = 89}.IMA()},
        {"ima-adpcm-block.wav", ADPCM{.Level = Level, .SamplesPerBlock = 10}.IMA()},
        {"ms-adpcm-no-block-align.wav", ADPCM{.Level = Level, .Align = 0, .SamplesPerBlock = 2}.MS() + "more"},
        {"ms-adpcm-8-bit.wav", ADPCM{.Level = Level, .Bits = 8}.MS()},
        {"ms-adpcm-3-channels.wav", ADPCM{.Level = Level, .Channels = 3}.MS()},
        {"ms-adpcm-coefficients.wav", ADPCM{.Level = Level, .Coefficients = 6}.MS()},
        {"ms-adpcm-block.wav", ADPCM{.Level = Level, .SamplesPerBlock = 600}.MS()},
        {"rate-1.wav", Wave({.Rate = 1}, Square(Level))},
        {"3-channels.wav", PCM(Level, 3)},
        {"rate-1.aiff", AIFF{.Level = Level, .Rate = Extended(1)}.File()},
        {"rate-infinite.aiff", AIFF{.Level = Level, .Rate = infinite}.File()},
        {"no-channels.aiff", AIFF{.Level = Level, .Channels = 0}.File()},
        {"3-channels.aiff", AIFF{.Level = Level, .Channels = 3}.File()},
        {"cut.aiff", AIFF{.Level = Level}.File().substr(0, 1000)},
        {"rate-0.8svx", EightSVX(Level, 0)},
        {"compressed.8svx", EightSVX(Level, Rate, 1, 1)},
        {"octaves.8svx", EightSVX(Level, Rate, 2)},
        {"rate-1.voc", Voc({VocNewSamples(Level, 1)})},
        {"no-channels.voc", Voc({VocNewSamples(Level, Rate, 16, 0)})},
        {"3-channels.voc", Voc({VocNewSamples(Level, Rate, 16, 3)})},
        {"a-law.voc", Voc({VocNewSamples(Level, Rate, 8, 1, 6)})},
        {"formats.voc", Voc({VocNewSamples(Level), VocNewSamples(Level, Rate, 8, 1, 0)})},
        {"mono-extension.voc", Voc({VocExtension(Rate, 0), {1, std::string(2, '\0') + samples8}})},
        {"extension-alone.voc", Voc({VocExtension()})},
        {"extension-rate.voc", Voc({{8, BytesOf(0xffff, 2) + '\0' + '\1'}, {1, std::string(2, '\0') + samples8}})},
        {"extension-then-silence.voc",
         Voc({VocExtension(), {3, BytesOf(99, 2) + RateCode(Rate)}, {1, std::string(2, '\0') + samples8 + samples8}})},
        {"silence-after-new.voc", Voc({VocNewSamples(Level), {3, BytesOf(99, 2) + RateCode(Rate)}})},
        {"marker.voc", Voc({{4, BytesOf(1, 2) + "xx"}, VocSamples(Level)})},
        {"cut.voc", Voc({VocSamples(Level)}).substr(0, 1000)},
    };
    Write("good.wav", PCM(Level));
    // A good file comes first, so the first damaged one is loaded into an object that already
    // holds a sound.
    std::string loads = "sound.loadfromfile(\"good.wav\");";
    for (const auto& [name, bytes] : files) {
        Write(name, bytes);
        // Play is called whether or not the load worked, so an object whose load was refused has
        // to bear it. Each file goes through both the sound and the music loader.
        loads +=
            "sound.loadfromfile(\"" + name + "\"); sound.play(); music.loadfromfile(\"" + name + "\"); music.play(1);";
    }
    // The music plays for half a second.
    EXPECT_EQ(Play({.Globals = "svSound sound; svMusic music; int frames;",
                    .Initialize = "sound = svSound.new(); music = svMusic.new();" + loads + "sound.play();",
                    .Update = "frames++; if (frames == 30) application.quit();"}),
              Outcome{});
    // Each is refused with the reason that its decoder gives, or plays as well as its samples allow.
    const std::string log = Log();
    // The good file must not be mentioned, which shows that the loader does not complain about
    // everything. Playing after a refused load must add no error of its own.
    EXPECT_THAT(log, Not(HasSubstr("good.wav")));
    EXPECT_THAT(log, Not(HasSubstr("Could not play")));
    // One file stands for the rest here: the log has to name it together with the reason.
    EXPECT_THAT(log, HasSubstr("no-channels.aiff: Bad channel count"));
}

} // namespace
} // namespace skyvale
