// The checks of the formats that the mixer decodes by itself. Each gives the bytes that the mixer may decode in place
// of the file, or nothing when the file is damaged or a field of it is one that the mixer would misread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skyvale::sound_files {

// The number in `width` bytes at `offset`, lowest or highest byte first. Bytes past the end count as 0.
std::uint32_t Little(std::string_view bytes, std::size_t offset, int width);
std::uint32_t Big(std::string_view bytes, std::size_t offset, int width);

// Whether `count` bytes from `offset` lie within the bytes.
inline bool Holds(std::string_view bytes, std::uint64_t offset, std::uint64_t count) {
    return offset <= bytes.size() && count <= bytes.size() - offset;
}

// The four bytes after a RIFF or IFF file's size, which say what kind of file it is.
inline std::string_view FileKind(std::string_view file) {
    return file.size() >= 12 ? file.substr(8, 4) : std::string_view();
}

// Lower rates crash the mixer's converter or corrupt the heap; higher ones leave a sound of a few samples.
bool IsPlayableRate(double rate);

// The mixer's converter folds 1, 2, 4, 6 or 8 channels into stereo, and plays other counts at the wrong length.
bool IsPlayableLayout(std::uint32_t channels);

// The bodies of the named chunks of a RIFF or IFF file, whose sizes are stored lowest or highest byte first: the first
// chunk of each name counts, in whatever order they come. Nothing when one is missing or a chunk before it reaches past
// the end of the file. A chunk of odd size may be followed by a byte of padding or not.
template <std::size_t Count>
std::optional<std::array<std::string_view, Count>> FindChunks(std::string_view file, bool lowFirst,
                                                              const std::array<std::string_view, Count>& names) {
    constexpr std::size_t FileHeaderSize = 12, ChunkHeaderSize = 8;
    std::array<std::string_view, Count> bodies;
    std::array<bool, Count> found{};
    std::size_t missing = Count;
    for (std::size_t at = FileHeaderSize; missing > 0 && Holds(file, at, ChunkHeaderSize);) {
        const std::string_view name = file.substr(at, 4);
        const std::uint32_t size = lowFirst ? Little(file, at + 4, 4) : Big(file, at + 4, 4);
        at += ChunkHeaderSize;
        if (!Holds(file, at, size))
            return std::nullopt;
        for (std::size_t i = 0; i < Count; i++)
            if (name == names[i] && !found[i]) {
                bodies[i] = file.substr(at, size);
                found[i] = true;
                missing--;
            }
        at += size;
        if (size % 2 && at < file.size() && file[at] == '\0') // Names are letters, so this can only be padding.
            at++;
    }
    if (missing > 0)
        return std::nullopt;
    return bodies;
}

// A chunk of a RIFF or IFF file.
std::string Chunk(std::string_view name, std::string_view body, bool lowFirst);

// WAV files of PCM, MS ADPCM or IMA ADPCM samples, rewritten with nothing but their format and their samples.
std::optional<std::string> CheckWave(std::string_view file);

// AIFF and 8SVX files, rewritten in the same way.
std::optional<std::string> CheckForm(std::string_view file);

// VOC files are handed over as they are: only sounds read them, in one way.
bool IsPlainVoc(std::string_view file);

} // namespace skyvale::sound_files
