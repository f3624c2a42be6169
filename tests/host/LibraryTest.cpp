// "skyvale.dorvex" as the compiler and compiled modules see it.
#include "engine/modules/CodeVerifier.h"
#include "engine/values/Text.h"
#include "host/InputConstants.h"
#include "host/ValueClasses.h"
#include "tests/host/Fixtures.h"
#include "tests/support/TestFiles.h"

namespace skyvale {
namespace {

using namespace velkarn;

// A null object becomes a word that matches no digest, so a type that is not found fails its
// comparison by name and the others are still checked. Two digits a byte keep leading zeros, as in
// the digest of TKeyboardLayer, which begins with 005f.
std::string DigestText(const TVelkarnHashableObject* object) {
    if (!object)
        return "missing";
    std::string text;
    for (const uint8_t byte : object->GetHash())
        text += HexText(byte, 2);
    return text;
}

// These tests need only the engine and its libraries, so the fixture does not derive from GameTest
// and starts neither the program nor a display.
class LibraryTest : public testing::Test {
protected:
    HostEngine engine_;
    // This refers to a library found through engine_, so it must be declared after it: members are
    // initialised in the order of their declaration.
    const TVelkarnLibrary& library_ = *engine_.FindLibrary("skyvale.dorvex");
};

// These were worked out from the file format, not by this code. If one changes, compiled modules stop loading.
TEST_F(LibraryTest, KeepsTheDigestsThatCompiledModulesStore) {
    const std::pair<const char*, const char*> types[] = {
        {"svPoint", "dfa0aabc539ca6b89ae962d2b9c9288f"},        {"svfPoint", "95b1afcc968a41edc181be7076891f41"},
        {"svVector", "3d30942e7950a90c251105346d35191e"},       {"svColor", "512ffa9b3364aea0f31de59d8cfb6364"},
        {"svRect", "381dfc697036b28b1b91cfb08d4a8f83"},         {"TMouseLayer", "4252c820afe542396f19fdb1b75bb1b3"},
        {"TKeyboardLayer", "005f73a4e9ae99e2cceff115035c9516"}, {"svSprite", "525c6e28e3da7701b6e09152a4a35366"},
        {"svTimer", "55f603febd2673946249a001b7bfab7a"},        {"svTrueTypeFont", "ac9b798ca58b545c2831eeebe33c2a07"},
        {"svMusic", "b2cf3e80d665f31ff3401a92caff4b38"},        {"svSound", "4a3b27d88774438648751c07a151f269"},
        {"TAppLayer", "f7519962104007e771d3a8fd0d6bf8c7"},      {"TInputLayer", "11fadfaf7b16cbdbdaa2890decd36222"},
        {"TGUILayer", "d18150374864ea23f322584aa3767878"},
    };
    for (const auto& [name, digest] : types)
        EXPECT_EQ(DigestText(library_.FindHostType(name)), digest) << name;
    // A property has a digest of its own, looked up by the name that scripts use, so the digests
    // of the types above do not cover it.
    EXPECT_EQ(DigestText(library_.FindProperty("application")), "8e4d78e1a8cd806858e4ce0eaa6c4f9f");
    EXPECT_EQ(DigestText(library_.FindProperty("input")), "e4197bcd30f84925c81de7a49eebc97a");
    EXPECT_EQ(DigestText(library_.FindProperty("gui")), "45a58bee24bc0487b364cb8f727403ce");
}

TEST_F(LibraryTest, NamesTheKeysAndButtons) {
    // The total notices a name added or lost that the samples below do not mention.
    EXPECT_EQ(InputConstants().size(), 236u);
    // The samples include two names for 0, a name in lower case, which must be found as well, and
    // both sides of the step from 255 to 256.
    const std::pair<const char*, int> constants[] = {
        {"K_UNKNOWN", 0},    {"K_FIRST", 0},     {"k_escape", 27},       {"K_9", 57},       {"K_A", 97},
        {"K_WORLD_95", 255}, {"K_KP0", 256},     {"K_F15", 296},         {"K_RSHIFT", 303}, {"K_RCTRL", 305},
        {"K_EURO", 321},     {"BUTTON_LEFT", 1}, {"BUTTON_WHEELDOWN", 5}};
    for (const auto& [name, value] : constants) {
        ASSERT_TRUE(library_.FindConstant(name)) << name;
        EXPECT_EQ(library_.FindConstant(name)->Value.IntValue(), value) << name;
    }
    for (const char* name : {"K_LSHIFT", "K_UNDO", "K_LAST"})
        EXPECT_FALSE(library_.FindConstant(name)) << name;
}

// Whether a property can be written is not in the digest.
TEST_F(LibraryTest, RefusesToAssignWhatIsReadOnly) {
    const auto compile = [&](const std::string& target) {
        // Assigning a target to itself, as in "s.width = s.width;", makes the types agree, so what
        // is left to refuse is the writing. The statement is only compiled and never run.
        const Script script{"svSprite s; svTimer t; svMusic m;", target + " = " + target + ";"};
        engine_.LoadModuleFromStream(std::string(script), "");
    };
    for (const char* target :
         {"application", "input", "gui", "s.width", "s.height", "s.onmouseover", "s.onclick", "t.onevent", "t.active",
          "m.isplaying", "m.paused", "application.width", "application.height", "application.bits",
          "application.fullscreen", "input.mouse.leftclick", "input.mouse.wheelup"})
        EXPECT_THAT([&] { compile(target); }, testing::ThrowsMessage<Exception>(HasSubstr("Cannot assign"))) << target;
    // That input itself is read-only does not carry over to its members: input.mouse can be
    // assigned, while input cannot.
    for (const char* target : {"s.offsetrot", "s.visible", "t.interval", "m.volume", "input.mouse", "input.keyboard"})
        EXPECT_NO_THROW(compile(target)) << target;
}

TEST_F(LibraryTest, ASpriteHoldsAPartUntilItIsReplacedOrTheSpriteGoes) {
    const TVelkarnModule& module = engine_.LoadModuleFromStream(R"(
        loadlibrary "skyvale.dorvex"
        svSprite a = svSprite.create();
        svSprite b = svSprite.create();
        public svVector share() { a.position = svVector.new(1, 2, 3); b.position = a.position; return b.position; }
        public void replace() { a.position = svVector.create(); }
        public void drop() { svSprite none; b = none; })",
                                                                "");
    engine_.InstallVirtualMachine();

