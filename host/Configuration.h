// The configuration file: the window's width, height, colour depth and fullscreen flag, one to a line.
#pragma once

#include <string_view>

namespace skyvale {

struct Configuration {
    int Width = 800;
    int Height = 480;
    int Bits = 16;
    bool Fullscreen = false;

    bool operator==(const Configuration&) const = default;
};

// A line that is missing or does not parse keeps its default. Blanks round a value do not count.
Configuration ParseConfiguration(std::string_view text);

} // namespace skyvale
