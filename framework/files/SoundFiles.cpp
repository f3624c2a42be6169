/*
 * Decides what the mixer may decode in place of a sound file, and holds the byte and limit helpers
 * that the format checks share. PrepareSoundFile picks a check by the first four bytes: WAV and
 * FORM files come back rewritten, VOC files and unrecognised ones unchanged, and a failed check
 * gives a reason with no bytes. Little and Big read numbers in either byte order through NumberAt,
 * and Chunk writes them.
 */
#include "framework/files/SoundFiles.h"

#include "framework/files/SoundFileChecks.h"

namespace skyvale {

namespace sound_files {

namespace {

constexpr double LowestRate = 1000, HighestRate = 768000;

std::uint32_t NumberAt(std::string_view bytes, std::size_t offset, int width, bool lowFirst) {
    std::uint32_t number = 0;
    // Builds from the highest byte down: the bytes 34 12 read lowest first give 12, then 34, so
    // 0x1234.
    for (int i = 0; i < width; i++) {
        const std::size_t at = offset + (lowFirst ? width - 1 - i : i);
        number = number << 8 | (at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0);
    }
    return number;
}

} // namespace

std::uint32_t Little(std::string_view bytes, std::size_t offset, int width) {
    return NumberAt(bytes, offset, width, true);
}

std::uint32_t Big(std::string_view bytes, std::size_t offset, int width) {
    return NumberAt(bytes, offset, width, false);
}

std::string Chunk(std::string_view name, std::string_view body, bool lowFirst) {
    const auto size = static_cast<std::uint32_t>(body.size());
    std::string chunk(name);
    // A size of 0x0102 is written 02 01 00 00 lowest first. No padding follows an odd body.
    for (int i = 0; i < 4; i++)
        chunk += static_cast<char>(size >> 8 * (lowFirst ? i : 3 - i));
    return chunk.append(body);
}

bool IsPlayableRate(double rate) {
    return rate >= LowestRate && rate <= HighestRate;
}

bool IsPlayableLayout(std::uint32_t channels) {
    return channels == 1 || (channels % 2 == 0 && channels >= 2 && channels <= 8);
}

} // namespace sound_files

MixerInput PrepareSoundFile(std::string file) {
    using namespace sound_files;
    const auto rewritten = [](std::optional<std::string> bytes, const char* format) {
        return bytes ? MixerInput{std::move(*bytes), {}}
                     : MixerInput{{}, std::string("The file is damaged, or no plain ") + format + " file"};
    };
    const std::string_view bytes = file;
    // The mixer goes by these four bytes alone.
    if (bytes.starts_with("RIFF") || bytes.starts_with("WAVE"))
        return rewritten(CheckWave(bytes), "WAV");
    if (bytes.starts_with("FORM"))
        return rewritten(CheckForm(bytes), "AIFF");
    if (bytes.starts_with("Crea") && !IsPlainVoc(bytes))
        return {{}, "The file is damaged, or no plain VOC file"};
    // The view in bytes looks into file, so it must not be used after this move.
    return {std::move(file), {}};
}

} // namespace skyvale
