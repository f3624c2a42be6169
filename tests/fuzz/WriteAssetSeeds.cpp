// write_asset_seeds OUTPUT FONT: fills OUTPUT/image, font, sound and music with the inputs from which the assets'
// fuzzers start. FONT is a TrueType font of the system's. Each file must load as what it is, through the loaders
// that games use, or the fuzzers would start from files that reach no decoder.
#include "framework/AppContainer.h"
#include "framework/Music.h"
#include "framework/Sound.h"
#include "framework/TrueTypeFont.h"
#include "framework/files/ImageFiles.h"
#include "platform/Files.h"
#include "tests/fuzz/AssetSeeds.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestFiles.h"

#include <cstdlib>
#include <functional>
#include <iostream>

// The libraries are built without frame pointers, so only the slow unwinder follows an allocation back into them,
// to the functions by which their own leaks are known.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0:malloc_context_size=10";
}

namespace skyvale {

namespace fs = std::filesystem;

std::string Encoded(const std::string& command, const std::string& input, const std::string& extension) {
    const ScratchDirectory scratch;
    if (!platform::WriteFile("in." + extension, input) || std::system((command + " 2>&1").c_str()) != 0)
        throw std::runtime_error("Cannot run " + command);
    return ReadTestFile("out").value_or("");
}

namespace {

void Require(bool condition, const std::string& claim) {
    if (!condition)
        throw std::runtime_error("It is not true that " + claim + ".");
}

// Each file under a name that a game could give it, relative to the program.
void Write(const fs::path& folder, const SeedFiles& seeds, const std::function<bool(const std::string&)>& loads) {
    fs::create_directories(folder);
    std::string refused;
    for (const auto& [name, bytes] : seeds) {
        const fs::path path = fs::absolute(folder / name);
        Require(platform::WriteFile(path, bytes), path.string() + " can be written");
        if (!loads(path))
            refused += " " + name;
    }
    Require(refused.empty(), "every seed in " + folder.string() + " loads, as these do not:" + refused);
}

} // namespace
} // namespace skyvale

int main(int count, char** arguments) {
    using namespace skyvale;
    if (count != 3) {
        std::cerr << "Usage: write_asset_seeds OUTPUT FONT\n";
        return 2;
    }
    const fs::path output = fs::absolute(arguments[1]);
    const std::string font = arguments[2];
    try {
        const ScratchDirectory scratch; // for the log
        setenv("SDL_VIDEODRIVER", "dummy", true);
        setenv("SDL_AUDIODRIVER", "dummy", true);
        TAppContainer app;
        Require(app.Initialize() && ActiveMixer(), "the framework starts");
        const auto named = [](const std::string& path) {
            return fs::relative(path, platform::ExecutablePath().parent_path()).string();
        };
        Write(output / "image", ImageSeeds(), [&](const std::string& path) {
            // Seeds of the formats that are not read must be refused; those of shapes have a size of their own.
            const std::string name = fs::path(path).filename();
            const Surface image = LoadSurface(path.c_str());
            if (name.starts_with("refused-"))
                return !image;
            return image && (name.starts_with("shape-") || (image->w == SeedWidth && image->h == SeedHeight));
        });
        Write(output / "font", FontSeeds(font), [&](const std::string& path) {
            TsvTrueTypeFont loaded;
            return loaded.LoadFromFile(named(path), 20) && loaded.GetWidth("Hi") > 0;
        });
        Write(output / "sound", SoundSeeds(),
              [&](const std::string& path) { return TsvSound().LoadFromFile(named(path)); });
        Write(output / "music", MusicSeeds(),
              [&](const std::string& path) { return TsvMusic().LoadFromFile(named(path)); });
        const SeedFiles hostile = HostileAudioSeeds();
        Write(output / "sound", hostile, [](const std::string&) { return true; });
        Write(output / "music", hostile, [](const std::string&) { return true; });
        // Calls on two sounds and two pieces of music, a byte each.
        Write(output / "calls",
              {{"load-play-drop", std::string("\x00\x01\x04\x05\x18\x1C\x3A\x3B\x06\x07\x10\x11", 12)},
               {"switch-music", "\x22\x26\x42\x46\x62\x66\x23\x83\x87\xC3\xE7"},
               {"pause-seek-volume", "\xA2\xA6\x0A\x16\x0E\x1A\x06\x12\x1E"}},
              [](const std::string&) { return true; });
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
