// The script classes that carry plain numbers.
#pragma once

#include "host/ScriptClass.h"

namespace skyvale {

// Two whole numbers, kept as given. The other classes here follow the same pattern.
struct svPoint final : ScriptClass<svPoint> {
    static constexpr const char* ClassName = "svPoint";

    int32_t X, Y;

    // The defaults serve the inherited Create, which passes no arguments, so a script's "create"
    // gives 0 and 0.
    explicit svPoint(int32_t x = 0, int32_t y = 0) : X(x), Y(y) {}
    // Hides the New of ScriptClass, whose GetStaticMethodList takes Self::New; "new" therefore
    // needs both numbers, while "create" still needs none.
    static auto New(int32_t x, int32_t y) { return MakeHeld<svPoint>(x, y); }

    static void GetPropertyList(TVelkarnProperties& properties) {
        // Bound to the field itself, with no function in between to check or adjust a value.
        properties.Add("X", &svPoint::X);
        properties.Add("Y", &svPoint::Y);
    }
};

struct svfPoint final : ScriptClass<svfPoint> {
    static constexpr const char* ClassName = "svfPoint";

    // Fractions such as 0.5 are kept, but whole numbers are exact without gaps only up to
    // 16777216.
    float X, Y;

    explicit svfPoint(float x = 0, float y = 0) : X(x), Y(y) {}
    static auto New(float x, float y) { return MakeHeld<svfPoint>(x, y); }

    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("X", &svfPoint::X);
        properties.Add("Y", &svfPoint::Y);
    }
};

struct svVector final : ScriptClass<svVector> {
    static constexpr const char* ClassName = "svVector";

    int32_t X, Y, Z;

    // As "new" goes through the static New below, which has no defaults, a script must give it all
    // three numbers.
    explicit svVector(int32_t x = 0, int32_t y = 0, int32_t z = 0) : X(x), Y(y), Z(z) {}
    static auto New(int32_t x, int32_t y, int32_t z) { return MakeHeld<svVector>(x, y, z); }

    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("X", &svVector::X);
        properties.Add("Y", &svVector::Y);
        properties.Add("Z", &svVector::Z);
    }
};

struct svColor final : ScriptClass<svColor> {
    static constexpr const char* ClassName = "svColor";

    // One byte each, so 0 to 255, and there is no alpha; the GUI layer's "box" takes that as an
    // argument of its own.
    uint8_t R, G, B;

    explicit svColor(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) : R(r), G(g), B(b) {}
    static auto New(uint8_t r, uint8_t g, uint8_t b) { return MakeHeld<svColor>(r, g, b); }

    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("R", &svColor::R);
        properties.Add("G", &svColor::G);
        properties.Add("B", &svColor::B);
    }
};

struct svRect final : ScriptClass<svRect> {
    static constexpr const char* ClassName = "svRect";

    int32_t X, Y, W, H;

    // Nothing is checked or put in order here: a negative W or H stays as it is.
    explicit svRect(int32_t x = 0, int32_t y = 0, int32_t w = 0, int32_t h = 0) : X(x), Y(y), W(w), H(h) {}
    static auto New(int32_t x, int32_t y, int32_t w, int32_t h) { return MakeHeld<svRect>(x, y, w, h); }

    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("X", &svRect::X);
        properties.Add("Y", &svRect::Y);
        properties.Add("W", &svRect::W);
        properties.Add("H", &svRect::H);
    }
};

} // namespace skyvale
