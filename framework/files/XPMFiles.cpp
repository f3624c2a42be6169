// SDL_image reads past the strings of a damaged XPM file, so they are found and counted here, and it is handed them
// only when they hold the whole picture.
#include "framework/files/XPMFiles.h"

#include "framework/Split.h"

#include <SDL_image.h>
#include <algorithm>
#include <set>
#include <sstream>

namespace skyvale {

// The sizes come first, then a string for each colour, then one for each row.
Surface DecodeXPM(std::string_view bytes) {
    std::vector<std::string> pieces = Split(std::string(bytes), '"', false, false);
    std::vector<char*> strings;
    for (std::size_t i = 1; i < pieces.size(); i += 2)
        strings.push_back(pieces[i].data());

    int width = 0, height = 0, colors = 0, keyLength = 0;
    if (!strings.empty())
        std::istringstream(strings[0]) >> width >> height >> colors >> keyLength;
    const std::int64_t count = std::int64_t{1} + colors + height;
    const auto damaged = [] {
        SDL_SetError("The XPM file is damaged");
        return nullptr;
    };
    if (std::min({colors, keyLength}) < 1 || !FitsRGBASurface(width, height) || std::ssize(strings) < count)
        return damaged();

    std::set<std::string_view> keys;
    for (int i = 1; i <= colors; i++) {
        const std::string_view color = strings[i];
        if (std::ssize(color) <= keyLength)
            return damaged();
        keys.insert(color.substr(0, keyLength));
    }
    for (int y = 0; y < height; y++) {
        std::string_view row = strings[1 + colors + y];
        for (int x = 0; x < width; x++, row.remove_prefix(keyLength))
            if (!keys.contains(row.substr(0, keyLength)))
                return damaged();
    }
    return Surface(IMG_ReadXPMFromArray(strings.data()));
}

} // namespace skyvale