    const TVelkarnValue part = module.FindPublicFunction("SHARE")->Call();
    // The value in part keeps the vector alive to the end of the test, so this reference stays
    // valid while the sprites let go of it.
    const TVelkarnReferenceImplementation& holds = ObjectOf<svVector>(part.Instance())->Reference;
    EXPECT_FALSE(holds.HostControlled());
    // The three holders are a.position, b.position and part. The script made the vector, so its
    // life hangs on this count and not on the host.
    EXPECT_EQ(holds.RefCount(), 3);
    module.FindPublicFunction("REPLACE")->Call();
    // Sprite a now has another vector, which leaves b.position and part.
    EXPECT_EQ(holds.RefCount(), 2);
    module.FindPublicFunction("DROP")->Call();
    // Assigning none to b took the last reference to the second sprite. It went and released its
    // position, so only part is left.
    EXPECT_EQ(holds.RefCount(), 1);
}

// Every module of the games and the benchmarks, compiled with and without the optimizer, passes the check that a
// compiled file of it would have to pass. The preview scripts import the game that they show.
TEST(CompiledGames, PassTheCheckOfCompiledCode) {
    const fs::path source = SKYVALE_SOURCE_DIR;
    for (const char* folder :
         {"examples/smallest", "examples/updraft", "bench/scripts", "bench/sprites", "bench/soak", "scripts/preview"}) {
        for (const auto& file : fs::directory_iterator(source / folder)) {
            if (file.path().extension() != ".vss")
                continue;
            // The unary plus turns the enumerator into a number, so that both entries of the list
            // have one type.
            for (const uint32_t flags : {0u, +cfOptimize}) {
                SCOPED_TRACE(file.path().string() + (flags ? ", optimised" : ""));
                // A new engine for each file and setting keeps modules loaded earlier from
                // standing in for the ones that this file imports.
                HostEngine engine;
                engine.OnOpenModule = [&](TVelkarn&, const std::string& name) {
                    const std::optional<std::string> text = ReadTestFile(source / folder / name);
                    // An imported name is looked for beside the importing script first and then in
                    // updraft, where the preview scripts find their game. If neither has it, the
                    // empty optional is returned.
                    return text ? text : ReadTestFile(source / "examples/updraft" / name);
                };
                engine.LoadModuleFromStream(ReadTestFile(file.path()).value(), file.path().stem(), {}, flags);
                // The engine also holds the modules that the file imported, so they are checked
                // with the same flags, and a failure names the module.
                for (int32_t index = 0; index < engine.ModuleCount(); ++index)
                    EXPECT_NO_THROW(VerifyCode(engine.GetModule(index))) << engine.GetModule(index).Name;
            }
        }
    }
}

} // namespace
} // namespace skyvale
