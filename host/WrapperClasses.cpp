/*
 * Lists by name the properties and methods that scripts find on sprites, timers, fonts, music and
 * sounds. An entry takes the script object as self and passes the request on to the framework
 * object held in it, packing loose numbers into the rectangles, points, vectors and colours which
 * that object expects. Sprites differ: their position, offsets, scale and colour live in script
 * objects of their own, and a change to these reaches the framework's sprite when Draw copies
 * them.
 */
#include "host/WrapperClasses.h"

#include "engine/values/Arithmetic.h"

namespace skyvale {

namespace {

// The size that "loadfromfile" passes, as the script gives a file name alone.
constexpr int DefaultPointSize = 8;

// Adds a property that is a field of the wrapped object.
template <class Wrapper, class Wrapped, class T>
void AddField(TVelkarnProperties& properties, const char* name, Wrapped Wrapper::*object, T Wrapped::*field) {
    // Both lambdas copy the two member pointers, which name a place in a class and not in one
    // object, so they outlive this call and serve whichever object comes in as self.
    const auto get = [=](Wrapper& self) { return self.*object.*field; };
    const auto set = [=](Wrapper& self, T value) { self.*object.*field = value; };
    properties.Add(name, get, set);
}

} // namespace

// Changes the position object itself, so other sprites that share it move too. The framework's
// sprite stays where it was until the next Draw.
void svSprite::Move(int32_t dx, int32_t dy) {
    // A plain + on two int32_t is undefined behaviour when it overflows, and the script chooses dx
    // and dy.
    Position->X = static_cast<int32_t>(velkarn::WrappingAdd(Position->X, dx));
    Position->Y = static_cast<int32_t>(velkarn::WrappingAdd(Position->Y, dy));
}

void svSprite::Draw() {
    // The five copies must come before Sprite.Draw, or the picture would show the values of the
    // draw before. They are made at each draw because a script can change these objects without
    // the sprite being told.
    Sprite.Position = MakeVector(Position->X, Position->Y, Position->Z);
    Sprite.Offset = MakePoint(Offset->X, Offset->Y);
    Sprite.OffsetRot = MakePoint(OffsetRot->X, OffsetRot->Y);
    Sprite.Color = MakeColor(Color->R, Color->G, Color->B);
    Sprite.Scale = MakeFloatPoint(Scale->X, Scale->Y);
    Sprite.Draw();
}

void svSprite::GetPropertyList(TVelkarnProperties& properties) {
    AddPart(properties, "Color", &svSprite::Color);
    AddPart(properties, "Offset", &svSprite::Offset);
    AddPart(properties, "OffsetRot", &svSprite::OffsetRot);
    AddPart(properties, "Position", &svSprite::Position);
    AddPart(properties, "Scale", &svSprite::Scale);
    // These three are fields of the framework's sprite, so a script's write arrives there at once,
    // while the parts above wait for Draw.
    AddField(properties, "Rotation", &svSprite::Sprite, &TsvSprite::Rotation);
    AddField(properties, "Alpha", &svSprite::Sprite, &TsvSprite::Alpha);
    AddField(properties, "Visible", &svSprite::Sprite, &TsvSprite::Visible);
    // Asked of the framework's sprite at each read. It does not yet know a position or scale
    // changed since the last Draw, so a script that moves a sprite and then reads OnClick gets an
    // answer that leaves the move out.
    properties.AddReadOnly("Width", [](svSprite& self) { return self.Sprite.GetWidth(); });
    properties.AddReadOnly("Height", [](svSprite& self) { return self.Sprite.GetHeight(); });
    properties.AddReadOnly("OnMouseOver", [](svSprite& self) { return self.Sprite.OnMouseOver(); });
    properties.AddReadOnly("OnClick", [](svSprite& self) { return self.Sprite.OnClick(); });
}

void svSprite::GetMethodList(TVelkarnRTTIMethods& methods) {
    methods.Add("loadfromfile", [](svSprite& self, const std::string& file) { self.Sprite.LoadFromFile(file); });
    methods.Add("loadfromfileci", [](svSprite& self, const std::string& file, int32_t x, int32_t y, int32_t w,
                                     int32_t h) { self.Sprite.LoadFromFileClipped(file, MakeRect(x, y, w, h)); });
    methods.Add("clipimage", [](svSprite& self, int32_t x, int32_t y, int32_t w, int32_t h) {
        self.Sprite.ClipImage(MakeRect(x, y, w, h));
    });
    methods.Add("move", &svSprite::Move);
    methods.Add("settransparencycolor", [](svSprite& self, uint8_t r, uint8_t g, uint8_t b) {
        self.Sprite.SetTransparencyColor(MakeColor(r, g, b));
    });
    methods.Add("settransparencypoint",
                [](svSprite& self, int32_t x, int32_t y) { self.Sprite.SetTransparencyPoint(MakePoint(x, y)); });
    methods.Add("draw", &svSprite::Draw);
}

void svTimer::GetPropertyList(TVelkarnProperties& properties) {
    // A script can write the interval, but it changes the running state through the methods, as
    // Active is read-only.
    AddField(properties, "Interval", &svTimer::Timer, &TsvTimer::Interval);
    properties.AddReadOnly("OnEvent", [](svTimer& self) { return self.Timer.OnEvent(); });
    properties.AddReadOnly("Active", [](svTimer& self) { return self.Timer.Active(); });
}

void svTimer::GetMethodList(TVelkarnRTTIMethods& methods) {
    methods.Add("start", [](svTimer& self) { self.Timer.Start(); });
    methods.Add("pause", [](svTimer& self) { self.Timer.Pause(); });
    methods.Add("unpause", [](svTimer& self) { self.Timer.UnPause(); });
    methods.Add("stop", [](svTimer& self) { self.Timer.Stop(); });
    methods.Add("getticks", [](svTimer& self) { return self.Timer.GetTicks(); });
}

void svTrueTypeFont::GetMethodList(TVelkarnRTTIMethods& methods) {
    methods.Add("loadfromfile",
                [](svTrueTypeFont& self, const std::string& file) { self.Font.LoadFromFile(file, DefaultPointSize); });
    methods.Add("loadfromfiles", [](svTrueTypeFont& self, const std::string& file, int32_t size) {
        self.Font.LoadFromFile(file, size);
    });
    methods.Add("textout", [](svTrueTypeFont& self, int32_t x, int32_t y, const std::string& text) {
        self.Font.TextOut(MakeVector(x, y, 0), text);
    });
}

void svMusic::GetPropertyList(TVelkarnProperties& properties) {
    properties.AddReadOnly("isPlaying", [](svMusic& self) { return self.Music.IsPlaying(); });
    properties.AddReadOnly("Paused", [](svMusic& self) { return self.Music.Paused(); });
    // The setter takes an int8_t, so SetVolume receives nothing above 127 or below -128.
    properties.Add(
        "Volume", [](svMusic& self) { return self.Music.Volume(); },
        [](svMusic& self, int8_t volume) { self.Music.SetVolume(volume); });
}

void svMusic::GetMethodList(TVelkarnRTTIMethods& methods) {
    methods.Add("setposition", [](svMusic& self, double seconds) { self.Music.SetPosition(seconds); });
    methods.Add("loadfromfile", [](svMusic& self, const std::string& file) { self.Music.LoadFromFile(file); });
    methods.Add("play", [](svMusic& self, int32_t loops) { self.Music.Play(loops); });
    methods.Add("stop", [](svMusic& self) { self.Music.Stop(); });
    methods.Add("pause", [](svMusic& self) { self.Music.Pause(); });
}

void svSound::GetMethodList(TVelkarnRTTIMethods& methods) {
    methods.Add("loadfromfile", [](svSound& self, const std::string& file) { self.Sound.LoadFromFile(file); });
    methods.Add("play", [](svSound& self) { self.Sound.Play(); });
    methods.Add("stop", [](svSound& self) { self.Sound.Stop(); });
}

} // namespace skyvale
