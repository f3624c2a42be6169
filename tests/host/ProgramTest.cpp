// The program from the outside: what it looks for, how it calls a script, and how it ends.
#include "framework/Logger.h"
#include "host/Configuration.h"
#include "host/StartFiles.h"
#include "platform/ResidentSize.h"
#include "tests/host/Fixtures.h"
#include "tests/support/AudioRecording.h"
#include "tests/support/Eventually.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestFiles.h"

#include <X11/Xlib.h>
#include <csignal>
#include <functional>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skyvale {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::StartsWith;

Script Printing(const std::string& word) {
    return {.Initialize = "printf(\"" + word + "\\n\");"};
}

// What a window manager does when the close button is clicked.
void AskToClose(Window window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", false);
    event.xclient.format = 32;
    event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", false);
    XSendEvent(display, window, false, NoEventMask, &event);
    XCloseDisplay(display);
}

class ProgramTest : public GameTest {
protected:
    // The report follows what the script has printed, and nothing else is written.
    static void ExpectFailure(const Outcome& outcome, const std::string& className, const std::string& message,
                              const std::string& printed = "", int exitCode = 1) {
        EXPECT_EQ(outcome.ExitCode, exitCode);
        EXPECT_THAT(outcome.Output,
                    AllOf(StartsWith(printed + "An unhandled exception occurred at $00000000 :\n" + className + " : "),
                          HasSubstr(message), EndsWith("\n\n")));
        EXPECT_THAT(Log(), AllOf(HasSubstr("Start log\n"), EndsWith("End log\n")));
    }
};

