// A file taken apart and put together again is the same file, with every table that a file can have, and no part of a
// file passes for a whole one.
#include "tests/fuzz/ModuleImage.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestLibrary.h"

#include <gtest/gtest.h>

namespace velkarn {
namespace {

// Host types, functions, methods and properties, each with its fix-ups, public functions and variables of built-in and
// host types, and literals.
constexpr std::string_view Source = R"(
loadlibrary "core.std", "test"
public Node last = Leaf.create();
public static int count = 3;
public string run(float part, Node item) {
    title = item.tag("!");
    return format("%s %g %d", title, part, length("abc"));
}
)";

class ModuleImageTest : public testing::Test {
protected:
    std::string FileOf(bool compressed) {
        module_.Compress = compressed;
        return ModuleFile(module_);
    }

    TestEngine engine_;
    TVelkarnModule& module_ = engine_.LoadModuleFromStream(Source, "main");
};

TEST_F(ModuleImageTest, GivesBackTheFileThatItWasMadeOf) {
    const std::string file = FileOf(false);
    const std::optional<ModuleImage> image = ModuleImage::Decode(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Encode(), file);

    EXPECT_EQ(image->Code.size(), module_.Instructions.Count());
    EXPECT_EQ(image->HostTypes.size(), 2);
    EXPECT_EQ(image->Externals.size(), 4);
    EXPECT_EQ(image->Properties.size(), 1);
    EXPECT_EQ(image->Functions.front().Parameters.size(), 2);
    EXPECT_EQ(image->Functions.front().Parameters.back().Kind, tkExtended);
    EXPECT_EQ(image->Variables.size(), 2);
    EXPECT_EQ(image->Strings, module_.StringTable);
}

TEST_F(ModuleImageTest, WritesACompressedFileAsItsBody) {
    const std::optional<ModuleImage> image = ModuleImage::Decode(FileOf(true));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Encode(), FileOf(false));
}

TEST_F(ModuleImageTest, RefusesAFileCutShortAnywhere) {
    const std::string file = FileOf(false);
    for (size_t size = 0; size < file.size(); ++size)
        ASSERT_FALSE(ModuleImage::Decode(file.substr(0, size))) << "cut at " << size;
}

} // namespace
} // namespace velkarn
