// Any file, given to a game as an image, a font, a sound or a piece of music, is either refused with a line in the
// log or drawn or played without a crash or a hang. It goes through the framework's own loaders, as a script's file
// does. Which kind of asset a fuzzer feeds is fixed when it is built, so that each kind can have a time of its own.
// The fuzzer of calls takes its input for calls instead: sounds and music loaded, played, paused, stopped and dropped
// in any order while the audio thread mixes them.
#include "framework/AppContainer.h"
#include "framework/Logger.h"
#include "framework/Music.h"
#include "framework/Sound.h"
#include "framework/Sprite.h"
#include "framework/TrueTypeFont.h"
#include "platform/Files.h"
#include "tests/support/VirtualDisplay.h"

#include <atomic>
#include <thread>

// A report of UBSan's says how the fault was reached, as those of ASan do.
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

namespace skyvale {
namespace {

enum class Kind { Image, Font, Sound, Music, Calls };
constexpr Kind Fed = Kind::SKYVALE_ASSET_KIND;
constexpr bool Draws = Fed == Kind::Image || Fed == Kind::Font;

} // namespace
} // namespace skyvale

// An allocation that cannot be had fails, as it would in a game: decoders that are asked for an absurd size report
// that cleanly. The sound libraries are built without frame pointers, so only the slow unwinder follows an
// allocation back into them, to the functions by which their own leaks are known; the OpenGL driver allocates too
// much for it.
extern "C" const char* __asan_default_options() {
    return skyvale::Draws ? "allocator_may_return_null=1"
                          : "allocator_may_return_null=1:fast_unwind_on_malloc=0:malloc_context_size=10";
}

