// Tracker modules (MOD, S3M, XM, IT and the other kinds that libopenmpt reads), rendered by libopenmpt.
#include "framework/files/AudioFiles.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>

namespace skyvale {

namespace {

class ModuleDecoder final : public AudioDecoder {
public:
    explicit ModuleDecoder(openmpt_module* module, std::size_t fileSize) : module_(module), fileSize_(fileSize) {}
    ModuleDecoder(const ModuleDecoder&) = delete;
    ModuleDecoder& operator=(const ModuleDecoder&) = delete;
    ~ModuleDecoder() override { openmpt_module_destroy(module_); }

    std::size_t Read(std::vector<std::int16_t>& samples, AudioFormat& format) override {
        format = {RenderRate, 2};
        samples.resize(BlockSamples);
        const std::size_t frames =
            openmpt_module_read_interleaved_stereo(module_, RenderRate, BlockSamples / 2, samples.data());
        samples.resize(std::min(frames, BlockSamples / 2) * 2);
        return samples.size() / 2;
    }

    bool Rewind() override {
        openmpt_module_set_position_seconds(module_, 0);
        return true;
    }

    // A module's position is the number of an entry of its order list, as games have always given it.
    void Seek(double order) override {
        if (order >= 0 && order < openmpt_module_get_num_orders(module_))
            openmpt_module_set_position_order_row(module_, static_cast<std::int32_t>(order), 0);
    }

    // The samples of a module are unpacked as it is loaded. Some kinds pack them, by a few times at most.
    std::size_t StateBytes() const override { return 4 * fileSize_ + (1 << 20); }

private:
    openmpt_module* module_;
    std::size_t fileSize_;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenModule(const std::shared_ptr<const std::string>& bytes, std::string& refusal) {
    // Modules whose samples are compressed as MP3 or Vorbis unpack to any size: they are not read.
    if (bytes->starts_with("MO3")) {
        refusal = "Compressed MO3 modules are not played";
        return nullptr;
    }
    int error = 0;
    const char* message = nullptr;
    // Games play a module from its beginning: the lengths of its other songs are not worked out as it loads.
    constexpr openmpt_module_initial_ctl Settings[] = {{"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    openmpt_module* module =
        openmpt_module_create_from_memory2(bytes->data(), bytes->size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &error, &message, Settings);
    if (!module) {
        refusal = message && *message ? message : "The file is of no format that is read";
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    return std::make_unique<ModuleDecoder>(module, bytes->size());
}

} // namespace skyvale
