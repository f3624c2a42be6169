#include "framework/Screenshot.h"

#include "framework/Surfaces.h"
#include "platform/Files.h"

#include <GL/gl.h>
#include <algorithm>

namespace skyvale {

namespace {

Surface ReadBackBuffer(int width, int height) {
    Surface image(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0));
    if (!image)
        return nullptr;
    glPixelStorei(GL_PACK_ALIGNMENT, 4); // As SDL pads its rows.
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, image->pixels);

    // OpenGL begins with the bottom row and SDL with the top one.
    const auto row = [&](int y) { return static_cast<char*>(image->pixels) + y * image->pitch; };
    for (int y = 0; y < height / 2; y++)
        std::swap_ranges(row(y), row(y + 1), row(height - 1 - y));
    return image;
}

} // namespace

bool SaveBackBuffer(const std::string& path, int width, int height) {
    // The system would stop reading the name at a zero byte and replace another file.
    if (path.find('\0') != std::string::npos)
        return false;
    const Surface image = ReadBackBuffer(width, height);
    if (!image)
        return false;

    // Encoded in memory, because SDL does not notice every write to a file that fails.
    constexpr int RoomForHeaders = 256;
    std::string bytes(RoomForHeaders + image->pitch * height, '\0');
    const Owned<SDL_RWops, SDL_FreeRW> stream(SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!stream || SDL_SaveBMP_RW(image.get(), stream.get(), 0) != 0)
        return false;
    bytes.resize(SDL_RWtell(stream.get()));
    return platform::WriteFile(path, bytes);
}

} // namespace skyvale
