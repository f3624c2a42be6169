#include "framework/files/ImageChecks.h"

#include "framework/Surfaces.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace skyvale {

namespace {

// Reads numbers from the file. A read past its end fails, and so does every check that it is part of.
class Reader {
public:
    explicit Reader(std::string_view bytes, std::size_t at = 0) : bytes_(bytes) { Seek(at); }

    bool Ok() const { return ok_; }
    std::size_t At() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }

    void Seek(std::size_t at) {
        ok_ = ok_ && at <= bytes_.size();
        at_ = ok_ ? at : bytes_.size();
    }
    void Skip(std::size_t count) { Seek(count <= Left() ? at_ + count : bytes_.size() + 1); }

    std::string_view Take(std::size_t count) {
        const std::size_t from = at_;
        Skip(count);
        return ok_ ? bytes_.substr(from, count) : std::string_view();
    }
    std::uint32_t LE(int size) { return Number(size, false); }
    std::uint32_t BE(int size) { return Number(size, true); }

private:
    std::uint32_t Number(int size, bool bigEndian) {
        const std::string_view piece = Take(size);
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < piece.size(); i++)
            number |= std::uint32_t{static_cast<std::uint8_t>(piece[i])} << 8 * (bigEndian ? piece.size() - 1 - i : i);
        return number;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The header that BMP files and the pictures in icons share, as SDL_image reads it.
struct BitmapHeader {
    std::uint32_t Size = 0;
    std::int64_t Width = 0, Height = 0;
    std::uint32_t BitCount = 0, Compression = 0, ColorsUsed = 0;
};

BitmapHeader ReadBitmapHeader(Reader& file) {
    BitmapHeader header;
    header.Size = file.LE(4);
    if (header.Size == 12) {
        header.Width = file.LE(2);
        header.Height = file.LE(2);
        file.LE(2);
        header.BitCount = file.LE(2);
    } else {
        header.Width = static_cast<std::int32_t>(file.LE(4));
        header.Height = static_cast<std::int32_t>(file.LE(4));
        file.LE(2);
        header.BitCount = file.LE(2);
        header.Compression = file.LE(4);
        file.Skip(12);
        header.ColorsUsed = file.LE(4);
        file.LE(4);
    }
    return header;
}

} // namespace

bool CheckBMP(std::string_view bytes) {
    Reader file(bytes, 14);
    const BitmapHeader header = ReadBitmapHeader(file);
    constexpr std::uint32_t RLE8 = 1, RLE4 = 2, BitFields = 3;
    const std::uint32_t bits = header.BitCount;
    const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    const bool packed = header.Compression == RLE8   ? bits == 8
                        : header.Compression == RLE4 ? bits == 4
                                                     : header.Compression == 0 || header.Compression == BitFields;
    return file.Ok() && known && packed && FitsRGBASurface(header.Width, std::abs(header.Height));
}

bool CheckICO(std::string_view bytes) {
    // The decoder takes the picture with the most colours, the first of those that have as many.
    Reader file(bytes, 4);
    const std::uint32_t count = file.LE(2);
    std::uint32_t mostColors = 0, offset = 0;
    for (std::uint32_t i = 0; i < count && file.Ok(); i++) {
        file.Skip(2);
        std::uint32_t colors = file.LE(1);
        colors = colors == 0 ? 256 : colors;
        file.Skip(9);
        const std::uint32_t at = file.LE(4);
        if (colors > mostColors)
            mostColors = colors, offset = at;
    }
    if (!file.Ok())
        return false;
    file.Seek(offset);
    const BitmapHeader header = ReadBitmapHeader(file);
    // Its palette is a table of 256 words on the stack.
    const bool palette =
        header.BitCount == 32 || ((header.BitCount == 1 || header.BitCount == 4 || header.BitCount == 8) &&
                                  header.ColorsUsed <= (1u << header.BitCount));
    return file.Ok() && header.Size == 40 && palette && FitsRGBASurface(header.Width, header.Height / 2);
}

