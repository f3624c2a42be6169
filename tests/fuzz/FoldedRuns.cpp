/*
 * Runs one module file twice, with and without folding, and compares what the two runs write to a
 * captured console. Results, errors and node counts all become text there, so whatever is to be
 * compared must be printed, and whatever differs from engine to engine must be kept out. The first
 * line that differs ends up in the exception.
 */
#include "tests/fuzz/FoldedRuns.h"

#include "tests/fuzz/ChildRun.h"
#include "tests/fuzz/FuzzEngine.h"
#include "tests/support/CapturedConsole.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace velkarn {
namespace {

// For both runs. Code that the check accepts can loop for ever, and then nothing is compared; so can the benchmarks,
// which take longer than that under the sanitizers.
constexpr std::chrono::seconds RunLimit{1};

std::string Describe(const TVelkarnValue& value) {
    const TVelkarnTypeSpec type = ValueTypeSpec(value);
    if (type.Is(btInt))
        return "int " + std::to_string(value.IntValue());
    if (type.Is(btFloat)) {
        char text[32];
        // In hexadecimal, results one bit apart differ: 0.1 + 0.2 gives 0x1.3333333333334p-2, and
        // 0.3 gives 0x1.3333333333333p-2.
        std::snprintf(text, sizeof text, "%a", value.FloatValue()); // every bit of it
        return std::string("float ") + text;
    }
    if (type.Is(btString))
        return "string \"" + value.StringValue() + '"';
    // Only the type and whether there is an instance, as an address would differ between the two
    // runs.
    if (type.Kind == tkExtended)
        return TypeSpecToString(type) + (value.Instance() ? "" : " null");
    return TypeSpecToString(type);
}

// Other than zero, and cheap: a string that has a cell, and an int that keeps loops over it short.
TVelkarnValue ArgumentOf(const TVelkarnTypeSpec& type, bool zero) {
    if (zero || type.Kind != tkBuiltIn)
        return InitValueFromTypeSpec(type);
    switch (type.BuiltInType) {
    case btInt: return MakeIntValue(3);
    case btFloat: return MakeFloatValue(-2.5);
    case btString: return MakeStringValue("ab");
    case btUnknown: return MakeStringValue("any");
    default: return {};
    }
}

// Without the host's pointers in instruction operands, which differ from engine to engine.
void Show(const Exception& error) {
    // Takes nine hexadecimal digits or more, so a short operand such as [$0x10] stays in the text
    // and is compared.
    static const std::regex Pointer(R"(\[\$0x[0-9A-Fa-f]{9,}\])");
    std::cout << error.ClassName() << ": " << std::regex_replace(error.what(), Pointer, "[pointer]") << '\n';
}

void CallEveryFunction(FuzzEngine& engine, std::vector<TVelkarnValue>& results) {
    for (int32_t index = 0; index < engine.ModuleCount(); ++index)
        for (const TVelkarnFunction& function : engine.GetModule(index).PublicFunctions)
            for (const bool zero : {true, false}) {
                // Without parameters the second pass would only repeat the first.
                if (!zero && function.Prototype.empty())
                    break;
                std::vector<TVelkarnValue> arguments;
                for (const TVelkarnTypeSpec& type : function.Prototype)
                    arguments.push_back(ArgumentOf(type, zero));
                std::cout << function.Name << ": " << std::flush;
                try {
                    // A call that throws adds nothing, so back() is this call's own result.
                    results.push_back(function.Call(std::move(arguments)));
                    std::cout << Describe(results.back()) << '\n';
                } catch (const Exception& error) {
                    Show(error);
                }
            }
}

// The line at which the two differ.
void RequireSame(const std::string& unfolded, const std::string& folded) {
    if (folded == unfolded)
        return;
    // For "a\nbc\n" and "a\nbd\n" the common part is "a\nb", so start is 2 and the line number 2.
    // If no line break is shared, rfind gives npos, and adding 1 wraps to 0.
    const std::string_view common(unfolded.begin(), std::ranges::mismatch(unfolded, folded).in1);
    const size_t start = common.rfind('\n') + 1;
    const auto line = [&](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
    throw std::logic_error("Folding changes what the module does. Line " +
                           std::to_string(std::ranges::count(common, '\n') + 1) + " of what it shows is\n" +
                           line(folded) + "\nwith folding, and\n" + line(unfolded) + "\nwithout.");
}

} // namespace

std::string TranscriptOf(std::string_view file, TVelkarnFolding folding) {
    // Nodes may be alive already, so both counts below are relative to this one.
    const int nodes = Node::Alive;
    const CapturedConsole console;
    {
        FuzzEngine engine;
        Require(engine.TryLoad(file), "the file loads again");
        std::vector<TVelkarnValue> results;
        try {
            engine.InstallVirtualMachine(folding);
            std::cout << "initialised\n";
            CallEveryFunction(engine, results);
            engine.ReleaseVirtualMachine();
        } catch (const Exception& error) {
            Show(error);
        }
        // Must come before the count, or nodes held only by results would be counted as left over.
        results.clear();
        std::cout << "nodes after the machine: " << Node::Alive - nodes << '\n';
    }
    Require(Node::Alive == nodes, "no node outlives the engine");
    return console.Output();
}

void RequireFoldingKeepsMeaning(std::string_view file) {
    // C++ leaves open which transcript is made first, so neither run may rely on state left by the
    // other.
    RunInChild([&] { RequireSame(TranscriptOf(file, TVelkarnFolding::Off), TranscriptOf(file, TVelkarnFolding::On)); },
               RunLimit);
}

} // namespace velkarn
