// Colours, points, vectors and rectangles: plain values.
#pragma once

#include <cstdint>

namespace skyvale {

// Plain aggregates that start at zero, each with a `constexpr` maker that fills the fields in
// order and checks nothing.
struct TsvColor {
    std::uint8_t R = 0, G = 0, B = 0;
};
struct TsvColorRGBA {
    // A default colour has an A of 0, so blending by alpha leaves it invisible.
    std::uint8_t R = 0, G = 0, B = 0, A = 0;
};
struct TsvPoint {
    int X = 0, Y = 0;
};
struct TsvFloatPoint {
    float X = 0, Y = 0;
};
struct TsvVector {
    int X = 0, Y = 0, Z = 0;
};
struct TsvFloatVector {
    float X = 0, Y = 0, Z = 0;
};
struct TsvRect {
    // W and H are lengths, not a far corner: X = 10 with W = 5 reaches to 15.
    int X = 0, Y = 0, W = 0, H = 0;
};

constexpr TsvColor MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b};
}
constexpr TsvColorRGBA MakeColorRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {r, g, b, a};
}
constexpr TsvPoint MakePoint(int x, int y) {
    return {x, y};
}
constexpr TsvFloatPoint MakeFloatPoint(float x, float y) {
    return {x, y};
}
constexpr TsvVector MakeVector(int x, int y, int z) {
    return {x, y, z};
}
constexpr TsvFloatVector MakeFloatVector(float x, float y, float z) {
    return {x, y, z};
}
constexpr TsvRect MakeRect(int x, int y, int w, int h) {
    return {x, y, w, h};
}

} // namespace skyvale
