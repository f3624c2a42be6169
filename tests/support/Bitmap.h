// The pixels of a 24-bit BMP file such as a screenshot.
#pragma once

#include "platform/Files.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <stdexcept>

struct Pixel {
    int R = 0, G = 0, B = 0;

    bool operator==(const Pixel&) const = default;
    // Equal but for the rounding of a blend or a lossy format.
    bool IsNear(Pixel other) const {
        return std::max({std::abs(R - other.R), std::abs(G - other.G), std::abs(B - other.B)}) <= 3;
    }
    friend std::ostream& operator<<(std::ostream& out, Pixel pixel) {
        return out << "rgb(" << pixel.R << ", " << pixel.G << ", " << pixel.B << ")";
    }
};

struct PixelBox {
    int X = 0, Y = 0, W = 0, H = 0;

    bool operator==(const PixelBox&) const = default;
    friend std::ostream& operator<<(std::ostream& out, PixelBox box) {
        return out << box.W << " x " << box.H << " at (" << box.X << ", " << box.Y << ")";
    }
};

class Bitmap {
public:
    explicit Bitmap(const std::string& path) : bytes_(ReadTestFile(path).value_or("")) {
        if (!bytes_.starts_with("BM") || NumberAt(bytes_, 28, 2) != 24)
            throw std::runtime_error(path + " is no 24-bit BMP file");
    }

    bool operator==(const Bitmap&) const = default;
    int Width() const { return NumberAt(bytes_, 18, 4); }
    int Height() const { return NumberAt(bytes_, 22, 4); }

    // Counted from the top left.
    Pixel At(int x, int y) const {
        const int rowSize = (Width() * 3 + 3) / 4 * 4;
        const int rgb = NumberAt(bytes_, NumberAt(bytes_, 10, 4) + (Height() - 1 - y) * rowSize + x * 3, 3);
        return {rgb >> 16, rgb >> 8 & 255, rgb & 255};
    }

    // The smallest box round all that is not of the background's colour; all zero when there is nothing else.
    PixelBox Drawn(Pixel background = {}) const {
        return Find({0, 0, Width(), Height()}, [=](Pixel pixel) { return pixel != background; });
    }

    // The same for the pixels of some kind within an area.
    template <typename Predicate>
    PixelBox Find(PixelBox area, Predicate isOfKind) const {
        int left = Width(), top = Height(), right = 0, bottom = 0;
        for (int y = area.Y; y < area.Y + area.H; y++)
            for (int x = area.X; x < area.X + area.W; x++)
                if (isOfKind(At(x, y))) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = y + 1;
                }
        return right == 0 ? PixelBox{} : PixelBox{left, top, right - left, bottom - top};
    }

private:
    std::string bytes_;
};