namespace skyvale {
namespace {

// Mixed buffers, counted on the audio thread.
std::atomic<unsigned> mixes = 0;

// The fuzzer's own directory for the files that it writes, gone at its end. Unlike a test's, it is not the current
// one, as the fuzzer's inputs may be named relative to that.
class Directory {
public:
    Directory() {
        std::string pattern = std::filesystem::temp_directory_path() / "skyvale-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("Cannot create " + pattern);
        path_ = pattern;
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What a game has while it runs: a window for what is drawn, and the sound device, here SDL's dummy one.
class Stage {
public:
    Stage() {
        log_.SetFileName(directory_.Path() / "asset.log");
        setenv("SDL_AUDIODRIVER", "dummy", true);
        if (Draws)
            display_.emplace();
        else
            setenv("SDL_VIDEODRIVER", "dummy", true);
        if (!(Draws ? app_.CreateWindow(320, 240, 32, false) : app_.Initialize()) || !ActiveMixer())
            throw std::runtime_error("The fuzzer cannot start the framework: " + app_.WindowError());
        if (Draws)
            ActiveWindow()->LimitFrameRate = false;
        Mix_SetPostMix([](void*, Uint8*, int) { mixes++; }, nullptr);
    }

    // The file's name as a game gives it, relative to the program. Only its extension tells a TGA file.
    std::string Write(std::string_view bytes, const char* extension) const {
        const std::filesystem::path path = directory_.Path() / (std::string("asset.") + extension);
        if (!platform::WriteFile(path, bytes))
            throw std::runtime_error("The fuzzer cannot write " + path.string());
        return std::filesystem::relative(path, platform::ExecutablePath().parent_path());
    }

    template <typename Draw>
    static void Frame(Draw draw) {
        ActiveWindow()->BeginScene();
        draw();
        ActiveWindow()->EndScene();
    }

    // Until the mixer has mixed a buffer with what was last started. Starting waits for a mix that is under way, so
    // any that ends after this call began after the start. A decoder that hangs holds it up for ever, which the
    // fuzzer's time limit turns into a finding.
    static void AwaitMix() {
        const unsigned before = mixes;
        while (mixes == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    Directory directory_;
    // Started first, so that it outlives the application, which saves it at its end.
    TsvLogger& log_ = TsvLogger::GetInstance();
    std::optional<VirtualDisplay> display_;
    TAppContainer app_;
};

void DrawImage(const Stage& stage, std::string_view bytes) {
    for (const char* extension : {"img", "tga"}) {
        TsvSprite sprite;
        if (!sprite.LoadFromFile(stage.Write(bytes, extension)))
            continue;
        Stage::Frame([&] {
            sprite.Draw();
            sprite.SetTransparencyPoint({0, 0});
            sprite.Rotation = 30;
            sprite.Scale = {2.5, 0.5};
            sprite.Draw();
        });
        return;
    }
}

void DrawText(const Stage& stage, std::string_view bytes) {
    const std::string name = stage.Write(bytes, "ttf");
    struct Setting {
        int Points;
        int Style;
        TsvQuality Quality;
    };
    constexpr Setting Settings[] = {{9, 0, TsvQuality::Solid},
                                    {40, TsvTrueTypeFont::Bold | TsvTrueTypeFont::Italic, TsvQuality::Blended},
                                    {200, TsvTrueTypeFont::Underline, TsvQuality::Solid},
                                    {2048, TsvTrueTypeFont::Italic, TsvQuality::Blended}};
    for (const auto& [points, style, quality] : Settings) {
        TsvTrueTypeFont font;
        if (!font.LoadFromFile(name, points))
            return;
        font.SetStyle(style);
        font.Quality = quality;
        Stage::Frame([&] {
            font.TextOut({5, 5, 0},
                         "The quick brown fox jumps over the lazy dog.\\nAVAWAY Ta fi \xC3\xA9\xC3\xB1 \xCE\xA9");
        });
    }
}

void PlaySound(const Stage& stage, std::string_view bytes) {
    TsvSound sound;
    if (!sound.LoadFromFile(stage.Write(bytes, "wav")))
        return;
    sound.Play();
    Stage::AwaitMix();
    sound.Stop();
}

// Each byte is a call: its low two bits pick one of two sounds or two pieces of music, the next three the call, and
// the highest three the file for a load, among good and hostile files of every kind.
void MakeCalls(const Stage& stage, std::string_view calls) {
    static const std::vector<std::string> files = [&] {
        const std::filesystem::path seeds = platform::ExecutablePath().parent_path() / "seeds" / "music";
        std::vector<std::string> names;
        for (const char* seed : {"wav-pcm-16-bits", "ogg-vorbis", "flac", "mp3", "mod-protracker", "it-impulse-tracker",
                                 "midi-format-1", "hostile-wav-rate-1"}) {
            const std::optional<std::string> bytes = platform::ReadFile(seeds / seed, 1 << 20);
            if (!bytes)
                throw std::runtime_error("The fuzzer of calls needs the seeds of music: " + (seeds / seed).string());
            names.push_back(stage.Write(*bytes, seed));
        }
        return names;
    }();
    std::unique_ptr<TsvSound> sounds[2];
    std::unique_ptr<TsvMusic> pieces[2];
    for (const char call : calls) {
        const auto byte = static_cast<unsigned char>(call);
        const int which = byte & 1, action = byte >> 2 & 7;
        const std::string& file = files[byte >> 5];
        if (byte & 2) {
            std::unique_ptr<TsvMusic>& music = pieces[which];
            if (!music)
                music = std::make_unique<TsvMusic>();
            switch (action) {
            case 0: music->LoadFromFile(file); break;
            case 1: music->Play(static_cast<int>(byte >> 5) - 1); break;
            case 2: music->Pause(); break;
            case 3: music->Stop(); break;
            case 4: music.reset(); break;
            case 5: music->SetPosition(byte >> 5); break;
            case 6: music->SetVolume(static_cast<std::int8_t>(byte << 1)); break;
            default: music->Detach(); music.reset();
            }
        } else {
            std::unique_ptr<TsvSound>& sound = sounds[which];
            if (!sound)
                sound = std::make_unique<TsvSound>();
            switch (action) {
            case 0: sound->LoadFromFile(file); break;
            case 1:
            case 2: sound->Play(); break;
            case 3: sound->Stop(); break;
            case 4: sound.reset(); break;
            case 5:
            case 6: std::this_thread::sleep_for(std::chrono::milliseconds(1)); break; // a frame
            default: sound->Detach(); sound.reset();
            }
        }
    }
    Stage::AwaitMix();
    for (auto& music : pieces)
        if (music)
            music->Stop();
    TsvSound().Stop();
}

void PlayMusic(const Stage& stage, std::string_view bytes) {
    TsvMusic music;
    if (!music.LoadFromFile(stage.Write(bytes, "mus")))
        return;
    music.Play(1);
    Stage::AwaitMix();
    music.Stop();
}

} // namespace
} // namespace skyvale

// Made before the first input, whose allocations would otherwise make LeakSanitizer stop every thread while the
// window's and the sound device's are still starting, which it does not always survive. Its construction ends after
// the log's, so that it ends before the log does.
const skyvale::Stage& TheStage() {
    static const skyvale::Stage stage;
    return stage;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheStage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    using namespace skyvale;
    const std::string_view bytes(data, size);
    try {
        switch (Fed) {
        case Kind::Image: DrawImage(TheStage(), bytes); break;
        case Kind::Font: DrawText(TheStage(), bytes); break;
        case Kind::Sound: PlaySound(TheStage(), bytes); break;
        case Kind::Music: PlayMusic(TheStage(), bytes); break;
        case Kind::Calls: MakeCalls(TheStage(), bytes); break;
        }
    } catch (const std::bad_alloc&) {
        // What the bound of the memory refuses ends a game with a report, as it should.
    }
    return 0;
}
