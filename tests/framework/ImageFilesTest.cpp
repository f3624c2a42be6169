#include "framework/files/ImageFiles.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

#include <SDL_image.h>

namespace skyvale {
namespace {

using namespace std::string_literals;

std::string ImageFile(const std::string& name) {
    return ReadTestFile(ImagePath(name)).value_or("");
}

std::string Replaced(std::string bytes, std::size_t at, std::string_view piece) {
    return bytes.replace(at, piece.size(), piece);
}

std::string LowFirst(std::uint32_t number, int size) {
    std::string bytes;
    for (int i = 0; i < size; i++)
        bytes += static_cast<char>(number >> 8 * i);
    return bytes;
}

std::string HighFirst(std::uint32_t number, int size) {
    std::string bytes = LowFirst(number, size);
    return {bytes.rbegin(), bytes.rend()};
}

// The bytes R, G, B, A of each pixel, as a texture gets them.
std::string TexturePixels(SDL_Surface& image) {
    const Surface rgba = CopyAsRGBA(image);
    std::string pixels;
    for (int y = 0; y < rgba->h; y++)
        pixels.append(static_cast<const char*>(rgba->pixels) + std::size_t{rgba->pitch} * y, 4 * rgba->w);
    return pixels;
}

// A GIF file whose one picture has a palette of four colours and the codes of `codes`, which fit one block.
std::string GIF(int width, int height, std::string_view codes) {
    return "GIF89a"s + LowFirst(width, 2) + LowFirst(height, 2) + "\x81\0\0"s +
           "\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF"s + "," + LowFirst(0, 4) + LowFirst(width, 2) + LowFirst(height, 2) +
           '\0' + '\2' + static_cast<char>(codes.size()) + std::string(codes) + '\0' + ';';
}

TEST(ImageFilesTest, DecodesEachFormatAsTheImageLibraryDid) {
    std::vector<std::string> names = {"alpha.png", "palette.png", "grey.png",       "greyalpha.png",   "interlaced.png",
                                      "deep.png",  "lzw.tif",     "interlaced.gif", "transparent.gif", "packed.xcf"};
    for (const std::string format :
         {"bmp", "gif", "png", "jpg", "tif", "webp", "pcx", "tga", "ppm", "xpm", "xcf", "lbm", "ico", "cur", "xv"})
        names.push_back("quarters." + format);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Surface ours = LoadSurface(ImagePath(name).c_str());
        const Surface theirs(IMG_Load(ImagePath(name).c_str()));
        ASSERT_TRUE(ours && theirs);
        EXPECT_EQ(ours->w, theirs->w);
        EXPECT_TRUE(TexturePixels(*ours) == TexturePixels(*theirs));
    }
}

TEST(ImageFilesTest, RefusesDamagedFilesWithoutCrashingOrWaitingForMore) {
    ScratchDirectory scratch;
    const std::string png = ImageFile("quarters.png"), bmp = ImageFile("quarters.bmp");
    const std::string xcf = ImageFile("quarters.xcf");
    const std::string physical = HighFirst(9, 4) + "pHYs" + HighFirst(2835, 4) + HighFirst(2835, 4) + '\1';
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        // An interrupted copy, cut in a small chunk before the pixels.
        {"cut.png", png.substr(0, 33) + physical.substr(0, 12)},
        // A few bytes that claim 16383 x 65535 pixels, twice as many as a texture can have.
        {"huge.gif", GIF(16383, 65535, "\x4C\x01")},
        {"depth.bmp", Replaced(bmp, 28, LowFirst(0x8001, 2))},
        {"tall.tga", Replaced(ImageFile("quarters.tga"), 12, LowFirst(16383, 2) + LowFirst(65535, 2))},
        {"tall.jpg", Replaced(ImageFile("quarters.jpg"), 163, HighFirst(65000, 2) + HighFirst(16000, 2))},
        {"tall.tif", Replaced(Replaced(ImageFile("quarters.tif"), 100, LowFirst(16383, 2)), 112, LowFirst(65535, 2))},
        {"cut.xcf", xcf.substr(0, 130)},
        {"end.xcf", Replaced(xcf, 29, LowFirst(1, 4))}, // Its properties end with a length that leads past the file.
    };
    std::vector<std::string> command = {"timeout", "120", SKYVALE_LOAD_IMAGES};
    for (const auto& test : cases) {
        ASSERT_TRUE(platform::WriteFile(test.Name, test.Bytes));
        command.push_back(test.Name);
    }
    ChildProcess loader(command);
    for (const auto& test : cases)
        EXPECT_EQ(loader.ReadLine().value_or("the end of the output"), "refused") << test.Name;
    EXPECT_EQ(loader.Wait(), 0);
}

} // namespace
} // namespace skyvale
