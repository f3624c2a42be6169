// The header is "P" and a digit, the width, the height and, but for bitmaps, the largest value, as decimal numbers
// between blanks and comments; a comment runs from '#' to the end of the line, and may follow a number straight away.
// One blank ends the header of the raw kinds (P4 to P6), whose values are bytes, of at most 255, and whose bitmaps have
// eight pixels to a byte. The text kinds (P1 to P3) hold numbers, and
// their bitmaps digits that need no blank between them.
#include "framework/files/PNMFiles.h"

#include "framework/files/NewSurfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace skyvale {

namespace {

class Text {
public:
    explicit Text(std::string_view bytes) : bytes_(bytes) {}

    std::size_t At() const { return at_; }

    // Skips blanks and comments, then reads a number of at most `most`; -1 when there is none or it is larger.
    std::int64_t Number(std::int64_t most, bool oneDigit = false) {
        SkipBlanks();
        std::int64_t value = -1;
        while (at_ < bytes_.size() && IsDigit(bytes_[at_])) {
            value = (value < 0 ? 0 : 10 * value) + (bytes_[at_++] - '0');
            if (value > most)
                return -1;
            if (oneDigit)
                break;
        }
        return value;
    }

    // The one blank that ends a raw header.
    bool EndHeader() {
        if (at_ >= bytes_.size() || !IsBlank(bytes_[at_]))
            return false;
        at_++;
        return true;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    void SkipBlanks() {
        while (at_ < bytes_.size() && (IsBlank(bytes_[at_]) || bytes_[at_] == '#'))
            if (bytes_[at_++] == '#')
                while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r')
                    at_++;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

Surface DecodePNM(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6')
        return Damaged("PNM");
    const int kind = bytes[1] - '0';
    const bool raw = kind >= 4, bitmap = kind % 3 == 1, rgb = kind % 3 == 0;
    Text text(bytes.substr(2));
    const std::int64_t width = text.Number(MaxSurfaceWidth), height = text.Number(MaxSurfaceHeight);
    const std::int64_t most = bitmap ? 1 : text.Number(255);
    if (width < 1 || height < 1 || most < 1 || (raw && !text.EndHeader()))
        return Damaged("PNM");

    Surface image = rgb ? NewRGBSurface(width, height) : NewSurface(width, height, 8, 0, 0, 0, 0, bitmap ? 2 : 256);
    if (!image)
        return nullptr;
    SDL_Color* colors = image->format->palette ? image->format->palette->colors : nullptr;
    if (bitmap)
        colors[0] = {255, 255, 255, 0}, colors[1] = {0, 0, 0, 0};
    else if (colors)
        for (int i = 0; i < 256; i++)
            colors[i] = {Uint8(i), Uint8(i), Uint8(i), 0};

    // Each value becomes a byte, and a value above the largest the brightest.
    std::vector<std::uint8_t> scale;
    if (!bitmap && most != 255) {
        scale.resize(most + 1);
        for (std::int64_t i = 0; i <= most; i++)
            scale[i] = static_cast<std::uint8_t>(i * 255 / most);
    }
    const auto scaled = [&](std::int64_t value) {
        return scale.empty() ? static_cast<std::uint8_t>(value) : scale[std::min(value, most)];
    };

    const std::size_t values = std::size_t(width) * (rgb ? 3 : 1);
    const std::size_t rowBytes = bitmap ? (width + 7) / 8 : values;
    std::string_view data = bytes.substr(2 + text.At());
    if (raw && data.size() < rowBytes * height)
        return Damaged("PNM");
    for (int y = 0; y < image->h; y++) {
        auto* row = static_cast<std::uint8_t*>(image->pixels) + std::size_t{image->pitch} * y;
        if (!raw) {
            for (std::size_t x = 0; x < values; x++) {
                const std::int64_t value = text.Number(bitmap ? 1 : 65535, bitmap);
                if (value < 0)
                    return Damaged("PNM");
                row[x] = bitmap ? static_cast<std::uint8_t>(value) : scaled(value);
            }
            continue;
        }
        const auto* in = reinterpret_cast<const std::uint8_t*>(data.data()) + rowBytes * y;
        if (bitmap)
            for (int x = 0; x < image->w; x++)
                row[x] = in[x / 8] >> (7 - x % 8) & 1;
        else if (scale.empty())
            std::memcpy(row, in, values);
        else
            for (std::size_t x = 0; x < values; x++)
                row[x] = scaled(in[x]);
    }
    return image;
}

} // namespace skyvale
