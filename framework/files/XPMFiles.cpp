// An XPM file is C source whose strings are, in order: the width, the height, the number of colours and the
// characters of each pixel; a line for each colour, its characters and then pairs of a kind of display and a colour
// for it; and a row of characters for each row of pixels. Nothing outside the strings counts, and C comments may hold
// quotes.
#include "framework/files/XPMFiles.h"

#include "framework/files/NewSurfaces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace skyvale {

namespace {

constexpr std::uint32_t Transparent = 0xFFFFFFFF;

// The strings, without their quotes.
std::vector<std::string_view> Strings(std::string_view bytes) {
    std::vector<std::string_view> strings;
    std::size_t comment = bytes.find("/*");
    for (std::size_t at = 0;;) {
        const std::size_t start = bytes.find('"', at);
        if (comment < start) {
            const std::size_t end = bytes.find("*/", comment + 2);
            if (end == std::string_view::npos)
                break;
            at = end + 2;
            comment = bytes.find("/*", at);
            continue;
        }
        const std::size_t end = start == std::string_view::npos ? start : bytes.find('"', start + 1);
        if (end == std::string_view::npos)
            break;
        strings.push_back(bytes.substr(start + 1, end - start - 1));
        at = end + 1;
        if (comment < at)
            comment = bytes.find("/*", at);
    }
    return strings;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// R in the lowest byte; `Transparent` for None; nothing for a colour that is not known.
std::optional<std::uint32_t> ParseColor(std::string_view name) {
    if (SameLetters(name, "None"))
        return Transparent;
    if (!name.empty() && name[0] == '#') {
        const std::string_view digits = name.substr(1);
        const std::size_t each = digits.size() / 3;
        if (each < 1 || each > 4 || digits.size() % 3 != 0)
            return std::nullopt;
        std::uint32_t color = 0;
        for (int i = 0; i < 3; i++) {
            unsigned value = 0;
            const char* first = digits.data() + i * each;
            if (std::from_chars(first, first + each, value, 16).ptr != first + each)
                return std::nullopt;
            // The highest eight bits; a single digit stands for itself twice.
            const unsigned byte = each == 1 ? value * 0x11 : value >> 4 * (each - 2);
            color |= byte << 8 * i;
        }
        return color;
    }
    static constexpr std::pair<std::string_view, std::uint32_t> Named[] = {
        {"black", 0x000000},    {"white", 0xFFFFFF},    {"red", 0x0000FF},       {"green", 0x00FF00},
        {"blue", 0xFF0000},     {"yellow", 0x00FFFF},   {"cyan", 0xFFFF00},      {"magenta", 0xFF00FF},
        {"gray", 0xBEBEBE},     {"grey", 0xBEBEBE},     {"orange", 0x00A5FF},    {"purple", 0xF020A0},
        {"brown", 0x2A2AA5},    {"pink", 0xCBC0FF},     {"navy", 0x800000},      {"maroon", 0x6030B0},
        {"darkgray", 0xA9A9A9}, {"darkgrey", 0xA9A9A9}, {"lightgray", 0xD3D3D3}, {"lightgrey", 0xD3D3D3},
    };
    for (const auto& [known, color] : Named)
        if (SameLetters(name, known))
            return color;
    return std::nullopt;
}

// The colour for the first kind of display that the line gives one for: colour, grey, four greys, or black and white.
// A symbolic name does not count.
std::optional<std::uint32_t> ColorOf(std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    const auto isKind = [](std::string_view word) {
        return word == "c" || word == "g" || word == "g4" || word == "m" || word == "s";
    };
    for (std::size_t i = 0; i < words.size(); i++) {
        if (!isKind(words[i]) || words[i] == "s")
            continue;
        // A name may have blanks in it, up to the next kind of display.
        std::string name;
        for (std::size_t j = i + 1; j < words.size() && !isKind(words[j]); j++)
            name.append(words[j]);
        return ParseColor(name);
    }
    return std::nullopt;
}

} // namespace

Surface DecodeXPM(std::string_view bytes) {
    const std::vector<std::string_view> strings = Strings(bytes);
    const std::vector<std::string_view> sizes = strings.empty() ? std::vector<std::string_view>() : Words(strings[0]);
    std::int64_t numbers[4] = {};
    for (int i = 0; i < 4; i++) {
        const char* end = i < std::ssize(sizes) ? sizes[i].data() + sizes[i].size() : nullptr;
        const auto read = end ? std::from_chars(sizes[i].data(), end, numbers[i]) : std::from_chars_result{};
        if (!end || read.ptr != end || read.ec != std::errc())
            return Damaged("XPM");
    }
    const std::int64_t width = numbers[0], height = numbers[1], count = numbers[2], keyLength = numbers[3];
    const std::int64_t strung = std::ssize(strings);
    if (width < 1 || height < 1 || count < 1 || count > strung || height > strung || keyLength < 1 || keyLength > 8 ||
        strung < 1 + count + height)
        return Damaged("XPM");

    std::vector<std::uint32_t> colors;
    std::unordered_map<std::string_view, std::uint32_t> keys;
    for (std::int64_t i = 0; i < count; i++) {
        const std::string_view line = strings[1 + i];
        const std::optional<std::uint32_t> color =
            std::ssize(line) > keyLength ? ColorOf(line.substr(keyLength)) : std::nullopt;
        if (!color)
            return Damaged("XPM");
        // A key given twice names its last colour.
        keys[line.substr(0, keyLength)] = static_cast<std::uint32_t>(colors.size());
        colors.push_back(*color);
    }

    const bool indexed = count <= 256;
    Surface image =
        indexed ? NewSurface(width, height, 8, 0, 0, 0, 0, static_cast<int>(count)) : NewRGBASurface(width, height);
    if (!image)
        return nullptr;
    if (indexed) {
        for (std::size_t i = 0; i < colors.size(); i++) {
            const std::uint32_t color = colors[i] == Transparent ? 0 : colors[i];
            image->format->palette->colors[i] = {Uint8(color), Uint8(color >> 8), Uint8(color >> 16), 0};
        }
        const auto none = std::find(colors.begin(), colors.end(), Transparent);
        if (none != colors.end())
            SDL_SetColorKey(image.get(), SDL_SRCCOLORKEY, static_cast<Uint32>(none - colors.begin()));
    }

    // Keys of one character are looked up in a table.
    std::array<std::int32_t, 256> single;
    single.fill(-1);
    if (keyLength == 1)
        for (const auto& [key, index] : keys)
            single[static_cast<std::uint8_t>(key[0])] = static_cast<std::int32_t>(index);
    const auto indexOf = [&](std::string_view row, int x) -> std::int64_t {
        if (keyLength == 1)
            return single[static_cast<std::uint8_t>(row[x])];
        const auto found = keys.find(row.substr(x * keyLength, keyLength));
        return found == keys.end() ? -1 : found->second;
    };
    for (int y = 0; y < image->h; y++) {
        const std::string_view row = strings[1 + count + y];
        if (std::ssize(row) < width * keyLength)
            return Damaged("XPM");
        auto* out = static_cast<std::uint8_t*>(image->pixels) + std::size_t{image->pitch} * y;
        const int w = image->w;
        std::int32_t missing = 0;
        if (indexed && keyLength == 1) {
            const auto* keysOfRow = reinterpret_cast<const std::uint8_t*>(row.data());
            for (int x = 0; x < w; x++) {
                const std::int32_t index = single[keysOfRow[x]];
                missing |= index;
                out[x] = static_cast<std::uint8_t>(index);
            }
        } else {
            for (int x = 0; x < w; x++) {
                const std::int64_t index = indexOf(row, x);
                missing |= index < 0 ? -1 : 0;
                if (index < 0)
                    break;
                if (indexed) {
                    out[x] = static_cast<std::uint8_t>(index);
                } else {
                    const std::uint32_t color = colors[index];
                    const std::uint32_t pixel = color == Transparent ? 0 : color | 0xFF000000;
                    std::memcpy(out + 4 * x, &pixel, 4);
                }
            }
        }
        if (missing < 0)
            return Damaged("XPM");
    }
    return image;
}

} // namespace skyvale
