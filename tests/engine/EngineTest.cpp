/*
 * Checks how an engine finds, loads, names and releases modules, both from files and through
 * handlers set by the host. The file tests write sources or compiled files, call the fixture's
 * Load and compare one line of text that holds either the loaded module or the error. Load runs
 * the module on a virtual machine and then clears the engine's modules, so a test can change the
 * files and load the same name again. Handlers set on the engine stay in place between those
 * loads.
 */
#include "platform/Files.h"
#include "tests/engine/Describe.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestLibrary.h"

namespace velkarn {
namespace {

using platform::WriteFile;
using Names = std::vector<std::string>;

class Engine : public testing::Test {
protected:
    // A file that counts as made from the source, but whose one global tells it apart.
    static std::string CompiledFrom(const std::string& source) {
        // A separate engine compiles here, so the fixture's engine gains no module. The source
        // needs at least one string literal, because at(0) throws std::out_of_range on an empty
        // table.
        TVelkarn compiling;
        TVelkarnModule& module = compiling.LoadModuleFromStream(source, "any");
        module.StringTable.at(0) = "compiled";
        return ModuleFile(module);
    }

    // The module's name, its source file and its last global; or else the error.
    std::string Load(const std::string& name) {
        // Assigned only after loading, starting the machine and describing the value have all
        // succeeded, so an empty outcome means that the error is the answer.
        std::string outcome;
        const std::string error = ErrorOf([&] {
            const TVelkarnModule& module = engine.LoadModuleFromFile(name);
            engine.InstallVirtualMachine();
            outcome =
                module.Name + " (" + module.SourceFile + ") " + Describe(engine.VirtualMachine()->GetStack().Top());
        });
        // Collected before the modules are cleared; after a failed load it shows which modules the
        // engine kept.
        loaded.clear();
        for (int32_t index = 0; index < engine.ModuleCount(); ++index)
            loaded.push_back(engine.GetModule(index).Name);
        // The machine has to go first, because the engine refuses to clear its modules while it
        // has one.
        engine.ReleaseVirtualMachine();
        engine.ClearModules();
        return outcome.empty() ? error : outcome;
    }