bool CheckJPEG(std::string_view bytes) {
    // The size is in the first frame header; the markers before it each give their length.
    Reader file(bytes, 2);
    while (file.Ok()) {
        if (file.LE(1) != 0xFF)
            continue;
        const std::uint32_t marker = file.LE(1);
        if (marker == 0xFF || marker == 0 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        const std::uint32_t length = file.BE(2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            file.Skip(1);
            const std::uint32_t height = file.BE(2), width = file.BE(2);
            return file.Ok() && FitsRGBASurface(width, height);
        }
        if (length < 2)
            return false;
        file.Skip(length - 2);
    }
    return false;
}

bool CheckLBM(std::string_view bytes) {
    Reader file(bytes, 12);
    std::int64_t width = 0, height = 0;
    while (file.Ok()) {
        const std::string_view id = file.Take(4);
        const std::uint32_t size = file.BE(4);
        if (id == "BODY")
            return file.Ok() && FitsRGBASurface((width + 15) & ~15, height);
        const std::size_t start = file.At();
        if (id == "BMHD") {
            width = file.BE(2);
            height = file.BE(2);
        }
        if (id == "CMAP" && size > 256 * 3) // The palette is read into a table of 256 colours on the stack.
            return false;
        file.Seek(start);
        file.Skip(size + (size & 1));
    }
    return false;
}

bool CheckPCX(std::string_view bytes) {
    Reader file(bytes, 3);
    const std::uint32_t bits = file.LE(1);
    const auto number = [&] { return std::int64_t{static_cast<std::int16_t>(file.LE(2))}; };
    const std::int64_t left = number(), top = number(), right = number(), bottom = number();
    file.Seek(65);
    const std::uint32_t planes = file.LE(1);
    const std::int64_t rowBytes = number(), width = right - left + 1;
    // The decoder unpacks each row into the surface's, whose width in bytes is a multiple of 4.
    const std::int64_t pitch = (width * (bits == 8 && planes == 3 ? 3 : 1) + 3) / 4 * 4;
    return file.Ok() && bytes.size() >= 128 && FitsRGBASurface(width, bottom - top + 1) &&
           rowBytes >= (width * bits + 7) / 8 && planes * rowBytes <= pitch;
}

bool CheckPNM(std::string_view bytes) {
    // Numbers are in text, between blanks and comments that run to the end of the line.
    std::size_t at = 2;
    const auto number = [&] {
        while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#'))
            if (bytes[at++] == '#')
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r')
                    at++;
        std::int64_t value = 0;
        for (; at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && value < 1 << 30; at++)
            value = value * 10 + (bytes[at] - '0');
        return value;
    };
    const std::int64_t width = number(), height = number();
    return FitsRGBASurface(width, height);
}

bool CheckTGA(std::string_view bytes) {
    Reader file(bytes, 12);
    const std::uint32_t width = file.LE(2), height = file.LE(2);
    return file.Ok() && FitsRGBASurface(width, height);
}

bool CheckXV(std::string_view bytes) {
    constexpr std::string_view End = "#END_OF_COMMENTS";
    const std::size_t end = bytes.find(End);
    const std::size_t line = bytes.find('\n', end);
    if (end == std::string_view::npos || line == std::string_view::npos)
        return false;
    int width = 0, height = 0;
    const std::string sizes(bytes.substr(line + 1, 64));
    return std::sscanf(sizes.c_str(), "%d %d", &width, &height) == 2 && FitsRGBASurface(width, height);
}

namespace {

// What SDL_image reads of a GIMP file: every property of the image, its layers and its channels, each layer's
// hierarchy of levels, and every tile of each level, decoded.
class XCFWalk {
public:
    explicit XCFWalk(std::string_view bytes) : file_(bytes, 14) {}

    bool Image() {
        width_ = file_.BE(4);
        height_ = file_.BE(4);
        type_ = file_.BE(4);
        if (!FitsRGBASurface(width_, height_) || type_ > Indexed || !Properties())
            return false;
        std::vector<std::uint32_t> layers = Offsets(), channels = Offsets();
        for (const std::uint32_t layer : layers)
            if (!Layer(layer))
                return false;
        for (const std::uint32_t channel : channels)
            if (!Channel(channel))
                return false;
        return file_.Ok() && compression_ <= RLE;
    }

private:
    static constexpr std::uint32_t Indexed = 2, RLE = 1, TileSide = 64;

    // The decoder reads a known property by its own idea of its length, and skips others by theirs.
    bool Properties() {
        for (;;) {
            const std::uint32_t id = file_.BE(4), length = file_.BE(4);
            if (!file_.Ok() || length > file_.Left())
                return false;
            switch (id) {
            case 0: // The end, which is skipped by its length like an unknown property.
                file_.Skip(length);
                return file_.Ok();
            case 1: { // The colour map, of three bytes a colour.
                colors_ = file_.BE(4);
                if (colors_ > 256 || length != 4 + 3 * colors_)
                    return false;
                file_.Skip(3 * colors_);
                break;
            }
            case 6:
            case 8:
            case 15:
            case 16:
            case 17: { // Opacity, visibility, offsets, colour and compression.
                const std::uint32_t expected = id == 15 ? 8 : id == 16 ? 3 : id == 17 ? 1 : 4;
                if (length != expected)
                    return false;
                if (id == 17)
                    compression_ = file_.BE(1);
                else
                    file_.Skip(length);
                break;
            }
            default: file_.Skip(length);
            }
        }
    }

    // A list that ends in 0.
    std::vector<std::uint32_t> Offsets() {
        std::vector<std::uint32_t> offsets;
        while (const std::uint32_t offset = file_.BE(4))
            offsets.push_back(offset);
        return offsets;
    }

    bool Name() {
        const std::uint32_t length = file_.BE(4);
        file_.Take(length);
        return file_.Ok();
    }

    bool Layer(std::uint32_t offset) {
        file_.Seek(offset);
        file_.Skip(12);
        if (!Name() || !Properties())
            return false;
        const std::uint32_t hierarchy = file_.BE(4);
        file_.BE(4);
        return file_.Ok() && Hierarchy(hierarchy);
    }

    // The decoder draws a channel's levels as it draws a layer's, whenever it takes the channel to be visible, which it
    // does by memory that it never set unless the channel says so; so every channel's levels must be sound.
    bool Channel(std::uint32_t offset) {
        file_.Seek(offset);
        file_.Skip(8);
        if (!Name() || !Properties())
            return false;
        const std::uint32_t hierarchy = file_.BE(4);
        return file_.Ok() && Hierarchy(hierarchy);
    }

    bool Hierarchy(std::uint32_t offset) {
        file_.Seek(offset);
        file_.Skip(8);
        const std::uint32_t bytesPerPixel = file_.BE(4);
        // One or two bytes are a grey or an index, and then an alpha; the decoder writes nothing for other sizes.
        if (bytesPerPixel < 1 || bytesPerPixel > 4)
            return false;
        for (const std::uint32_t level : Offsets())
            if (!Level(level, bytesPerPixel))
                return false;
        return file_.Ok();
    }

    // Each level is drawn into a surface of the image's size, a tile of at most 64 x 64 at a time.
    bool Level(std::uint32_t offset, std::uint32_t bytesPerPixel) {
        file_.Seek(offset);
        // The decoder takes its first tile before it asks whether the level has any, so an empty one is refused.
        const std::uint32_t width = file_.BE(4), height = file_.BE(4);
        if (width < 1 || height < 1 || width > width_ || height > height_)
            return false;
        const std::vector<std::uint32_t> tiles = Offsets();
        std::uint32_t x = 0, y = 0;
        for (std::size_t i = 0; i < tiles.size() && y < height; i++) {
            const std::uint32_t tileWidth = x + TileSide > width ? width % TileSide : TileSide;
            const std::uint32_t tileHeight = y + TileSide > height ? height % TileSide : TileSide;
            const std::uint64_t pixels = std::uint64_t{tileWidth} * tileHeight;
            const bool last = i + 1 == tiles.size();
            if (!last && tiles[i + 1] < tiles[i])
                return false;
            const std::uint64_t length = last ? pixels * 6 : tiles[i + 1] - std::uint64_t{tiles[i]};
            if (!Tile(tiles[i], length, last, pixels, bytesPerPixel))
                return false;
            x += TileSide;
            if (x >= width)
                x = 0, y += TileSide;
        }
        return true;
    }

    bool Tile(std::uint32_t offset, std::uint64_t length, bool last, std::uint64_t pixels,
              std::uint32_t bytesPerPixel) {
        file_.Seek(offset);
        // The decoder reads a tile up to the next, and the last one up to a length that none can need.
        const std::string_view data = file_.Take(std::min<std::uint64_t>(length, file_.Left()));
        if (!file_.Ok() || (!last && data.size() != length))
            return false;
        std::string decoded;
        if (compression_ == RLE) {
            if (!DecodeRLE(data, pixels, bytesPerPixel, decoded))
                return false;
        } else if (data.size() < pixels * bytesPerPixel) {
            return false;
        } else {
            decoded = data.substr(0, pixels * bytesPerPixel);
        }
        // An index must name a colour of the map.
        if (type_ == Indexed && bytesPerPixel <= 2)
            for (std::size_t i = 0; i < decoded.size(); i += bytesPerPixel)
                if (static_cast<std::uint8_t>(decoded[i]) >= colors_)
                    return false;
        return true;
    }

    // Each channel in turn, in runs: a byte below 128 repeats the next byte that many times plus one, a byte from
    // 128 copies 256 minus it bytes, and 127 and 128 take their count from the two bytes that follow.
    static bool DecodeRLE(std::string_view data, std::uint64_t pixels, std::uint32_t bytesPerPixel,
                          std::string& decoded) {
        decoded.assign(pixels * bytesPerPixel, '\0');
        Reader runs(data);
        for (std::uint32_t channel = 0; channel < bytesPerPixel; channel++) {
            for (std::uint64_t done = 0; done < pixels;) {
                const std::uint32_t head = runs.BE(1);
                std::uint64_t length = head >= 128 ? 256 - head : head + 1;
                if (length == 128)
                    length = runs.BE(2);
                if (!runs.Ok() || length > pixels - done)
                    return false;
                const std::string_view values = runs.Take(head >= 128 ? length : 1);
                if (!runs.Ok())
                    return false;
                for (std::uint64_t i = 0; i < length; i++, done++)
                    decoded[done * bytesPerPixel + channel] = values[head >= 128 ? i : 0];
            }
        }
        return true;
    }

    Reader file_;
    std::uint32_t width_ = 0, height_ = 0, type_ = 0, colors_ = 0, compression_ = 0;
};

} // namespace

bool CheckXCF(std::string_view bytes) {
    return XCFWalk(bytes).Image();
}

} // namespace skyvale
