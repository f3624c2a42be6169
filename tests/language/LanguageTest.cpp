// Runs every script in this folder, and those in the tour of the language, in each way that must not change what it
// does. A script says what that is in its comments:
//
//     // expect: text          the next line of its output
//     // expect error: text    the compile error or run-time error that this line causes
//     // input: text           the next line that it reads
#include "platform/Files.h"
#include "tests/support/CapturedConsole.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestLibrary.h"

#include <gtest/gtest.h>

#include <map>

namespace velkarn {
namespace {

const std::filesystem::path Root = SKYVALE_SOURCE_DIR;
const std::filesystem::path Folder = Root / "tests/language";

// Source texts or compiled-module files, by the names that import them. The program is "main".
using Modules = std::map<std::string, std::string>;

// From after the first opening up to the last closing, or to the end. Nothing if there is no opening.
std::optional<std::string> Between(const std::string& text, std::string_view opening, std::string_view closing = "") {
    const size_t start = text.find(opening);
    if (start == std::string::npos)
        return std::nullopt;
    return text.substr(0, text.rfind(closing)).substr(start + opening.size());
}

std::string ErrorLine(int line, const std::string& message) {
    return "error in line " + std::to_string(line) + ": " + message + "\n";
}

struct Expectation {
    explicit Expectation(const std::string& script) {
        std::istringstream lines(script);
        std::string line, error;
        for (int number = 1; std::getline(lines, line); ++number) {
            if (const auto output = Between(line, "// expect: "))
                Transcript += *output + "\n";
            else if (const auto message = Between(line, "// expect error: "))
                error = ErrorLine(number, *message);
            else if (const auto input = Between(line, "// input: "))
                Input += *input + "\n";
        }
        Transcript += error;
    }

    std::string Input, Transcript;
};

// Leaves out the column of a compile error, and the instruction of a run-time error, which depends on the optimizer.
std::string Summary(const std::string& error) {
    if (const auto report = Between(error, "\"main(", "\"."))
        return ErrorLine(std::stoi(*report), Between(*report, "): ").value());
    if (const auto line = Between(error, " in module main at code line "))
        return ErrorLine(std::stoi(*line), Between(error, " ('", "')").value());
    return error;
}

// Gives the output and then the error. The modules that were loaded come back as compiled-module files.
std::string Transcript(const Modules& modules, uint32_t flags, TVelkarnFolding folding, const std::string& input,
                       Modules& files) {
    const CapturedConsole console(input);
    try {
        TestEngine engine;
        engine.OnRequireModule = [&](TVelkarn&, const std::string& name) {
            return &engine.LoadModuleFromStream(modules.at(name), name, {}, flags);
        };
        const TVelkarnFunction* main = engine.FindModule("main", true)->FindPublicFunction("MAIN");
        if (!main)
            return "The script has no main function.";
        for (int32_t index = 0; index < engine.ModuleCount(); ++index)
            files[engine.GetModule(index).Name] = ModuleFile(engine.GetModule(index));
        engine.InstallVirtualMachine(folding);
        main->Call();
        return console.Output();
    } catch (const Exception& error) {
        return console.Output() + Summary(error.what());
    }
}

void Check(const Modules& sources) {
    const Expectation expected(sources.at("main"));
    ASSERT_NE(expected.Transcript, "") << "The script expects nothing.";
    for (const bool optimize : {false, true}) {
        for (const TVelkarnFolding folding : {TVelkarnFolding::Off, TVelkarnFolding::On}) {
            SCOPED_TRACE(testing::Message()
                         << "optimizer " << optimize << ", folding " << (folding == TVelkarnFolding::On));
            Modules files, unused;
            ASSERT_EQ(Transcript(sources, optimize ? +cfOptimize : 0, folding, expected.Input, files),
                      expected.Transcript);
            if (!files.empty()) {
                ASSERT_EQ(Transcript(files, 0, folding, expected.Input, unused), expected.Transcript) << "from files";
            }
            ASSERT_EQ(Node::Alive, 0);
        }
    }
}

Modules ScriptsIn(const std::filesystem::path& folder) {
    Modules scripts;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == SourceExtension)
            scripts[entry.path().stem()] = ReadTestFile(entry.path()).value();
    return scripts;
}

using Script = testing::TestWithParam<Modules::value_type>;

TEST_P(Script, DoesWhatItsCommentsSay) {
    Modules sources = ScriptsIn(Folder / "modules");
    sources["main"] = GetParam().second;
    Check(sources);
}

INSTANTIATE_TEST_SUITE_P(Language, Script, testing::ValuesIn(ScriptsIn(Folder)),
                         [](const auto& script) { return script.param.first; });

// A block that begins with a comment such as "// score.vss" is a module for the blocks after it.
TEST(LanguageTour, EveryScriptDoesWhatItsCommentsSay) {
    const std::string tour = ReadTestFile(Root / "docs/language.md").value(), fence = "```vss\n";
    Modules sources;
    for (size_t start = 0; (start = tour.find(fence, start)) != std::string::npos;) {
        start += fence.size();
        const std::string script = tour.substr(start, tour.find("```", start) - start);
        SCOPED_TRACE(script);
        const std::string name = script.starts_with("// ") ? Between(script, "// ", ".vss\n").value() : "main";
        sources[name] = script;
        if (name == "main")
            Check(sources);
    }
    EXPECT_TRUE(sources.contains("main"));
}

} // namespace
} // namespace velkarn