TEST(ConfigurationTest, TakesTheDefaultForEachLineThatIsMissingOrWrong) {
    const std::pair<const char*, Configuration> cases[] = {
        {"", {800, 480, 16, false}},
        {"640", {640, 480, 16, false}},
        {"640\nabc\n32\n1\nignored\n", {640, 480, 32, true}},
        {" 640 \r\n+400\r\n\r\nTRUE", {640, 400, 16, true}},
        {"640\r400\r24\r-0.5\r", {640, 400, 24, true}},
        {"99999999999\n\n1.5\nyes", {800, 480, 16, false}},
        {"1\n2\n3\n0", {1, 2, 3, false}},
        {"1\n2\n3\nFalse", {1, 2, 3, false}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseConfiguration(text), expected) << text;
}

TEST(StartFilesTest, NamesTheLogAfterTheProgramsWholeFileName) {
    EXPECT_EQ(LogFileName({"games/my.game.exe", "main.vss"}), "my.game.exe.log");
    EXPECT_EQ(LogFileName({"skyvale", ""}), "skyvale.log");
    EXPECT_EQ(LogFileName({"", ""}), ""); // The program's own file names it.
}

TEST_F(ProgramTest, RunsTheArgumentOrTheScriptOfItsOwnNameOrMain) {
    fs::create_directory("bin");
    fs::rename("skyvale", "bin/my.game.exe");
    Write("main.vss", Printing("main"));
    Write("other.vss", Printing("other"));
    EXPECT_EQ(Run("bin/my.game.exe"), Outcome{"main\n"});
    EXPECT_TRUE(fs::exists("my.game.exe.log"));

    Write("my.vss", Printing("my"));
    EXPECT_EQ(Run("bin/my.game.exe ''"), Outcome{"my\n"});
    EXPECT_EQ(Run("bin/my.game.exe other"), Outcome{"other\n"});
    EXPECT_EQ(Run("bin/my.game.exe other.vss"), Outcome{"other\n"});
}

// The link's name chooses the script, the configuration and the log; the file that it points to, the assets' folder.
TEST_F(ProgramTest, TakesItsNamesFromALinkAndItsAssetsFromBesideItsOwnFile) {
    const fs::path bin = fs::canonical(scratch_.Path()) / "bin";
    fs::create_directory("bin");
    fs::create_directory("game");
    fs::rename("skyvale", "bin/skyvale");
    fs::copy_file(SKYVALE_SOURCE_DIR "/tests/framework/images/quarters.png", "bin/quarters.png");
    fs::copy_file("bin/quarters.png", "game/lost.png"); // Beside the link, where it is not looked for.
    fs::create_symlink("../bin/skyvale", "game/my.game");
    fs::current_path("game");
    Write("main.vss", Printing("main"));
    Write("my.vss", Script{"svSprite found = svSprite.new(); svSprite lost = svSprite.new();", R"(
        found.loadfromfile("quarters.png");
        lost.loadfromfile("lost.png");
        printf("%d %d\n", application.width, application.height);)"});
    Write("my.cfg", "320\n200\n");

    EXPECT_EQ(Run("./my.game"), Outcome{"320 200\n"});
    EXPECT_FALSE(fs::exists("skyvale.log"));
    const std::string log = ReadTestFile("my.game.log").value_or("no log");
    EXPECT_THAT(log, AllOf(HasSubstr("Start log\n"), EndsWith("End log\n")));
    EXPECT_THAT(
        log, AllOf(HasSubstr("File not found: " + (bin / "lost.png").string() + "\n"), Not(HasSubstr("quarters.png"))));
}

TEST_F(ProgramTest, OpensTheWindowThatItsConfigurationAsksFor) {
    const Script script{.Initialize = R"(
        printf("%d %d %d %d\n", application.width, application.height, application.bits, application.fullscreen);)"};
    EXPECT_EQ(Play(script), Outcome{"800 480 16 0\n"});
    Write("config.cfg", "320\n200\n");
    EXPECT_EQ(Run(), Outcome{"320 200 16 0\n"});
    Write("skyvale.cfg", "1024\n768\n24\ntrue\n");
    EXPECT_EQ(Run(), Outcome{"1024 768 24 1\n"});
}

TEST_F(ProgramTest, CallsTheScriptInOrderUntilItQuits) {
    Script script{.Globals = R"(int greet() { printf("globals\n"); return 0; } int frames = greet();)",
                  .Initialize = R"(printf("initialize\n");)",
                  .Render = R"(printf("render\n"); frames++; if (frames == 2) application.quit();)",
                  .Update = R"(printf("update %f\n", frameTime);)"};
    EXPECT_EQ(Play(script), Outcome{"globals\ninitialize\nrender\nupdate 0.00\nrender\nupdate 0.00\n"});
    script.Initialize = "application.quit();";
    EXPECT_EQ(Play(script), Outcome{"globals\n"});
}

TEST_F(ProgramTest, ReadsTheConsole) {
    Write("main.vss", Script{.Initialize = R"(
        string name = readstr();
        int count = readint();
        printf("%s %d %.1f\n", name, count, readfloat());)"});
    Write("input", "Ada L\n-7\n2.5\n");
    EXPECT_EQ(Run("./skyvale < input"), Outcome{"Ada L -7 2.5\n"});
    ExpectFailure(Run("./skyvale < /dev/null"), "EVelkarnRuntimeExecutionException", "EInOutError");
}

TEST_F(ProgramTest, EndsNormallyWhenItsWindowIsClosed) {
    Write("main.vss", Script{.Initialize = R"(printf("running\n");)", .Update = ""});
    Start();
    ASSERT_EQ(NextLine(), "running"); // It has come through the pipe while the game runs.
    display_.Focus("Skyvale Application");
    AskToClose(std::stoul(display_.Send("search --onlyvisible --name ^Skyvale")));
    EXPECT_EQ(Finish(), Outcome{});
    EXPECT_THAT(Log(), AllOf(Not(HasSubstr("- Error")), EndsWith("End log\n")));
}

TEST_F(ProgramTest, StopsAScriptThatIsStuckInALoopWhenAskedToEnd) {
    // Its screenshot shows that the script has come to the loop.
    Write("main.vss", Script{.Update = R"(application.takescreenshot("stuck"); while (1 == 1) {})"});
    const auto closeWindow = [&] {
        AskToClose(std::stoul(display_.Send("search --sync --onlyvisible --name ^Skyvale")));
    };
    const std::tuple<std::function<void()>, const char*, int> cases[] = {
        {[&] { game_->Signal(SIGINT); }, "SIGINT", 128 + SIGINT},
        {[&] { game_->Signal(SIGTERM); }, "SIGTERM", 128 + SIGTERM},
        {[&] { game_->Signal(SIGHUP); }, "SIGHUP", 128 + SIGHUP},
        {closeWindow, "closing the window", 1},
    };
    for (const auto& [ask, cause, exitCode] : cases) {
        SCOPED_TRACE(cause);
        fs::remove("stuck.bmp");
        Start();
        ASSERT_TRUE(Eventually([] { return fs::exists("stuck.bmp"); }));
        ask();
        ExpectFailure(Finish(), "EVelkarnRuntimeExecutionException",
                      std::string(" raised exception EVelkarnScriptStopped ('Stopped by ") + cause +
                          "') in module main at code line 5.",
                      "", exitCode);
    }
}

TEST_F(ProgramTest, EndsNormallyOnASignalBetweenFrames) {
    Write("main.vss", Script{.Initialize = R"(printf("running\n");)", .Update = ""});
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Start();
        ASSERT_EQ(NextLine(), "running");
        game_->Signal(signal);
        EXPECT_EQ(Finish(), Outcome{});
        EXPECT_THAT(Log(), AllOf(Not(HasSubstr("- Error")), EndsWith("End log\n")));
    }
}

TEST_F(ProgramTest, OpensItsWindowOnADisplayThatResetsWhenItsLastClientLeaves) {
    // On one processor the server is quick to reset between two connections of SDL, unless one is held across.
    cpu_set_t processor;
    CPU_ZERO(&processor);
    CPU_SET(sched_getcpu(), &processor);
    ASSERT_EQ(sched_setaffinity(0, sizeof processor, &processor), 0);
    const VirtualDisplay resetting(VirtualDisplay::Resetting);
    Write("main.vss", Script{.Initialize = "application.quit();"});
    for (int start = 1; start <= 20; ++start)
        ASSERT_EQ(Run(), Outcome{}) << "start " << start;
}

TEST_F(ProgramTest, UsesACompiledFileOnlyWhileItIsCurrentAndWhole) {
    // The file claims to come from a source that prints something else, which shows which of the two has run.
    const std::string source = Printing("source");
    HostEngine engine;
    const Script compiled{"svSprite s = svSprite.new();", R"(s.move(3, 4); printf("compiled %d\n", s.position.y);)"};
    velkarn::TVelkarnModule& module = engine.LoadModuleFromStream(std::string(compiled), "main");
    module.SourceHash = velkarn::MD5Digest(source);
    module.SourceLength = source.size();
    const std::string file = ModuleFile(module);

    Write("main.vss.vsb", file);
    EXPECT_EQ(Run("./skyvale main.vss"), Outcome{"compiled 4\n"});
    EXPECT_EQ(Play(Printing("source")), Outcome{"compiled 4\n"});
    EXPECT_EQ(Play(Printing("edited")), Outcome{"edited\n"});

    Write("main.vss.vsb", file.substr(0, file.size() - 20));
    EXPECT_EQ(Play(Printing("source")), Outcome{"source\n"});
    // Whole, but with a return that jumps out of the code instead.
    module.Instructions.Records().back() = velkarn::Instr_JMP(5000);
    Write("main.vss.vsb", ModuleFile(module));
    EXPECT_EQ(Play(Printing("source")), Outcome{"source\n"});
    fs::remove("main.vss");
    ExpectFailure(Run("./skyvale main.vss"), "EVelkarnVerificationException", "");
}

// Files made by hand that the released program ran into a crash before the check of their code refused them. Each
// initialises a global, and calls a function that may use it while something else changes it.
TEST_F(ProgramTest, RefusesACompiledFileThatWouldCrashTheMachine) {
    using namespace velkarn;
    constexpr TVelkarnRegister A = 2, B = 3;
    constexpr TVelkarnStackOperand global{scModule, 0};
    HostEngine engine;
    TVelkarnModule& module =
        engine.LoadModuleFromStream("loadlibrary \"core.std\"\nint n = length(\"hello\");", "main");
    const auto& length = *module.HostFunctions.at(0);
    const struct {
        const char* What;
        TVelkarnInstructionArray Code;
        std::vector<TVelkarnFixup> HostFunctionRefs;
    } cases[] = {
        // g = "" (after which the straight way ends); f(); g = length("hello"); f(); g = "", with f adding g to itself.
        {"a host routine's result over a global already shown to a call",
         {Instr_STR_S(), Instr_JMP(3), Instr_JMP(4), Instr_JMP(2), Instr_CALL(11, 1, 0, 0), Instr_STRL_S(0),
          Instr_XCALL(&length), Instr_CALL(11, 1, 0, 0), Instr_STR_S(), Instr_MOVES_S(global), Instr_JMP(-2),
          Instr_COPYS(global, A), Instr_ADDS(A, A, A), Instr_CLR(A), Instr_RET()},
         {{6 * sizeof(TVelkarnInstruction) + 2, 0}}},
        // An argument block, into which a function called while it is filled writes an int.
        {"an argument block overwritten by a call",
         {Instr_VASTART(4, false), Instr_INT(1, A), Instr_CALL(5, A, 0, 0), Instr_VA_I32(A), Instr_JMP(-2),
          Instr_INT(5, B), Instr_MOVER_S(B, global), Instr_RET()},
         {}},
    };
    for (const auto& [what, code, refs] : cases) {
        module.Instructions.Clear();
        module.Instructions.AddInstructions(code);
        module.HostFunctionRefs = refs;
        Write("main.vss.vsb", ModuleFile(module));
        ExpectFailure(Run("./skyvale main.vss"), "EVelkarnVerificationException", "Corrupted file.");
    }
}

// A file of 15 KB whose initialisation code pushes 100,000 globals and then makes 100,000 calls, each of which may use
// all of them. It is checked and run, and only then found to lack the functions that the program calls.
TEST_F(ProgramTest, StartsACompiledFileWhoseCallsMayEachUseManyGlobals) {
    using namespace velkarn;
    HostEngine engine;
    TVelkarnModule& module = engine.LoadModuleFromStream("loadlibrary \"core.std\"\n", "main");
    constexpr int32_t Globals = 100'000;
    TVelkarnInstructionArray code(Globals, Instr_INT_S(7));
    code.insert(code.end(), Globals, Instr_CALL(2 * Globals + 1, 1, 0, 0));
    code.push_back(Instr_JMP(-2));
    code.push_back(Instr_RET());
    module.Instructions.Clear();
    module.Instructions.AddInstructions(code);
    Write("main.vss.vsb", ModuleFile(module));
    ExpectFailure(Run("./skyvale main.vss"), "EVelkarnException", "Could not find function 'INITIALIZE'");
}

// Two files that the loader accepts, though the compiler makes neither: each runs as its instructions say.
TEST_F(ProgramTest, RunsACompiledFileAsItsInstructionsSay) {
    HostEngine engine;
    const Script script{R"(string f() { return "hello"; } void g() { string s = f(); })",
                        R"(printf("%s\n", f()); g(); printf("done\n");)"};
    velkarn::TVelkarnModule& module = engine.LoadModuleFromStream(std::string(script), "main");
    const std::span<velkarn::TVelkarnInstruction> code = module.Instructions.Records();
    const auto find = [&](velkarn::TVelkarnInstructionCode first, velkarn::TVelkarnInstructionCode second) {
        for (size_t index = 0; index + 2 < code.size(); ++index)
            if (code[index].Code() == first && code[index + 1].Code() == second)
                return index;
        ADD_FAILURE() << "no such instructions";
        return size_t{0};
    };
    const size_t f = find(velkarn::tiSTRL_S, velkarn::tiRET), g = find(velkarn::tiCALL, velkarn::tiPOP_S);
    const std::vector<velkarn::TVelkarnInstruction> compiled(code.begin(), code.end());

    // f pushes an int over its string before it returns.
    code[f + 1] = velkarn::Instr_INT_S(0x4141414141);
    code[f + 2] = velkarn::Instr_RET();
    Write("main.vss.vsb", ModuleFile(module));
    EXPECT_EQ(Run("./skyvale main.vss"), (Outcome{"hello\ndone\n"}));

    // g moves the result of f into its own entry, which the move drops.
    std::ranges::copy(compiled, code.begin());
    code[g + 1] = velkarn::Instr_MOVES_S({velkarn::scLocals, 0});
    Write("main.vss.vsb", ModuleFile(module));
    EXPECT_EQ(Run("./skyvale main.vss"), (Outcome{"hello\ndone\n"}));
}

// A file that fills every register and makes many calls that each keep them all, which the compiler could make of no
// source, is accepted and its initialisation code runs; then the program finds no function to call.
TEST_F(ProgramTest, StartsAFileOfManyCallsThatSaveEveryRegister) {
    using namespace velkarn;
    HostEngine engine;
    TVelkarnModule& module = engine.LoadModuleFromStream(R"(string s = "crafted";)", "main");
    constexpr TVelkarnRegister Highest = RegisterCount - 1;
    TVelkarnInstructionArray code;
    for (TVelkarnRegister number = 0; number <= Highest; ++number)
        code.push_back(Instr_STRL(0, number));
    for (int call = 0; call < 20'000; ++call)
        code.push_back(Instr_CALL(0, Highest, 0, 0));
    for (TVelkarnRegister number = 0; number <= Highest; ++number)
        code.push_back(Instr_COPYR_ST(number));
    code.push_back(Instr_JMP(int32_t(code.size()) + 2));
    for (TVelkarnInstruction& instruction : code)
        if (instruction.Code() == tiCALL)
            instruction.SetTarget(int32_t(code.size()));
    code.push_back(Instr_RET());
    module.Instructions.Clear();
    module.Instructions.AddInstructions(code);
    Write("main.vss.vsb", ModuleFile(module));
    ExpectFailure(Run("./skyvale main.vss"), "EVelkarnException", "Could not find function 'INITIALIZE'");
}

TEST_F(ProgramTest, ReportsAScriptThatIsNotThere) {
    ExpectFailure(Run(), "Exception", "No script file specified.");
    Write("main.vss", Script{});
    ExpectFailure(Run("./skyvale other"), "EVelkarnException", "Could not find module 'other'.");
}

TEST_F(ProgramTest, ReportsAWindowThatCannotBeOpened) {
    Write("main.vss", Printing("started"));
    ExpectFailure(Run("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ./skyvale"), "Exception",
                  "there is no display");
    Write("config.cfg", "-5\n200\n");
    ExpectFailure(Run(), "Exception", "Could not open a window of -5 x 200 with 16 bits");
}

TEST_F(ProgramTest, ReportsAScriptThatCannotBeStarted) {
    const std::string initialize = "public void initialize() {}", render = "public void render() {}";
    const struct {
        std::string Source, ClassName, Message;
    } cases[] = {
        {"\nint x = ;", "EVelkarnException", "Could not compile module 'main': \"main(2|"},
        {"loadlibrary \"nothing\"", "EVelkarnException", "Could not load library 'nothing'."},
        {"void initialize() {}", "EVelkarnException", "'INITIALIZE' in module 'main'. It must be declared public."},
        {initialize, "EVelkarnException", "'RENDER'"},
        {initialize + render, "EVelkarnException", "'UPDATE'"},
        {initialize + render + "public void update() {}", "EVelkarnRuntimeException",
         "Invalid parameter count (got 1, expected 0)."},
        {initialize + render + "public void update(string s) {}", "EVelkarnRuntimeException",
         "Incompatible parameter #0"},
    };
    for (const auto& [source, className, message] : cases) {
        SCOPED_TRACE(source);
        Write("main.vss", source);
        ExpectFailure(Run(), className, message);
    }
}

TEST_F(ProgramTest, ReportsAnErrorOfARunningScript) {
    const std::pair<const char*, const char*> cases[] = {
        {"zero = 1 div zero;", "EDivByZero ('Division by zero') in module main at code line 4."},
        {"svSprite none; none.draw();", "holds no object"},
        {"svVector none; sprite.position = none; sprite.draw();",
         "Cannot set svSprite.Position to a variable without an object."},
        {"TMouseLayer none; input.mouse = none;", "Cannot set TInputLayer.Mouse to"},
    };
    for (const auto& [mistake, message] : cases) {
        SCOPED_TRACE(mistake);
        ExpectFailure(Play({"int zero; svSprite sprite = svSprite.new();",
                            R"(sprite.loadfromfile("lost.png"); printf("before\n");)", mistake}),
                      "EVelkarnRuntimeExecutionException", message, "before\n");
        EXPECT_THAT(Log(), HasSubstr("File not found: " + fs::absolute("lost.png").string()));
    }
    ExpectFailure(Play({"int zero; svTimer timer = svTimer.new(); int x = 1 mod zero;"}),
                  "EVelkarnRuntimeExecutionException", "Division by zero");
}

// A grey picture as a 24-bit BMP file.
std::string PictureFile(int width, int height) {
    const std::string pixels(std::size_t{3} * width * height, '\x80');
    return "BM" + BytesOf(54 + pixels.size(), 4) + BytesOf(0, 4) + BytesOf(54, 4) + BytesOf(40, 4) + BytesOf(width, 4) +
           BytesOf(height, 4) + BytesOf(1, 2) + BytesOf(24, 2) + std::string(24, '\0') + pixels;
}

TEST_F(ProgramTest, ReportsAScriptThatTakesMemoryWithoutEnd) {
    // The program, the display's driver and the script's memory must fit into a machine of 4 GB.
    constexpr size_t SmallMachine = size_t{3} << 30;
    fs::copy_file(SKYVALE_TEST_FONT, "font.ttf");
    Write("picture.bmp", PictureFile(512, 512));
    Write("tone.wav", ToneFile(1000, 2600)); // a megabyte
    const auto keeping = [](const std::string& type, const std::string& file) {
        return Script{"void keep() { " + type + " kept = " + type + ".create(); kept.loadfromfile(\"" + file +
                          "\"); keep(); }",
                      "keep();"};
    };
    const Script cases[] = {
        {"string grow(string s) { return grow(s + \"x\"); }", "grow(\"\");"},
        {"string doubled = \"x\";", "while (1 == 1) doubled = doubled + doubled;"},
        // Objects that keep what they have loaded.
        keeping("svTrueTypeFont", "font.ttf"),
        keeping("svSprite", "picture.bmp"),
        keeping("svSound", "tone.wav"),
        keeping("svMusic", "tone.wav"),
    };
    for (const Script& script : cases) {
        SCOPED_TRACE(script.Globals);
        Write("main.vss", script);
        Start();
        game_->KillAbove(SmallMachine);
        ExpectFailure(Finish(), "EVelkarnRuntimeExecutionException", "EOutOfMemory ('std::bad_alloc')");
    }
}

// What the program holds of a script's text counts, or is cut. Under the address sanitizer the process holds its shadow
// too.
TEST_F(ProgramTest, KeepsWhatItHoldsOfAScriptsTextWithinTheBound) {
    const size_t most = size_t{platform::ResidentSizeIsBounded ? 1 : 2} << 30;
    const struct {
        std::string Use;
        bool RunsOut;
    } cases[] = {
        {"application.caption = big;", true},
        {"application.takescreenshot(big);", false},
        {"sprite.loadfromfile(big); for (int i = 0; i < 500; i++) sprite.draw();", false},
        {"sprite.loadfromfileci(big, 0, 0, 1, 1);", false},
    };
    for (const auto& [use, runsOut] : cases) {
        SCOPED_TRACE(use);
        // Half of the bound.
        Write("main.vss", Script{"string big = \"x\"; svSprite sprite = svSprite.new();",
                                 "for (int i = 0; i < 28; i++) big = big + big;" + use});
        Start();
        game_->KillAbove(most);
        const Outcome outcome = Finish();
        if (runsOut)
            ExpectFailure(outcome, "EVelkarnRuntimeExecutionException", "EOutOfMemory ('std::bad_alloc')");
        else
            EXPECT_EQ(outcome, Outcome{});
        const std::string log = Log();
        EXPECT_LT(log.size(), TsvLogger::MaxSize + 1024);
        EXPECT_THAT(log, EndsWith("End log\n"));
    }
}

// Each colour key that hides other pixels of the same image makes another picture, and another texture.
TEST_F(ProgramTest, CountsTheTexturesOfAPictureUnderEachColourKey) {
    std::string pixels;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++)
            pixels += {'\0', static_cast<char>(y), static_cast<char>(x)};
    Write("picture.bmp", "BM" + BytesOf(54 + pixels.size(), 4) + BytesOf(0, 4) + BytesOf(54, 4) + BytesOf(40, 4) +
                             BytesOf(512, 4) + BytesOf(512, 4) + BytesOf(1, 2) + BytesOf(24, 2) +
                             std::string(24, '\0') + pixels);
    Write("main.vss", Script{R"(void keep(int n) {
        svSprite kept = svSprite.new();
        kept.loadfromfile("picture.bmp");
        kept.settransparencycolor(n mod 256, n div 256, 0);
        kept.draw();
        keep(n + 1);
    })",
                             "keep(0);"});
    Start();
    // Were only their images counted, the sprites would take 1.5 GB before the bound was reached.
    game_->KillAbove(size_t{platform::ResidentSizeIsBounded ? 5 : 8} << 28);
    ExpectFailure(Finish(), "EVelkarnRuntimeExecutionException", "EOutOfMemory ('std::bad_alloc')");
}

