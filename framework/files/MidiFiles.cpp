// MIDI files, played by FluidSynth with the General MIDI sound font that the system has installed. The synthesizer
// keeps to the sample clock of what it renders: it starts no thread of its own.
#include "framework/files/AudioFiles.h"
#include "platform/Memory.h"

#include <fluidsynth.h>

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>

namespace skyvale {

namespace {

// Where Debian's sound font packages put a General MIDI font, the system's choice first.
constexpr std::array SoundFonts = {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                   "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3"};

// The sound font, and how much of the memory it takes once loaded: its samples, which a compressed font holds at
// about a tenth of their size.
struct SoundFont {
    std::string Path;
    std::size_t Bytes = 0;
};

std::optional<SoundFont> FindSoundFont() {
    for (const char* path : SoundFonts) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > 0)
            return SoundFont{path, static_cast<std::size_t>(size) * (std::string_view(path).ends_with("3") ? 10 : 1)};
    }
    return std::nullopt;
}

class MidiDecoder final : public AudioDecoder {
public:
    MidiDecoder(const std::shared_ptr<const std::string>& bytes, std::size_t fontBytes)
        : bytes_(bytes), fontBytes_(fontBytes) {}
    MidiDecoder(const MidiDecoder&) = delete;
    MidiDecoder& operator=(const MidiDecoder&) = delete;
    ~MidiDecoder() override {
        if (player_)
            delete_fluid_player(player_);
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
    }

    std::string Open(const std::string& font) {
        static std::once_flag quietened;
        std::call_once(quietened, [] {
            for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; level++)
                fluid_set_log_function(level, nullptr, nullptr);
        });
        settings_ = new_fluid_settings();
        if (!settings_)
            return "The synthesizer cannot start";
        fluid_settings_setnum(settings_, "synth.sample-rate", RenderRate);
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.lock-memory", 0);
        synth_ = new_fluid_synth(settings_);
        if (!synth_ || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED)
            return "The synthesizer cannot load the sound font " + font;
        if (!Rewind())
            return "The synthesizer cannot read the file";
        return {};
    }

    std::size_t Read(std::vector<std::int16_t>& samples, AudioFormat& format) override {
        format = {RenderRate, 2};
        samples.clear();
        if (!player_ || fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING)
            return 0;
        constexpr int Frames = 1024;
        samples.resize(2 * Frames);
        if (fluid_synth_write_s16(synth_, Frames, samples.data(), 0, 2, samples.data(), 1, 2) != FLUID_OK) {
            samples.clear();
            return 0;
        }
        return Frames;
    }

    // The file is read again by a new player: one that has finished cannot start again.
    bool Rewind() override {
        if (player_)
            delete_fluid_player(player_);
        fluid_synth_system_reset(synth_);
        player_ = new_fluid_player(synth_);
        return player_ && fluid_player_add_mem(player_, bytes_->data(), bytes_->size()) == FLUID_OK &&
               fluid_player_play(player_) == FLUID_OK;
    }

    void Seek(double) override {}

    // The player keeps a copy of the file.
    std::size_t StateBytes() const override { return fontBytes_ + 2 * bytes_->size() + (1 << 20); }

private:
    std::shared_ptr<const std::string> bytes_;
    std::size_t fontBytes_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenMidi(const std::shared_ptr<const std::string>& bytes, std::string& refusal) {
    const std::optional<SoundFont> font = FindSoundFont();
    if (!font) {
        refusal = "No General MIDI sound font is installed";
        return nullptr;
    }
    // FluidSynth takes the font's memory as it loads it, so the font is judged before.
    if (!platform::Memory::Fits(font->Bytes)) {
        refusal = "The sound font would take more than the memory that is left";
        return nullptr;
    }
    auto decoder = std::make_unique<MidiDecoder>(bytes, font->Bytes);
    refusal = decoder->Open(font->Path);
    if (!refusal.empty())
        return nullptr;
    return decoder;
}

} // namespace skyvale
