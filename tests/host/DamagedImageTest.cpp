// A picture that cannot be read is a line in the log, and the game goes on: a sprite of it draws nothing, and one of
// a good file beside it is drawn.
#include "tests/framework/PictureFiles.h"
#include "tests/host/Fixtures.h"
#include "tests/support/Bitmap.h"
#include "tests/support/TestFiles.h"

namespace skyvale {
namespace {

constexpr Pixel White{255, 255, 255};

class DamagedImageTest : public GameTest {};

TEST_F(DamagedImageTest, LogsEachAndDrawsTheGoodOne) {
    const std::string images = SKYVALE_SOURCE_DIR "/tests/framework/images/";
    Write("quarters.png", ReadTestFile(images + "quarters.png").value());
    Write("marker.jpg", pictures::HiddenFrameJPEG(ReadTestFile(images + "quarters.jpg").value()));
    Write("planes.lbm", pictures::DeepILBM());
    EXPECT_EQ(Play({.Globals = "svSprite good; svSprite frame; svSprite planes;",
                    .Initialize = "good = svSprite.new(); good.loadfromfile(\"quarters.png\"); good.move(40, 30);"
                                  "frame = svSprite.new(); frame.loadfromfile(\"marker.jpg\");"
                                  "planes = svSprite.new(); planes.loadfromfile(\"planes.lbm\");",
                    .Render = "gui.box(0, 0, 800, 480, 255, 255, 255, 255); frame.draw(); planes.draw(); good.draw();"
                              "application.takescreenshot(\"frame\");"}),
              Outcome{});
    EXPECT_EQ(Bitmap("frame.bmp").Drawn(White), (PixelBox{40, 30, 16, 16}));
    EXPECT_THAT(Log(), HasSubstr("marker.jpg: The image claims 16383x43690 pixels, too many for a texture"));
    EXPECT_THAT(Log(), HasSubstr("planes.lbm: ILBM pictures are not read"));
}

} // namespace
} // namespace skyvale
