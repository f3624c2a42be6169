// write_seeds OUTPUT FOLDER...: fills OUTPUT with the inputs from which the fuzzers start, in a folder for each. They
// are made from the scripts in the given folders and from a few random programs.
#include "platform/Files.h"
#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/RandomProgram.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestFiles.h"

#include <set>
#include <sstream>

namespace velkarn {
namespace {

namespace fs = std::filesystem;

// The other scripts know nothing of the modules that a FuzzEngine can import.
constexpr const char* Importers[] = {R"(loadmodule "circle")", R"(
loadlibrary "core.std", "test"
loadmodule "shared"
public Node last = Leaf.create();
public string run(float part) {
    for (int i = 0; i < 3; i++) count++;
    title = twice(first.tag("!"));
    return format("%s %d %g", title, sum(count, first.Number), half * part);
}
)"};

// Copies and writes over nodes and counts them, which shows when each is let go of.
constexpr const char* Lifetimes = R"(
loadlibrary "core.std", "test"
public int keep(Node given) {
    Node a = Node.new(1, "a");
    Node b = a;
    a = Node.new(2, b.label + given.label);
    int before = nodes();
    b = given;
    a.next = b;
    return before * 100 + nodes() * 10 + a.next.number;
}
)";

class Seeds {
public:
    void AddScript(const std::string& source) {
        sources_.insert(source);
        AddFormats(source);
        // Code as the compiler leaves it has other shapes than optimised code.
        for (const uint32_t flags : {0u, uint32_t{cfOptimize}}) {
            FuzzEngine engine;
            if (TVelkarnModule* module = engine.TryLoad(source, flags); module && CanBeLoadedFromFile(*module)) {
                // Changes to a compressed body seldom get past zlib, so one such file is enough.
                if (modules_.empty())
                    AddModule(ModuleFile(*module));
                module->Compress = false;
                AddModule(ModuleFile(*module));
            }
        }
    }

    void Write(const fs::path& output) const {
        Write(output / "source", sources_);
        Write(output / "module", modules_);
        Write(output / "code", modules_);
        Write(output / "format", formats_);
    }

private:
    // The loader must accept each one, or the fuzzer would start from files that never reach the machine.
    void AddModule(std::string file) {
        Require(FuzzEngine().TryLoad(file), "the loader accepts each file that is made of a script");
        modules_.insert(std::move(file));
    }

    void AddFormats(const std::string& source) {
        std::istringstream stream(source);
        for (std::string piece; std::getline(stream, piece, '"');)
            if (piece.find('%') != std::string::npos && piece.find('\n') == std::string::npos)
                for (const char* elements : {"\n12\n$8000000000000000\n-3", "\n-1234.5\n1e308\nnan", "\ntext\n@"})
                    formats_.insert(piece + elements);
    }

    static void Write(const fs::path& folder, const std::set<std::string>& inputs) {
        fs::create_directories(folder);
        int number = 0;
        for (const std::string& input : inputs)
            Require(platform::WriteFile(folder / std::to_string(number++), input), "a seed can be written");
    }

    std::set<std::string> sources_, modules_, formats_;
};

} // namespace
} // namespace velkarn

int main(int count, char** arguments) {
    using namespace velkarn;
    Require(count >= 2, "an output folder is given");
    Seeds seeds;
    for (const char* source : Importers)
        seeds.AddScript(source);
    seeds.AddScript(Lifetimes);
    for (uint64_t seed = 0; seed < 20; ++seed)
        seeds.AddScript(RandomProgram(seed).Shared);
    for (const char* folder : std::span(arguments + 2, count - 2))
        if (fs::exists(folder))
            for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder))
                if (file.path().extension() == SourceExtension)
                    seeds.AddScript(ReadTestFile(file.path()).value());
    seeds.Write(arguments[1]);
}