// Each kind of file that the program reads whole is judged by its size before it is read, from the open file, and a
// pipe, which has none, is not read.
TEST_F(ProgramTest, RefusesAFileTooLargeForItsKindOrNoFileAtAll) {
    const auto sparse = [](const std::string& name) {
        Write(name, "");
        ASSERT_EQ(truncate(name.c_str(), off_t{2} << 30), 0);
    };
    const auto pipe = [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); };
    const Script printing = Printing("source");

    // A sprite's image.
    sparse("large.png");
    pipe("pipe.png");
    EXPECT_EQ(Play({"svSprite s = svSprite.new();", R"(s.loadfromfile("large.png"); s.loadfromfile("pipe.png");
        s.loadfromfile("../../../../../../../../dev/zero"); printf("%d\n", s.width);)"}),
              Outcome{"0\n"});
    EXPECT_THAT(Log(), AllOf(HasSubstr("large.png: The file is larger than 536870912 bytes\n"),
                             HasSubstr("File not found: " + fs::absolute("pipe.png").string() + "\n"),
                             HasSubstr("dev/zero\n")));

    // A script.
    sparse("large.vss");
    pipe("pipe.vss");
    ExpectFailure(Run("./skyvale large.vss"), "EVelkarnException", "Could not find module 'large.vss'.");
    ExpectFailure(Run("./skyvale pipe.vss"), "EVelkarnException", "Could not find module 'pipe.vss'.");

    // A compiled module, which is then passed over for its source.
    Write("main.vss", printing);
    sparse("main.vss.vsb");
    EXPECT_EQ(Run(), Outcome{"source\n"});
    fs::remove("main.vss.vsb");
    pipe("main.vss.vsb");
    EXPECT_EQ(Run(), Outcome{"source\n"});

    // The configuration.
    sparse("skyvale.cfg");
    ExpectFailure(Run(), "EFOpenError", "Cannot open configuration file 'skyvale.cfg'.");
    fs::remove("skyvale.cfg");
    pipe("skyvale.cfg");
    EXPECT_EQ(Run(), Outcome{"source\n"});
}

