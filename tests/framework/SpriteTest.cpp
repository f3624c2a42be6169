/*
 * Draws sprites into captured frames and compares the pixels with colours worked out by hand. A
 * test loads a picture, changes the sprite's settings, captures a frame through Drawing, then
 * checks the bounds of what was drawn and the middle of each quarter. Later tests leave the pixels
 * aside and look at the log, at counted memory and at OpenGL's own record of a texture. FinalLog
 * ends the application, so it comes after the drawing in a test.
 */
#include "framework/Sprite.h"
#include "framework/GUI.h"
#include "framework/files/ImageFiles.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/TestFiles.h"

#include <GL/gl.h>
#include <cmath>

namespace skyvale {
namespace {

using namespace std::string_literals;
using Quarters = std::array<Pixel, 4>; // Top left, top right, bottom left, bottom right.

constexpr Quarters Upright = {Red, Green, Blue, White};

// Checks the colour in the middle of each quarter of the box.
void ExpectQuarters(const Bitmap& frame, PixelBox box, const Quarters& colors) {
    for (int i = 0; i < 4; i++) {
        // The factors are 1 or 3, so a 16 pixel side is sampled at 4 and 12, away from the edges
        // where quarters meet.
        const Pixel found = frame.At(box.X + box.W * (1 + i % 2 * 2) / 4, box.Y + box.H * (1 + i / 2 * 2) / 4);
        EXPECT_TRUE(found.IsNear(colors[i])) << "quarter " << i << " is " << found << ", not " << colors[i];
    }
}

// A PNM image whose upper half is red and whose lower half is blue.
std::string RedOverBlue(int width, int height) {
    std::string bytes = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    // Pixels run row by row, so the first half of them is the upper half of the rows: 5 x 6 gives
    // 15 red pixels, three full rows. An odd height would change colour within a row. The s suffix
    // keeps the zero bytes, at which a plain C string would end.
    for (int i = 0; i < width * height; i++)
        bytes += i < width * height / 2 ? "\xFF\0\0"s : "\0\0\xFF"s;
    return bytes;
}

class SpriteTest : public WindowedTest {
protected:
    static constexpr PixelBox AtOrigin = {0, 0, 16, 16};

    static std::string Image(const std::string& name = "quarters.png") { return Asset(ImagePath(name)); }
    static Bitmap Drawing(TsvSprite& sprite) {
        return Frame([&] { sprite.Draw(); });
    }

