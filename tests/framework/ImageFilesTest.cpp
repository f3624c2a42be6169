#include "framework/files/ImageFiles.h"
#include "tests/framework/Fixtures.h"
#include "tests/framework/PictureFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

#include <SDL_image.h>
#include <map>

namespace skyvale {
namespace {

using namespace std::string_literals;
using testing::StartsWith;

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

// Writes each file, loads them all in a process of its own, which must end well, and gives the line that it prints for
// each.
template <class Cases>
std::vector<std::string> LoaderLines(const Cases& cases) {
    std::vector<std::string> command = {"timeout", "120", SKYVALE_LOAD_IMAGES};
    for (const auto& test : cases) {
        EXPECT_TRUE(platform::WriteFile(test.Name, test.Bytes)) << test.Name;
        command.push_back(test.Name);
    }
    ChildProcess loader(command);
    std::vector<std::string> lines;
    for (size_t index = 0; index < std::size(cases); ++index)
        lines.push_back(loader.ReadLine().value_or("the end of the output"));
    EXPECT_EQ(loader.Wait(), 0);
    return lines;
}

TEST(ImageFilesTest, DecodesEachFormatAsTheImageLibraryDid) {
    std::vector<std::string> names = {"alpha.png",       "palette.png",     "grey.png", "greyalpha.png",
                                      "interlaced.png",  "deep.png",        "lzw.tif",  "interlaced.gif",
                                      "transparent.gif", "progressive.jpg", "grey.jpg"};
    for (const std::string format :
         {"bmp", "gif", "png", "jpg", "tif", "webp", "pcx", "tga", "ppm", "xpm", "ico", "cur"})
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

// The image library hands out the four inks of a CMYK file as they are, and its pixels show them as colours; the inks
// are inverted, as Adobe's files keep them, so each colour is the ink's complement darkened by the black one.
TEST(ImageFilesTest, ShowsTheInksOfACMYKFileAsColours) {
    const Surface ours = LoadSurface(ImagePath("cmyk.jpg").c_str());
    const Surface inks(IMG_Load(ImagePath("cmyk.jpg").c_str()));
    ASSERT_TRUE(ours && inks);
    ASSERT_EQ(inks->format->BytesPerPixel, 4);
    std::string expected;
    for (int y = 0; y < inks->h; y++)
        for (int x = 0; x < inks->w; x++) {
            const auto* ink = static_cast<const std::uint8_t*>(inks->pixels) + std::size_t{inks->pitch} * y + 4 * x;
            for (int c = 0; c < 3; c++)
                expected += static_cast<char>(ink[c] * ink[3] / 255);
            expected += '\xFF';
        }
    EXPECT_TRUE(TexturePixels(*ours) == expected);
}

// Each variant of each simple format, as the image library reads it. Where the library is wrong, the same picture in
// a variant that it reads right is the reference: it shifts the pixels of PCX files in planes, and reads a comment
// that follows a number as part of the number.
TEST(ImageFilesTest, DecodesTheVariantsOfTheSimpleFormatsAsTheImageLibraryDoes) {
    ScratchDirectory scratch;
    const std::map<std::string, std::string> same = {
        {"1.pcx", "1.bmp"}, {"planes.pcx", "4.bmp"}, {"24.pcx", "24.bmp"}, {"comment.pgm", "5.pgm"}};
    for (const auto& [name, bytes] : pictures::All())
        ASSERT_TRUE(platform::WriteFile(name, bytes));
    for (const auto& [name, bytes] : pictures::All()) {
        SCOPED_TRACE(name);
        const Surface ours = LoadSurface(name.c_str());
        const Surface theirs(IMG_Load(same.contains(name) ? same.at(name).c_str() : name.c_str()));
        ASSERT_TRUE(theirs) << IMG_GetError();
        ASSERT_TRUE(ours) << SDL_GetError();
        EXPECT_EQ(ours->w, theirs->w);
        EXPECT_EQ(ours->h, theirs->h);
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
    const std::vector<std::string> lines = LoaderLines(cases);
    for (size_t index = 0; index < std::size(cases); ++index)
        EXPECT_THAT(lines[index], StartsWith("refused")) << cases[index].Name;
}

// Files written to make a decoder read them otherwise than the size was judged: each is refused before anything is
// allocated for it, or drawn within what it holds.
TEST(ImageFilesTest, ReadsHostileFilesOnceAndWithinBounds) {
    ScratchDirectory scratch;
    const std::string jpeg = ImageFile("quarters.jpg"), bmp = pictures::BMPs()[3].Bytes; // Runs of 8 bits.
    const std::string tga = pictures::TGAs()[6].Bytes, xpm = ImageFile("quarters.xpm");
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Line;
    } cases[] = {
        {"marker.jpg", pictures::HiddenFrameJPEG(jpeg), "refused: The image claims 16383x43690 pixels"},
        {"planes.lbm", pictures::DeepILBM(), "refused: ILBM pictures are not read"},
        // The pixels of 16 x 16 behind a frame of 8,192 x 8,192.
        {"short.jpg", Replaced(jpeg, 163, HighFirst(8192, 2) + HighFirst(8192, 2)),
         "refused: The JPEG file is damaged: its data ends too soon"},
        {"quarters.xcf", ImageFile("quarters.xcf"), "refused: XCF pictures are not read"},
        {"return.xv", "P7 332\r\n#END_OF_COMMENTS\r\n16383 65535 255\r\n", "refused: XV pictures are not read"},
        // A comment that follows a number straight away does not end the header.
        {"comment.pnm", "P5\n16383#\n65535 255\n" + std::string(64, '\0'), "refused: The image claims 16383x65535"},
        {"short.pnm", "P6 4 4 255\n" + std::string(47, '\0'), "refused: The PNM file is damaged"},
        {"number.pnm", "P2 2 1 255 7 1" + std::string(30, '9'), "refused: The PNM file is damaged"},
        // Runs that move out of the picture, and a header that claims more colours than a palette holds.
        {"far.bmp", bmp.substr(0, bmp.size() - 2) + "\0\x02\xFF\xFF\x03\x09\0\x01"s, "7x5"},
        {"colors.bmp", Replaced(bmp, 46, LowFirst(257, 4)), "refused: The BMP file is damaged"},
        {"cut-runs.bmp", bmp.substr(0, bmp.size() - 12), "refused: The BMP file is damaged"},
        {"cut.bmp", pictures::BMPs()[7].Bytes.substr(0, 100), "refused: The BMP file is damaged"},
        // Masks that SDL would read as more than eight bits.
        {"masks.bmp", Replaced(pictures::BMPs()[6].Bytes, 54, LowFirst(0xFFF800, 4)),
         "refused: The BMP file is damaged"},
        {"runs.tga", tga.substr(0, tga.size() - 5), "refused: The TGA file is damaged"},
        {"map.tga", Replaced(pictures::TGAs()[0].Bytes, 3, LowFirst(250, 2)), "refused: The TGA file is damaged"},
        {"line.pcx", Replaced(pictures::PCXs()[0].Bytes, 66, LowFirst(6, 2)), "refused: The PCX file is damaged"},
        {"cut.pcx", pictures::PCXs()[1].Bytes.substr(0, 140), "refused: The PCX file is damaged"},
        {"rows.xpm", xpm.substr(0, xpm.size() - 40) + "};", "refused: The XPM file is damaged"},
        // A negative height makes room for colours that the file does not have.
        {"height.xpm", R"(/* XPM */ {"3 -1 3 1", "r c red", "w c White"})", "refused: The XPM file is damaged"},
        {"count.xpm", std::string(xpm).replace(xpm.find("16 16 4 1"), 9, "16 16 99999999999999999999 1"),
         "refused: The XPM file is damaged"},
        {"offset.ico", Replaced(ImageFile("quarters.ico"), 18, LowFirst(0xFFFFFFF0, 4)),
         "refused: The icon file is damaged"},
    };
    const std::vector<std::string> lines = LoaderLines(cases);
    for (size_t index = 0; index < std::size(cases); ++index)
        EXPECT_THAT(lines[index], StartsWith(cases[index].Line)) << cases[index].Name;
}

} // namespace
} // namespace skyvale
