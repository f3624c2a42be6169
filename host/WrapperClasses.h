// The script classes that own one object of the framework each. What that object keeps in memory counts as the
// script's, so that a script that makes more of them without end stops at the bound of its memory.
#pragma once

#include "engine/values/ScriptMemory.h"
#include "framework/Music.h"
#include "framework/Sound.h"
#include "framework/Sprite.h"
#include "framework/Timer.h"
#include "framework/TrueTypeFont.h"
#include "host/ValueClasses.h"

namespace skyvale {

struct svSprite final : ScriptClass<svSprite> {
    static constexpr const char* ClassName = "svSprite";

    TsvSprite Sprite; // It counts what it keeps itself.
    // Scripts may share these between sprites and keep them longer than the sprite.
    TVelkarnHold<svVector> Position = svVector::Create();
    TVelkarnHold<svPoint> Offset = svPoint::Create();
    TVelkarnHold<svPoint> OffsetRot = svPoint::Create();
    TVelkarnHold<svfPoint> Scale = svfPoint::New(1, 1);
    TVelkarnHold<svColor> Color = svColor::New(255, 255, 255);

    void Move(int32_t dx, int32_t dy);
    void Draw(); // The framework's sprite sees the five objects above only here.

    static void GetPropertyList(TVelkarnProperties& properties);
    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

struct svTimer final : ScriptClass<svTimer> {
    static constexpr const char* ClassName = "svTimer";

    TsvTimer Timer;

    static void GetPropertyList(TVelkarnProperties& properties);
    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

struct svTrueTypeFont final : ScriptClass<svTrueTypeFont> {
    static constexpr const char* ClassName = "svTrueTypeFont";

    TsvTrueTypeFont Font; // which counts what it keeps itself

    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

// Music and sounds play on when their last variable goes.
struct svMusic final : ScriptClass<svMusic> {
    static constexpr const char* ClassName = "svMusic";

    TsvMusic Music; // Counts what it keeps of its file and its decoder by itself.

    ~svMusic() override { Music.Detach(); }

    static void GetPropertyList(TVelkarnProperties& properties);
    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

struct svSound final : ScriptClass<svSound> {
    static constexpr const char* ClassName = "svSound";

    TsvSound Sound; // Counts its samples by itself.

    ~svSound() override { Sound.Detach(); }

    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

} // namespace skyvale