    TsvSprite sprite_;
};

TEST_F(SpriteTest, ReadsEveryFormatAndHidesAColorInIt) {
    // One sprite goes through the whole list, so each load must also drop the white colour key
    // left by the format before it; otherwise the white quarter would be missing from the first
    // frame.
    for (const std::string format :
         {"bmp", "gif", "png", "jpg", "tif", "webp", "pcx", "tga", "ppm", "xpm", "ico", "cur"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(sprite_.LoadFromFile(Image("quarters." + format)));
        const Bitmap frame = Drawing(sprite_);
        EXPECT_EQ(frame.Drawn(), AtOrigin);
        ExpectQuarters(frame, AtOrigin, Upright);

        // The point (12, 3) lies in the top right quarter, so its green becomes the key. The key
        // set next replaces it: green shows again and only white is hidden.
        sprite_.SetTransparencyPoint({12, 3});
        ExpectQuarters(Drawing(sprite_), AtOrigin, {Red, Black, Blue, White});
        sprite_.SetTransparencyColor({255, 255, 255});
        ExpectQuarters(Drawing(sprite_), AtOrigin, {Red, Green, Blue, Black});
    }
}

TEST_F(SpriteTest, IsPlacedClippedTurnedAndTinted) {
    constexpr PixelBox Plain = {40, 30, 16, 16};
    const struct {
        const char* Name;
        void (*Change)(TsvSprite&);
        // The expected bounds follow from Plain. Offset is subtracted: 40 - 5 = 35 and 30 + 7 =
        // 37. Scaling keeps the pivot in place, so with pivot 8 and scale 2 the left edge is 40 +
        // 8 - 16 = 32. A turn of 60 degrees about y narrows 16 to 16 * cos 60 = 8, whatever the
        // length of the axis. Scaling comes before turning, so 32 x 16 ends up as 16 x 32.
        PixelBox Box;
        // A clip that runs past the image wraps round: from (8, 8) it starts in white, then meets
        // blue to the right, green below and red last. A clip that starts before the image shows
        // it from its corner instead. Positive turns are clockwise, which brings blue to the top
        // left at 90 degrees. Colour multiplies each channel, and alpha 51 over black leaves 51 of
        // 255.
        Quarters Colors;
    } cases[] = {
        // clang-format off
        {"offset", [](TsvSprite& s) { s.Offset = {5, -7}; }, {35, 37, 16, 16}, Upright},
        {"pivot alone", [](TsvSprite& s) { s.OffsetRot = {8, 3}; }, Plain, Upright},
        {"clip", [](TsvSprite& s) { s.ClipImage({8, 4, 8, 8}); }, {40, 30, 8, 8}, {Green, Green, White, White}},
        {"clip before the image", [](TsvSprite& s) { s.ClipImage({-8, -8, 16, 16}); }, Plain, Upright},
        {"clip past the image", [](TsvSprite& s) { s.ClipImage({8, 8, 16, 16}); }, Plain, {White, Blue, Green, Red}},
        {"turn", [](TsvSprite& s) { s.Rotation = 90; }, {24, 30, 16, 16}, {Blue, Red, White, Green}},
        {"turn on a pivot", [](TsvSprite& s) { s.Rotation = -90, s.OffsetRot = {8, 8}; },
         Plain, {Green, White, Red, Blue}},
        {"turn about y", [](TsvSprite& s) { s.Rotation = 60, s.RotationAxis = {0, 2, 0}; }, {40, 30, 8, 16}, Upright},
        {"turn about nothing", [](TsvSprite& s) { s.Rotation = 60, s.RotationAxis = {}; }, Plain, Upright},
        {"full turn", [](TsvSprite& s) { s.Rotation = -370; }, Plain, Upright},
        {"scale on a pivot", [](TsvSprite& s) { s.Scale = {2, 3}, s.OffsetRot = {8, 8}; }, {32, 14, 32, 48}, Upright},
        {"mirror", [](TsvSprite& s) { s.Scale = {-1, 1}; }, {24, 30, 16, 16}, {Green, Red, White, Blue}},
        {"scale, then turn", [](TsvSprite& s) { s.Scale = {2, 1}, s.Rotation = 90; },
         {24, 30, 16, 32}, {Blue, Red, White, Green}},
        {"deep", [](TsvSprite& s) { s.Position.Z = 127; }, Plain, Upright},
        {"color", [](TsvSprite& s) { s.Color = {255, 128, 64}; },
         Plain, {Red, {0, 128, 0}, {0, 0, 64}, {255, 128, 64}}},
        {"alpha", [](TsvSprite& s) { s.Alpha = 51; }, Plain, {{{51, 0, 0}, {0, 51, 0}, {0, 0, 51}, {51, 51, 51}}}},
        // clang-format on
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        TsvSprite sprite;
        ASSERT_TRUE(sprite.LoadFromFile(Image()));
        // The position is set before the change, or it would overwrite the depth that the "deep"
        // case sets.
        sprite.Position = {Plain.X, Plain.Y, 0};
        test.Change(sprite);
        const Bitmap frame = Drawing(sprite);
        EXPECT_EQ(frame.Drawn(), test.Box);
        ExpectQuarters(frame, test.Box, test.Colors);
        // A rotation of -370 has to be drawn as no turn at all, not as -10, and must have been
        // brought into range by now.
        EXPECT_LT(std::abs(sprite.Rotation), 360);
    }
}

TEST_F(SpriteTest, DrawsNothingWhenHiddenOrOutOfReach) {
    // Depths -1 and 129 are out of reach, while 127 is still drawn in the test above. The cases
    // with INT_MAX and INT_MIN take opposite signs for Offset because it is subtracted, so the
    // terms add up far beyond the range of int.
    void (*const changes[])(TsvSprite&) = {
        [](TsvSprite& s) { s.Visible = false; },
        [](TsvSprite& s) { s.Position.Z = -1; },
        [](TsvSprite& s) { s.Position.Z = 129; },
        [](TsvSprite& s) { s.Rotation = NAN; },
        [](TsvSprite& s) { s.Scale.X = INFINITY; },
        [](TsvSprite& s) { s.Position.X = s.OffsetRot.X = INT_MAX, s.Offset.X = INT_MIN; },
        [](TsvSprite& s) { s.Position.Y = s.OffsetRot.Y = INT_MIN, s.Offset.Y = INT_MAX; },
        [](TsvSprite& s) {
            s.ClipImage({INT_MAX, INT_MIN, INT_MIN, INT_MAX});
        },
    };
    for (const auto& change : changes) {
        TsvSprite sprite;
        ASSERT_TRUE(sprite.LoadFromFile(Image()));
        change(sprite);
        // The loop variable is a reference into the array, so its address minus the array's start
        // is the index of the case.
        EXPECT_EQ(Drawing(sprite).Drawn(), PixelBox{}) << "change " << &change - changes;
        EXPECT_FALSE(sprite.ContainsPoint({INT_MIN, INT_MAX}));
    }
}

TEST_F(SpriteTest, KeepsTheTransparencyOfItsFile) {
    Window().SetBackgroundColor({100, 100, 100});
    constexpr Pixel Gray = {100, 100, 100}, HalfGreen = {50, 178, 50};
    ASSERT_TRUE(sprite_.LoadFromFile(Image("alpha.png"))); // Its quarters' alphas are 255, 128, 20 and 0.
    // Over a background of 100, alpha 128 gives green 128 + 100 * 127 / 255 = 178 and leaves 50 in
    // the other channels. Alpha 20 gives blue 20 + 92 = 112 and 92 in the others.
    ExpectQuarters(Drawing(sprite_), AtOrigin, {Red, HalfGreen, {92, 92, 112}, Gray});
    // The alpha test drops the quarter with alpha 20 but still blends the one with 128. The colour
    // key hides red in addition to what the file makes transparent.
    sprite_.AlphaTest = true;
    sprite_.SetTransparencyColor({255, 0, 0});
    ExpectQuarters(Drawing(sprite_), AtOrigin, {Gray, HalfGreen, Gray, Gray});

    ASSERT_TRUE(sprite_.LoadFromFile(Image("transparent.gif"))); // Its white is transparent.
    sprite_.SetTransparencyPoint({0, 0});
    ExpectQuarters(Drawing(sprite_), AtOrigin, {Gray, Green, Blue, Gray});
}

TEST_F(SpriteTest, IsHitWhereItIsDrawn) {
    // A height of 0 in the clip stands for the rest of the image, hence 16 rows in the bounds
    // below. The pivot moves nothing while the sprite is not turned.
    ASSERT_TRUE(sprite_.LoadFromFileClipped(Image(), {0, 0, 10, 0}));
    sprite_.Position = {40, 30, 0};
    sprite_.Offset = {3, 4};
    sprite_.OffsetRot = {8, 9};
    const Bitmap frame = Drawing(sprite_);
    ASSERT_EQ(frame.Drawn(), (PixelBox{37, 26, 10, 16}));
    // The picture has no black in it, so a pixel that is not black was drawn by the sprite. ASSERT
    // stops at the first mismatch instead of reporting one for each pixel.
    for (int y = 0; y < Height; y++)
        for (int x = 0; x < Width; x++)
            ASSERT_EQ(sprite_.ContainsPoint({x, y}), frame.At(x, y) != Black) << x << ", " << y;
}

TEST_F(SpriteTest, LaterDrawingCoversEarlierAndShowsEachSpriteAsItWasThen) {
    ASSERT_TRUE(sprite_.LoadFromFile(Image()));
    const Bitmap frame = Frame([&] {
        for (int i = 0; i < 3000; i++)
            sprite_.Draw();
        GUIInstance.Box({0, 0, 16, 8}, {9, 9, 9, 255});
        TsvSprite twin;
        ASSERT_TRUE(twin.LoadFromFile(Image()));
        // With green keyed out, the twin lets the box drawn before it show through at the top
        // right, while its red covers the box at the top left. Its depth of 100 does not put it
        // behind: the order of the calls decides.
        twin.SetTransparencyColor({0, 255, 0});
        twin.Position.Z = 100;
        twin.Draw();
        sprite_.Position.X = 20;
        sprite_.Draw();
        // This comes after the sprite's draw at 20, whose red must still appear in the finished
        // frame.
        sprite_.SetTransparencyColor({255, 0, 0});
        twin.Position.X = 40;
        twin.Draw();
    });
    ExpectQuarters(frame, AtOrigin, {Red, {9, 9, 9}, Blue, White});
    ExpectQuarters(frame, {20, 0, 16, 16}, Upright);
    ExpectQuarters(frame, {40, 0, 16, 16}, {Red, Black, Blue, White});
}

TEST_F(SpriteTest, LoadsAFileOnceAndKeepsItWhenTheNextFails) {
    ASSERT_TRUE(sprite_.LoadFromFile(Asset("wide.ppm", RedOverBlue(64, 32))));
    // The file is already loaded, so the call returns false and its clip is not applied, as the 64
    // x 32 bounds below show.
    EXPECT_FALSE(sprite_.LoadFromFileClipped(Asset("wide.ppm"), {0, 0, 8, 8}));
    EXPECT_FALSE(sprite_.LoadFromFile(Asset("late.ppm")));
    for (const TsvPoint outside : {TsvPoint{-1, 0}, {64, 0}, {0, 32}, {INT_MAX, INT_MIN}})
        sprite_.SetTransparencyPoint(outside);
    EXPECT_EQ(Drawing(sprite_).Drawn(), (PixelBox{0, 0, 64, 32}));

    // The path failed above while the file did not exist, and must load now that it does. A
    // negative width takes the image's 5 columns, while the height of 2 is kept.
    EXPECT_TRUE(sprite_.LoadFromFileClipped(Asset("late.ppm", RedOverBlue(5, 6)), {0, 0, -1, 2}));
    EXPECT_EQ(sprite_.GetWidth(), 5);
    EXPECT_EQ(sprite_.GetHeight(), 2);
    EXPECT_EQ(sprite_.GetImageHeight(), 6);
    EXPECT_THAT(FinalLog(), HasSubstr("(64, 0) is outside the image"));
}

TEST_F(SpriteTest, SurvivesMissingAndDamagedFiles) {
    const std::string gif = *ReadTestFile(ImagePath("transparent.gif"));
    // Each of these must be refused. The first XPM declares 64 columns but its row has two, and
    // the second uses a character that has no colour.
    const std::string names[] = {"",
                                 "missing.png",
                                 Asset("empty.png", ""),
                                 Asset("endless.gif", gif.substr(0, 30)),
                                 Asset("wide.gif", std::string(gif).replace(38, 2, "\xFF\xFF")),
                                 Asset("tall.gif", std::string(gif).replace(38, 4, "\xFF\x3F\xFF\xFF")),
                                 Asset("narrow.xpm", R"(/* XPM */ "64 1 1 1", "a c #FF0000", "aa")"),
                                 Asset("typo.xpm", R"(/* XPM */ "2 1 1 1", "a c #FF0000", "ab")"),
                                 Image("quarters.lbm"),
                                 Image("quarters.xv"),
                                 Image("quarters.xcf"),
                                 Asset("text.tga", "no image")};
    for (const std::string& name : names)
        EXPECT_FALSE(sprite_.LoadFromFile(name)) << name;
    sprite_.SetTransparencyColor({});
    sprite_.SetTransparencyPoint({});
    EXPECT_EQ(Drawing(sprite_).Drawn(), PixelBox{});

    // Some decoders show what there is of a file that is cut off.
    for (const auto& image : std::filesystem::directory_iterator(ImagePath(""))) {
        const std::string bytes = *ReadTestFile(image.path());
        for (const std::size_t size : {std::size_t{12}, bytes.size() / 2, bytes.size() - 8}) {
            TsvSprite sprite;
            // The result is ignored because decoders differ on cut files; the load and the draw
            // only have to return.
            sprite.LoadFromFile(Asset("cut" + image.path().extension().string(), bytes.substr(0, size)));
            Drawing(sprite);
        }
    }

    const std::string log = FinalLog();
    EXPECT_THAT(log, HasSubstr("No filename specifies.\n"));
    EXPECT_THAT(log,
                HasSubstr("File not found: " + (platform::ExecutablePath().parent_path() / "missing.png").string()));
    EXPECT_THAT(log, testing::ContainsRegex("Could not load [^\n]*empty.png"));
    EXPECT_THAT(log, testing::ContainsRegex("Could not load [^\n]*tall.gif: The GIF file is damaged"));
    EXPECT_THAT(log, testing::ContainsRegex("TsvSprite[0-9]+ @ Filename: [^\n]*text.tga is Null\n"));
    for (const char* format : {"lbm: ILBM", "xv: XV", "xcf: XCF"})
        EXPECT_THAT(log, testing::ContainsRegex("Could not load [^\n]*quarters." + std::string(format) +
                                                " pictures are not read\n"));
}

TEST_F(SpriteTest, ShowsAnImageLargerThanAnyTexture) {
    // Red turns to blue at row 20000, so the clip from 19960 holds 40 rows of each.
    ASSERT_TRUE(sprite_.LoadFromFileClipped(Asset("tall.ppm", RedOverBlue(4, 40000)), {0, 19960, 4, 80}));
    ExpectQuarters(Drawing(sprite_), {0, 0, 4, 80}, {Red, Red, Blue, Blue});
}

class OldDriverTest : public SpriteTest {
protected:
    // The constructor runs before SetUp, and the leading minus takes the extension away from what
    // Mesa reports.
    OldDriverTest() { setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two", true); }
};

TEST_F(OldDriverTest, ShowsAnImageOfAnySize) {
    if (IsNPOTSupported())
        GTEST_SKIP() << "Only Mesa can be made to do without, and only before its first use in a process.";
    ASSERT_TRUE(sprite_.LoadFromFile(Asset("odd.ppm", RedOverBlue(23, 30))));
    ExpectQuarters(Drawing(sprite_), {0, 0, 23, 30}, {Red, Red, Blue, Blue});
}

// A texture keeps its picture, four bytes a pixel.
TEST_F(SpriteTest, CountsItsImageAndEachTextureOnce) {
    using platform::Memory;
    const std::size_t before = Memory::Used(), picture = 4 * 64 * 32;
    {
        TsvSprite first, second;
        ASSERT_TRUE(first.LoadFromFile(Asset("wide.ppm", RedOverBlue(64, 32))));
        // Nothing has been drawn yet, so this counts the image alone: 6144 bytes of pixels and at
        // most 1024 more. The first draw then adds the texture's 8192.
        const std::size_t image = Memory::Used() - before;
        EXPECT_GE(image, 3u * 64 * 32);
        EXPECT_LE(image, 3u * 64 * 32 + 1024);
        Drawing(first);
        EXPECT_EQ(Memory::Used(), before + image + picture);
        ASSERT_TRUE(second.LoadFromFile(Asset("wide.ppm")));
        Drawing(second);
        EXPECT_EQ(Memory::Used(), before + 2 * image + picture) << "equal pictures share one texture";

        // Under another colour key the same image is another picture, and the old texture goes with its sprite.
        second.SetTransparencyColor({255, 0, 0});
        Drawing(second);
        EXPECT_EQ(Memory::Used(), before + 2 * image + 2 * picture);
        // Both sprites change their keys before either draws again. A texture left behind by an
        // old key would add another 8192 bytes to the total.
        second.SetTransparencyColor({0, 0, 255});
        first.SetTransparencyColor({255, 0, 0});
        Drawing(second);
        Drawing(first);
        EXPECT_EQ(Memory::Used(), before + 2 * image + 2 * picture);
    }
    EXPECT_EQ(Memory::Used(), before);
}

// SDL makes no surface of that width, which a picture drawn by other means may have.
TEST_F(SpriteTest, LogsATextureThatSDLCannotMake) {
    std::string pixels(60'000, '\x80');
    // The surface borrows the pixels without copying them, so the string is declared first and
    // outlives it. One row is 20,000 pixels of three bytes.
    const Surface wide(SDL_CreateRGBSurfaceFrom(pixels.data(), 20'000, 1, 24, 60'000, 0xFF0000, 0x00FF00, 0x0000FF, 0));
    ASSERT_TRUE(wide);
    EXPECT_EQ(SurfaceToTexture(wide.get(), false), nullptr);
    EXPECT_THAT(FinalLog(), HasSubstr("- SDLTextures: Could not create RGB Surface\n"));
}

TEST_F(SpriteTest, TexturesAreSharedAndGoWithTheirLastHolder) {
    EXPECT_EQ(SurfaceToTexture(nullptr, false), nullptr);
    const Surface png = LoadSurface(ImagePath("quarters.png").c_str());
    const Surface gif = LoadSurface(ImagePath("quarters.gif").c_str());
    Texture texture = SurfaceToTexture(png.get(), true);
    // The two files decode to equal pixels, so they share a texture, but the second argument is
    // part of what must match. With true there is a half-size level, 8 wide for a 16 pixel
    // picture.
    EXPECT_EQ(SurfaceToTexture(gif.get(), true), texture);
    EXPECT_NE(SurfaceToTexture(png.get(), false), texture);

    BindTexture(texture);
    GLint name = 0, halfWidth = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &halfWidth);
    EXPECT_EQ(halfWidth, 8);
    EXPECT_TRUE(glIsTexture(name));
    // The handles returned in the comparisons above were temporaries, so this is the last one, and
    // OpenGL must forget the name at once.
    texture.reset();
    EXPECT_FALSE(glIsTexture(name));
}

} // namespace
} // namespace skyvale