// What a font keeps and draws counts against the bound: here neither goes far past it, and the game goes on.
TEST_F(ProgramTest, KeepsTextWithinTheBoundOfMemory) {
    constexpr size_t SmallMachine = size_t{1} << 30;
    fs::copy_file(SKYVALE_TEST_FONT, "font.ttf");
    // Twelve fonts at the largest size, each drawing characters of its own, one to a line.
    std::string fonts, drawing;
    for (int font = 0; font < 12; font++) {
        const std::string name = "font" + std::to_string(font);
        std::string lines;
        for (int character = 0x100 + 48 * font; character < 0x130 + 48 * font; character++) // in UTF-8
            lines +=
                std::string{static_cast<char>(0xC0 | character >> 6), static_cast<char>(0x80 | (character & 0x3F))} +
                "\\\\n";
        fonts += "svTrueTypeFont " + name + " = svTrueTypeFont.create();";
        drawing += name + ".loadfromfiles(\"font.ttf\", 2048); " + name + ".textout(0, 0, \"" + lines + "\");";
    }
    const Script cases[] = {
        {fonts, "", drawing},
        // A text of 128 MiB, all line breaks.
        {"svTrueTypeFont font = svTrueTypeFont.create(); string breaks = \"\\\\n\";",
         "font.loadfromfile(\"font.ttf\"); while (length(breaks) < 134217728) breaks = breaks + breaks;",
         "font.textout(0, 0, breaks);"},
    };
    for (const Script& script : cases) {
        SCOPED_TRACE(script.Globals);
        Write("main.vss", script);
        Start();
        game_->KillAbove(SmallMachine);
        EXPECT_EQ(Finish(), Outcome{});
        EXPECT_THAT(Log(), Not(HasSubstr("Error")));
    }
}

} // namespace
} // namespace skyvale
