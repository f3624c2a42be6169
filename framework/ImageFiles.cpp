// SDL_image crashes or hangs on some damaged GIF and XPM files, so those two are looked at before it sees them.
#include "framework/ImageFiles.h"

#include "framework/Split.h"
#include "platform/Files.h"

#include <SDL_image.h>
#include <set>
#include <sstream>

namespace skyvale {

namespace {

SDL_Surface* Damaged() {
    SDL_SetError("The image is damaged");
    return nullptr;
}

// Whether the blocks lead to a first picture of a size that a surface can have.
bool GIFHasPicture(const std::string& bytes) {
    const auto byte = [&](std::size_t at) { return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0; };
    const auto side = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
    const int flags = byte(10);
    const std::size_t paletteSize = flags & 0x80 ? 6 << (flags & 7) : 0;
    for (std::size_t at = 13 + paletteSize; at < bytes.size(); at++) {
        if (byte(at) == ',')
            return side(at + 5) >= 1 && side(at + 5) <= MaxSurfaceWidth && side(at + 7) >= 1;
        if (byte(at) == '!') // An extension: a label, then pieces that each begin with their length.
            for (at += 2; byte(at) != 0;)
                at += 1 + byte(at);
    }
    return false;
}

// The file is C source with an array of strings: the sizes, a string for each colour, then one for each row.
SDL_Surface* DecodeXPM(const std::string& bytes) {
    std::vector<std::string> pieces = Split(bytes, '"', false, false);
    std::vector<char*> strings;
    for (std::size_t i = 1; i < pieces.size(); i += 2)
        strings.push_back(pieces[i].data());

    int width = 0, height = 0, colors = 0, keyLength = 0;
    if (!strings.empty())
        std::istringstream(strings[0]) >> width >> height >> colors >> keyLength;
    const std::int64_t count = std::int64_t{1} + colors + height;
    if (std::min({width, height, colors, keyLength}) < 1 || width > MaxSurfaceWidth || std::ssize(strings) < count)
        return Damaged();

    std::set<std::string_view> keys;
    for (int i = 1; i <= colors; i++) {
        const std::string_view color = strings[i];
        if (std::ssize(color) <= keyLength)
            return Damaged();
        keys.insert(color.substr(0, keyLength));
    }
    for (int y = 0; y < height; y++) {
        std::string_view row = strings[1 + colors + y];
        for (int x = 0; x < width; x++, row.remove_prefix(keyLength))
            if (!keys.contains(row.substr(0, keyLength)))
                return Damaged();
    }
    return IMG_ReadXPMFromArray(strings.data());
}

SDL_Surface* Decode(const char* path) {
    const std::string bytes = platform::ReadFile(path).value_or("");
    if (bytes.starts_with("/* XPM */"))
        return DecodeXPM(bytes);
    if (bytes.starts_with("GIF") && !GIFHasPicture(bytes))
        return Damaged();
    return IMG_Load(path);
}

} // namespace

Surface LoadSurface(const char* path) {
    Surface image(Decode(path));
    if (!image || image->w < 1 || image->h < 1)
        return nullptr;
    // A surface has one colour key. The file's own becomes alpha, so that it is not lost when the game sets another.
    return image->flags & SDL_SRCCOLORKEY ? CopyAsRGBA(*image) : std::move(image);
}

} // namespace skyvale
