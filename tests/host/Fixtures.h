// What the host's tests start from: a game's folder with a copy of the real program in it, and a display.
#pragma once

#include "engine/Engine.h"
#include "engine/stdlib/StandardLibraries.h"
#include "host/VelkarnSkyvaleDorvex.h"
#include "platform/Files.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestFiles.h"
#include "tests/support/VirtualDisplay.h"

#include <gmock/gmock.h>

namespace skyvale {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// An engine with the program's libraries, for what needs no window.
struct HostEngine : velkarn::TVelkarn {
    HostEngine() {
        LoadLibrary<velkarn::TVelkarnLibStd>();
        LoadLibrary<velkarn::TVelkarnLibStdIO>();
        LoadLibrary<TLibSkyvaleDorvex>();
    }
};

// A game's source, by the bodies of its functions. Left alone it runs one frame.
struct Script {
    std::string Globals{}, Initialize{}, Render{}, Update = "application.quit();";

    operator std::string() const {
        return "loadlibrary \"core.std\", \"core.std.io\", \"skyvale.dorvex\"\n" + Globals +
               "\npublic void initialize() {" + Initialize + "}\npublic void render() {" + Render +
               "}\npublic void update(float frameTime) {" + Update + "}\n";
    }
};

struct Outcome {
    std::string Output;
    int ExitCode = 0;

    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
        return out << "exit code " << outcome.ExitCode << " after:\n" << outcome.Output;
    }
};

class GameTest : public testing::Test {
protected:
    GameTest() {
        setenv("SDL_AUDIODRIVER", "dummy", true);
        // A sanitizer's finding must not pass for the exit code of a script's error.
        for (const char* options : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            setenv(options, "exitcode=99", true);
        fs::copy_file(SKYVALE_PROGRAM, "skyvale");
    }

    static void Write(const std::string& name, const std::string& text) {
        EXPECT_TRUE(platform::WriteFile(name, text));
    }
    static std::string Log() { return ReadTestFile("skyvale.log").value_or("no log"); }

    // The command is the shell's, so it can have arguments and input.
    void Start(const std::string& command = "./skyvale") {
        game_.reset();
        fs::remove("skyvale.log");
        game_.emplace(std::vector<std::string>{"sh", "-c", "exec " + command});
    }

    std::string NextLine() { return game_->ReadLine().value_or("the end of the output"); }

    // Waits for the game's end.
    Outcome Finish() {
        std::string output;
        while (const std::optional<std::string> line = game_->ReadLine())
            output += *line + '\n';
        return {output, game_->Wait()};
    }

    Outcome Run(const std::string& command = "./skyvale") {
        Start(command);
        return Finish();
    }

    Outcome Play(const Script& script) {
        Write("main.vss", script);
        return Run();
    }

    ScratchDirectory scratch_;
    VirtualDisplay display_;
    std::optional<ChildProcess> game_;
};

} // namespace skyvale
