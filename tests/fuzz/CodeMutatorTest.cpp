// Whatever the mutator changes, each pointer operand keeps one fix-up of its sort into its table, and each fix-up lies
// on such an operand. Without that, its files would stop at the loader's layout checks, short of the check of the code.
// Numbers at their edges change without an overflow, which the sanitizers would report.
#include "tests/fuzz/CodeMutator.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestLibrary.h"

#include <gtest/gtest.h>

namespace velkarn {
namespace {

// Host types, functions, methods and properties, in a loop and in branches, in more than one function, and the least
// and greatest ints.
constexpr std::string_view Source = R"(
loadlibrary "core.std", "test"
public Node last = Leaf.create();
public int least = 0x8000000000000000;
public int most = 0x7FFFFFFFFFFFFFFF;
string mark(Node item, int times) {
    string text = "";
    for (int i = 0; i < times; i++)
        text = text + item.tag("!");
    return text;
}
public string run(float part, Node item) {
    if (part > 0.5) title = mark(item, 2); else title = mark(Node.new(3, "n"), length(title));
    return format("%s %g", title, part);
}
)";

using Pointers = std::multiset<std::pair<uint32_t, TVelkarnOperandKind>>; // offset in the code, sort

Pointers OperandsOf(const ModuleImage& image) {
    Pointers operands;
    for (size_t index = 0; index < image.Code.size(); ++index)
        for (const TVelkarnOperandInfo operand : image.Code[index].Operands())
            if (operand.IsPointer() && operand.Kind != okUnbound)
                operands.emplace(index * sizeof(TVelkarnInstruction) + operand.Offset, operand.Kind);
    return operands;
}

Pointers FixupsOf(ModuleImage& image) {
    Pointers fixups;
    for (const TVelkarnOperandKind kind : {okHostType, okCallable, okProperty})
        for (const TVelkarnFixup& fixup : image.FixupsOf(kind)) {
            EXPECT_LT(fixup.Index, image.TableSize(kind));
            fixups.emplace(fixup.Offset, kind);
        }
    return fixups;
}

TEST(CodeMutatorTest, KeepsEachFixupOnItsOperandAndNumbersInRange) {
    TestEngine engine;
    TVelkarnModule& module = engine.LoadModuleFromStream(Source, "main");
    module.Compress = false;
    const ModuleImage original = ModuleImage::Decode(ModuleFile(module)).value();
    ASSERT_FALSE(original.PropertyRefs.empty());

    // Each chain of changes goes on from the file that the last one made.
    for (uint32_t chain = 0; chain < 100; ++chain) {
        ModuleImage image = original;
        for (uint32_t seed = 0; seed < 20; ++seed) {
            CodeMutator mutator(image, chain << 8 | seed);
            if (seed % 8 == 0)
                mutator.Splice(original);
            else if (seed % 8 == 7)
                mutator.Shrink();
            else
                mutator.Mutate();
            ASSERT_EQ(FixupsOf(image), OperandsOf(image)) << "chain " << chain << ", seed " << seed;
            image = ModuleImage::Decode(image.Encode()).value();
        }
    }
}

} // namespace
} // namespace velkarn