    const std::string source = R"(string from = "source";)";
    Names loaded; // by the last Load
    // Declared before the engine, so it is set up first and outlives the engine.
    ScratchDirectory directory;
    TestEngine engine;
};

// The requested name decides the compiled file's name: main goes with main.vsb, and main.vss with
// main.vss.vsb. Empty parentheses in a result mean that the compiled file was used. In the second
// round main.vsb is still there, and the first load of main.vss must pass it by.
TEST_F(Engine, PrefersACompiledFileOnlyWhileItIsCurrent) {
    for (const std::string name : {"main", "main.vss"}) {
        WriteFile("main.vss", source);
        EXPECT_EQ(Load(name), "main (main.vss) 'source'");
        WriteFile(name + ".vsb", CompiledFrom(source));
        EXPECT_EQ(Load(name), name + " () 'compiled'");

        WriteFile("main.vss", R"(string from = "edited";)"); // of the same length
        EXPECT_EQ(Load(name), name + " (main.vss) 'edited'");
        EXPECT_EQ(loaded, Names{name});

        // With no source left to compare with, the compiled file counts again, although it does
        // not match the last edit.
        std::filesystem::remove("main.vss");
        EXPECT_EQ(Load(name), name + " () 'compiled'");
    }
}

TEST_F(Engine, CompilesTheSourceInPlaceOfACompiledFileThatFails) {
    const std::string good = CompiledFrom(source);
    // In order: no bytes, plain source text, the first 101 bytes, all but the last byte, and the
    // full length with the byte at offset 8 replaced.
    const std::string failures[] = {"", R"(string from = "text in a compiled file";)", good.substr(0, 101),
                                    good.substr(0, good.size() - 1), std::string(good).replace(8, 1, "\x0D")};
    for (const std::string name : {"main", "main.vss"}) {
        for (const std::string& bytes : failures) {
            WriteFile(name + ".vsb", bytes);
            // Needed in each round, because the round before removed the source.
            WriteFile("main.vss", source);
            EXPECT_EQ(Load(name), "main (main.vss) 'source'");
            std::filesystem::remove("main.vss");
            // With no source to turn to, the verification error of the compiled file comes out,
            // not a message that the module was not found.
            EXPECT_TRUE(Load(name).starts_with("EVelkarnVerificationException: "));
        }
    }
}

TEST_F(Engine, JudgesARequiredModuleByItsHashAlone) {
    WriteFile("part.vss", R"(public string part = "first";)");
    WriteFile("main.vss", R"(loadmodule "part" string copy = part;)");
    WriteFile("main.vsb", ModuleFile(engine.LoadModuleFromFile("main")));
    // Loading main brings in part first, so part is module 0.
    WriteFile("part.vsb", ModuleFile(engine.GetModule(0)));
    engine.ClearModules();

    // part.vsb no longer matches this source, yet the compiled main still gets 'first', because it
    // asks for part by hash.
    WriteFile("part.vss", R"(public string part = "second";)");
    EXPECT_EQ(Load("main"), "main () 'first'");

    // No compilation has the hash of another, so this makes the compiled main module useless.
    std::filesystem::remove("part.vsb");
    WriteFile("part.vss", R"(public string part = "first";)");
    EXPECT_EQ(Load("main"), "main (main.vss) 'first'");
    // Each module appears once, so the attempt with the compiled main leaves nothing behind.
    EXPECT_EQ(loaded, (Names{"part", "main"}));
}

TEST_F(Engine, SaysWhyASourceFileDoesNotLoad) {
    EXPECT_EQ(Load("main"), "EVelkarnException: Could not load module 'main'. Could not find module 'main'.");
    WriteFile("main.vss", "loadlibrary \"gone\"");
    const std::string error = Load("main.vss");
    EXPECT_TRUE(
        error.starts_with("EVelkarnException: Could not load module 'main.vss'. Could not compile module 'main': "
                          "\"main(1|") &&
        error.ends_with("): Could not load library 'gone'.\"."))
        << error;
    EXPECT_EQ(loaded, Names{});

    // For odd, the compiled file is asked for first and meets EFOpenError, which counts as not
    // found. The request for the source then meets EInOutError, which is reported with its class
    // and message.
    engine.OnOpenModule = [](TVelkarn&, const std::string& name) -> std::optional<std::string> {
        if (name == "odd.vss")
            throw EInOutError("Disk on fire");
        throw EFOpenError("Locked");
    };
    EXPECT_EQ(Load("main"), "EVelkarnException: Could not find module 'main'.");
    EXPECT_EQ(Load("odd"), "EVelkarnException: Could not process module 'odd' (EInOutError: Disk on fire).");
}

// The count shows that state is shared: it starts at 1, left raises it to 2 and right to 3. Were
// state.vss and state two modules, left and right would each raise their own from 1 to 2, and main
// would see 2.
TEST_F(Engine, AModuleIsOneWithAndWithoutItsExtension) {
    WriteFile("state.vss", "public int count = 1;");
    WriteFile("left.vss", R"(loadmodule "state.vss" int left = count++;)");
    WriteFile("right.vss", R"(loadmodule "state" int right = count++;)");
    WriteFile("main.vss", R"(loadmodule "left", "right.vss", "state.vss" int result = count;)");
    EXPECT_EQ(Load("main.vss"), "main (main.vss) 3");
    EXPECT_EQ(loaded, (Names{"state", "left", "right", "main"}));

    // Now the shared module is called state.vss, and a request for plain state must still find it.
    WriteFile("state.vss.vsb", ModuleFile(engine.LoadModuleFromFile("state")));
    engine.ClearModules();
    EXPECT_EQ(Load("main.vss"), "main (main.vss) 3");
    EXPECT_EQ(loaded, (Names{"state.vss", "left", "right", "main"}));
}

TEST_F(Engine, RefusesCircularImports) {
    WriteFile("self.vss", R"(loadmodule "self.vss")");
    WriteFile("a.vss", R"(loadmodule "b")");
    WriteFile("b.vss", R"(loadmodule "a")");
    for (const std::string name : {"self.vss", "a"}) {
        const std::string error = Load(name);
        EXPECT_NE(error.find("Circular module require (or threading problem). Cannot import '" + name + "'."),
                  error.npos)
            << error;
        EXPECT_EQ(loaded, Names{});
    }
    // The failed loads must leave no mark on a or b. a has no global of its own, so the value on
    // top of the stack is the one from b.
    WriteFile("b.vss", source);
    EXPECT_EQ(Load("a"), "a (a.vss) 'source'");
}

TEST_F(Engine, NamesModules) {
    // Only the last extension goes, and a dot in a directory name does not start one.
    const std::pair<const char*, const char*> cases[] = {
        {"scripts/main.vss", "scripts/main"}, {"main.vss.vsb", "main.vss"}, {"v1.2/main", "v1.2/main"}};
    for (const auto& [file, name] : cases)
        EXPECT_EQ(TVelkarn::ModuleNameFromFile(file), name);
    EXPECT_EQ(engine.LoadModuleFromStream("", "").Name, "anonymous module #0");
    EXPECT_EQ(engine.LoadModuleFromStream("", "").Name, "anonymous module #1");
    EXPECT_ERROR(engine.GetModule(2), "EListError: List index (2) out of bounds");
}

TEST_F(Engine, IsLockedWhileItHasAMachine) {
    EXPECT_ERROR(engine.LoadLibrary<TVelkarnLibStd>(), "EVelkarnException: Host library 'core.std' already loaded.");
    EXPECT_NE(engine.FindLibrary("CORE.STD"), nullptr);

    engine.InstallVirtualMachine();
    const TVelkarnVirtualMachine* machine = engine.VirtualMachine();
    // A second call keeps the machine that is already there.
    engine.InstallVirtualMachine();
    EXPECT_EQ(engine.VirtualMachine(), machine);
    const auto refusal = [](const std::string& what, const std::string& end = ".") {
        return "EVelkarnRuntimeException: Cannot " + what + " while engine is in locked state" + end;
    };
    EXPECT_ERROR(engine.LoadLibrary<TVelkarnLibStd>(), refusal("load library"));
    EXPECT_ERROR(engine.LoadModuleFromStream("", "m"), refusal("load a module"));
    EXPECT_ERROR(engine.LoadModuleFromFile("m"),
                 refusal("load modules", " (i.e. while the virtual machine is loaded)."));
    EXPECT_ERROR(engine.ClearAll(), refusal("clear modules"));

    engine.ReleaseVirtualMachine();
    // Clears the libraries along with the modules, which is why core.std cannot be found
    // afterwards.
    engine.ClearAll();
    EXPECT_EQ(engine.FindLibrary("core.std"), nullptr);
}

TEST_F(Engine, PassesOnNotifications) {
    // Without a handler, a notification is dropped without an error.
    engine.DoNotify(1, 2);
    std::string heard;
    engine.OnNotify = [&](TVelkarn& sender, int32_t a, int32_t b) {
        EXPECT_EQ(&sender, &engine);
        heard += std::to_string(a) + "," + std::to_string(b);
    };
    engine.DoNotify(3, 4);
    EXPECT_EQ(heard, "3,4");
}

TEST_F(Engine, LetsTheHostStandInForTheFileSystem) {
    // This file exists but must not be read: once the handler is set, its nullopt means that there
    // is no such module.
    WriteFile("part.vss", source);
    Names asked;
    engine.OnOpenModule = [&](TVelkarn&, const std::string& name) {
        asked.push_back(name);
        return name == "main.vss" ? std::optional<std::string>(R"(loadmodule "part")") : std::nullopt;
    };
    EXPECT_TRUE(Load("main").ends_with("Could not find module 'part'."));
    EXPECT_EQ(asked, (Names{"main.vsb", "main.vss", "part.vsb", "part.vss"}));
}

TEST_F(Engine, LetsTheHostSupplyARequiredModule) {
    WriteFile("main.vss", R"(loadmodule "made", "plain" int sum = one + two;)");
    WriteFile("plain.vss", "public int two = 2;");
    // A null result passes the request on to the usual search, which finds plain.vss. The supplied
    // module keeps the name it was given here, not the one it was required by.
    engine.OnRequireModule = [](TVelkarn& sender, const std::string& name) {
        return name == "made" ? &sender.LoadModuleFromStream("public int one = 1;", "by the host") : nullptr;
    };
    EXPECT_EQ(Load("main"), "main (main.vss) 3");
    EXPECT_EQ(loaded, (Names{"by the host", "plain", "main"}));
    // Load has cleared the modules, so the handler makes the module anew, and its hash is then
    // compared with the digest passed here.
    EXPECT_ERROR(engine.RequireModule("made", TVelkarnDigest{}),
                 "EVelkarnHashException: Hash mismatch for module 'by the host'.");
}

} // namespace
} // namespace velkarn
