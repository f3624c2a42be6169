// The files here are spelled out from docs/compiled-modules.md, without the engine's writer, builders or MD5.
#include "tests/support/ModuleFile.h"
#include "tests/engine/Describe.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestLibrary.h"

namespace velkarn {
namespace {

// A small host class for the spelled game to create, keep in a public variable and call, so that
// the file needs a type, a static method and a method from the engine.
struct Counter : TVelkarnPersistent {
    static constexpr const char* ClassName = "Counter";

    // Starting at 100 tells a fresh counter from a reused one: adding the length of "abc" gives
    // 103 the first time and 106 the second.
    int32_t Count = 100;
    std::string Label;

    int32_t Add(int32_t amount) { return Count += amount; }

    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("Count", &Counter::Count);
        properties.Add("Label", &Counter::Label);
    }
    static void GetMethodList(TVelkarnRTTIMethods& methods) { methods.Add("add", &Counter::Add); }
    static void GetStaticMethodList(TVelkarnRTTIStaticMethods& methods) {
        // The argument is dropped. The game still has to push "abc" for it, but Label stays empty.
        methods.Add("new", [](const std::string&) { return MakeHeld<Counter>(); });
    }
};

// Registers what the spelled game refers to. The names here have to agree with those in Game(),
// where the property is written in capitals as LIMIT.
class Counters final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return "counters"; }

private:
    void InitializeLibrary() override {
        RegisterRTTIType(ClassOf<Counter>());
        RegisterPropertyDirect("limit", BuiltInTypeSpec(btInt), false);
    }
};

// The loader compares these two digests with those of the registered class and property, and one
// flipped bit gives an EVelkarnHashException. As constants they do not follow a change to Counter
// or limit.
const std::string CounterDigest = FromHex("071869b71d5ffd8757457b1a0497a1cd");
const std::string LimitDigest = FromHex("e795d9d7fe13f3c741380f73ff929137");
// A type takes 8 bytes: a two-byte kind, two bytes that the loader ignores, and a four-byte
// number. Kind 0 is a built-in type, and its number 2 stands for int.
const std::string IntType = FromHex("0000 0000 02000000");
// Kind 1 is a host type, and the number is an index into Types of the same file. This constant
// therefore fits only a file whose first entry there is Counter.
const std::string CounterType = FromHex("0100 0000 00000000");

// The file is little-endian, so 20 becomes 14000000. A negative argument wraps: Dword(-1) gives
// ffffffff.
std::string Dword(uint32_t number) {
    return BytesOf(number, 4);
}

// The length counts bytes and no terminator follows, so "abc" takes 7 bytes.
std::string Text(const std::string& text) {
    return Dword(text.size()) + text;
}

// An instruction takes 30 bytes: a two-byte code, operands and padding up to byte 26, and a dword.
// The operands of record i thus begin at 30 * i + 2 in the code, which is how fix-ups address
// them: 62 is record 2.
std::string Record(int code, const char* operands = "") {
    std::string record = BytesOf(code, 2) + FromHex(operands);
    // Pads with zeros, so operands left out read as 0. More than 24 bytes of operands would be cut
    // off silently.
    record.resize(26);
    return record + Dword(7);
}

// A function of one parameter with an int result.
std::string Function(const char* name, uint32_t entry, const std::string& parameter) {
    // The tests patch this layout by position. For "RUN" the name takes bytes 0 to 6 and the entry
    // 7 to 10, so the parameter count is at 13, the parameter at 17 and the result count at 25. A
    // name of another length moves them all.
    return Text(name) + Dword(entry) + FromHex("0000") + Dword(1) + parameter + Dword(1) + IntType;
}

// A zlib stream of one stored block.
std::string Stored(const std::string& bytes) {
    // The checksum covers the plain bytes, and Adler-32 starts from 1.
    const std::string sum = Dword(adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    // 7801 is the zlib header and 01 marks a final, stored block. Its length and the complement of
    // that take two bytes each, so the body must stay below 65536 bytes. The checksum is reversed
    // because zlib ends with it in big-endian order, unlike the other numbers here.
    return FromHex("7801 01") + BytesOf(bytes.size(), 2) + BytesOf(~bytes.size(), 2) + bytes +
           std::string(sum.rbegin(), sum.rend());
}

// A compiled module as lists of entries that are already encoded. A test can damage one entry and
// Bytes() still derives the counts from the lists, so the rest of the file stays consistent.
struct File {
    using Section = std::vector<std::string>;

    // Hash must be exactly 16 bytes long, as "the hash of base" is. Nothing pads it, and another
    // length would shift whatever comes after it.
    std::string Hash, SourceName;
    // Only 1 makes Bytes() deflate the body. With 0 or 2 the body is plain, and the loader has to
    // accept both.
    char Compressed = 0;
    Section Modules, Libraries, Types, TypeFixups, Externals, ExternalFixups, Properties, PropertyFixups, Functions,
        Variables, Strings, Code;

    std::string Bytes() const {
        // The mark takes bytes 0 to 7, the version is at 8 and the length of the source name at
        // 16. The whole header comes to 101 bytes, with Compressed as the last one at 100. Tests
        // overwrite these offsets directly.
        std::string header = "VkSLM\r\n\x1A" + Dword(14) + Dword(101) + Dword(SourceName.size());
        // The order of the counts is not that of the sections in the body: functions, variables
        // and strings are counted before the types but written after the properties. The count of
        // modules is at 20 and the last one at 60. Code has no count here.
        for (const Section* section : {&Modules, &Libraries, &Functions, &Variables, &Strings, &Types, &TypeFixups,
                                       &Externals, &ExternalFixups, &Properties, &PropertyFixups})
            header += Dword(section->size());
        // The digest and length of "// the source".
        header += Hash + FromHex("afbce8e671ab89fbce81351aa92f25e0") + Dword(13) + Compressed;

        // The source name has no length in front of it, since the header holds that.
        std::string body = SourceName;
        // The number of instructions stands in the body, directly before the code. It is therefore
        // found 30 bytes per record plus 4 from the end of an uncompressed file.
        for (const Section& section : {Modules,
                                       Libraries,
                                       Types,
                                       TypeFixups,
                                       Externals,
                                       ExternalFixups,
                                       Properties,
                                       PropertyFixups,
                                       Functions,
                                       Variables,
                                       Strings,
                                       {Dword(Code.size())},
                                       Code})
            for (const std::string& entry : section)
                body += entry;
        // The header is never deflated, so its offsets hold for both forms.
        return header + (Compressed == 1 ? Stored(body) : body);
    }
};

// public int seed = 20; public int twice(int n) { return n + n; }
File Base() {
    File file;
    file.Hash = "the hash of base";
    // The entry is an index into Code, not a byte offset: records 0 and 1 set up seed, and twice
    // begins at record 2.
    file.Functions = {Function("TWICE", 2, IntType)};
    // '\0' is added as a char on purpose; as the literal "\0" it would add nothing.
    file.Variables = {Text("SEED") + '\0' + Dword(0) + IntType};
    // Hex 14 is the 20 of seed, and the jump with -2 ends the initialization before it can run
    // into twice. In twice, n is copied to register 2, added to itself there and stored as the
    // result, so 20 gives 40.
    file.Code = {Record(0, "14"),
                 Record(112, "feffffff"),
                 Record(18, "0100 ffffffff 0200"),
                 Record(52, "0200 0200 0200"),
                 Record(22, "0200"),
                 Record(124)};
    return file;
}

// public Counter first = Counter.new("abc");
// public int run(Counter c) { limit = twice(seed); return c.add(length("abc")); }
File Game() {
    File file;
    file.Hash = "the hash of game";
    // The 16 bytes after the name have to equal the Hash of the base file, or loading ends with a
    // hash mismatch for 'base'.
    file.Modules = {Text("base") + "the hash of base"};
    file.Libraries = {Text("core.std"), Text("counters")};
    // The leading byte is the kind of host type. The loader takes 0 and 1 for Counter and refuses
    // 2.
    file.Types = {'\1' + Text("Counter") + CounterDigest};
    // A fix-up is an offset into the code and an index into its table. This one puts type 0 at
    // byte 2, the operand of record 0.
    file.TypeFixups = {Dword(2) + Dword(0)};
    // The byte after a name is 0 for a function of a library and 1 for a method, which is followed
    // by the index of its class in Types. Static and ordinary methods look alike here; the
    // instruction tells which is needed.
    file.Externals = {Text("NEW") + '\1' + Dword(0), Text("LENGTH") + '\0', Text("ADD") + '\1' + Dword(0)};
    // The operands of records 2, 12 and 14: 12 * 30 + 2 is 362 and 14 * 30 + 2 is 422.
    file.ExternalFixups = {Dword(62) + Dword(0), Dword(362) + Dword(1), Dword(422) + Dword(2)};
    file.Properties = {Text("LIMIT") + LimitDigest};
    // Record 8 sets the property, and 8 * 30 + 2 is 242.
    file.PropertyFixups = {Dword(242) + Dword(0)};
    file.Functions = {Function("RUN", 4, CounterType)};
    file.Variables = {Text("FIRST") + '\0' + Dword(0) + CounterType};
    file.Strings = {Text("abc")};
    // Records 0 to 3 initialize first, 4 to 16 are run, and 17 is a bare return for the call in
    // 15. Slots that a fix-up fills are zeros. Register numbers take two little-endian bytes, so
    // 0102 is 513, the last one, and 0202 is 514, one too many. With seed 20, record 8 sets limit
    // to 40, and record 14 adds 3 to the 100 of the counter.
    file.Code = {
        Record(9),                                           // 0 ext.s Counter
        Record(6, "00000000"),                               // 1 strl.s "abc"
        Record(122),                                         // 2 xcall NEW
        Record(112, "feffffff"),                             // 3 jmp out
        Record(17, "00000000 00000000 0200"),                // 4 copyfs SEED
        Record(22, "0200"),                                  // 5 mover.st
        Record(121, "02000000 00000000 0200 0100 01000000"), // 6 fcall TWICE
        Record(25, "0102"),                                  // 7 movest, into the last register
        Record(84, "0000000000000000 0102"),                 // 8 xpset LIMIT
        Record(0),                                           // 9 int.s, for the result of ADD
        Record(0),                                           // 10 int.s, for that of LENGTH
        Record(6, "00000000"),                               // 11 strl.s "abc"
        Record(122),                                         // 12 xcall LENGTH
        Record(24, "0100 ffffffff 0300"),                    // 13 moves c
        Record(123, "0000000000000000 0300"),                // 14 xcall.m ADD
        Record(119, "11000000 0200 0000 00000000"),          // 15 call 17
        Record(124),                                         // 16 ret
        Record(124),                                         // 17 ret
    };
    return file;
}

// Serves modules to the engine from a map in memory. A test changes the map or damages a copy of
// Game(), loads it and compares the error text.
class SpelledFile : public testing::Test {
protected:
    using Damage = void (*)(File&);

    SpelledFile() {
        engine.LoadLibrary<Counters>();
        // Looks into the map at each call, so entries set later by a test count too. An unknown
        // name gives nullopt, which is how a missing module is simulated.
        engine.OnOpenModule = [this](TVelkarn&, const std::string& name) {
            return files.contains(name) ? std::optional(files[name]) : std::nullopt;
        };
    }

    // The error, if there is one.
    std::string Load(const std::string& bytes) {
        // The machine and the modules of the previous load go first. Indexes then start from 0
        // again, which matters because the game's code refers to base as module 0.
        engine.ReleaseVirtualMachine();
        engine.ClearModules();
        files["game.vsb"] = bytes;
        return ErrorOf([&] { engine.LoadModuleFromFile("game"); });
    }

    std::string Load(Damage damage) {
        File file = Game();
        damage(file);
        return Load(file.Bytes());
    }

    void ExpectTheGameRuns() {
        // Base is loaded on behalf of the game and before it, so it is module 0 and the game is
        // module 1.
        ASSERT_EQ(engine.ModuleCount(), 2);
        TVelkarnLibraryProperty& limit = *engine.FindLibrary("counters")->FindProperty("limit");
        // The library outlives the modules, so without this reset the 40 of an earlier variant
        // could hide a game that no longer sets the property.
        limit.SetValue(MakeIntValue(0));
        engine.InstallVirtualMachine();
        // Once the new machine is installed, its top value is first, the game's public variable,
        // holding a new Counter.
        const TVelkarnValue first = engine.VirtualMachine()->GetStack().Top();
        EXPECT_EQ(Describe(engine.GetModule(1).FindPublicFunction("RUN")->Call({first})), "103");
        EXPECT_EQ(Describe(limit.GetValue()), "40");
    }

    const std::string corrupted = "EVelkarnVerificationException: Corrupted file.";
    std::map<std::string, std::string> files = {{"base.vsb", Base().Bytes()}};
    TestEngine engine;
};

TEST_F(SpelledFile, LoadsAndRuns) {
    // This text matches the digest and the length 13 in the header. It has no run function, so the
    // calls below succeed only if the compiled file is used in its place.
    files["game.vss"] = "// the source";
    const Damage variants[] = {
        [](File&) {},
        [](File& file) { file.Compressed = 1; },
        [](File& file) { file.Compressed = 2; },
        [](File& file) { file.Types[0][0] = 0; },
        // These bytes carry nothing.
        [](File& file) { file.Code[2] = Record(122, "0123456789abcdef"); },
        [](File& file) { file.Functions[0] = Function("RUN", 4, FromHex("0100 abcd 00000000")); },
        [](File& file) { file.SourceName = "elsewhere.vss"; },
    };
    for (const Damage variant : variants) {
        ASSERT_EQ(Load(variant), "no error");
        ExpectTheGameRuns();
    }
    // Relies on the variant with the source name being the last in the table.
    EXPECT_EQ(engine.GetModule(1).SourceFile, "elsewhere.vss");
}

TEST_F(SpelledFile, IsWhatTheWriterMakesOfIt) {
    ASSERT_EQ(Load(Game().Bytes()), "no error");
    // Both spelled files are uncompressed, so the flag must be off for a comparison byte by byte.
    // The slots of fix-ups also have to come out as zeros again.
    engine.GetModule(0).Compress = engine.GetModule(1).Compress = false;
    EXPECT_EQ(ModuleFile(engine.GetModule(0)), Base().Bytes());
    EXPECT_EQ(ModuleFile(engine.GetModule(1)), Game().Bytes());
}

TEST_F(SpelledFile, IsRefusedWhenCutShortAnywhere) {
    File file = Game();
    // Gives the body a source name, so that some cuts fall inside it.
    file.SourceName = "game.vss";
    for (const char compressed : {0, 1}) {
        file.Compressed = compressed;
        const std::string bytes = file.Bytes();
        // Starts with an empty file and stops one byte short of the whole. Below 8 bytes the mark
        // is incomplete, at 8 the version is absent, and from 9 on its low byte is there, so the
        // error becomes the general one.
        for (size_t length = 0; length < bytes.size(); ++length) {
            const std::string error = Load(bytes.substr(0, length));
            if (length < 8)
                EXPECT_EQ(error, "EVelkarnVerificationException: This is not a compiled Velkarn Scripting Language "
                                 "Module or the file is corrupted.");
            else if (length == 8)
                EXPECT_EQ(error, "EVelkarnVerificationException: Incompatible file format version.");
            else
                EXPECT_EQ(error, corrupted) << length;
            EXPECT_EQ(engine.FindModule("game", false), nullptr);
        }
    }
}

TEST_F(SpelledFile, IsRefusedWithACountThatItCannotHold) {
    // The length of the source name and the eleven counts.
    for (size_t offset = 16; offset < 64; offset += 4) {
        // All of these are dwords, so a replacement keeps the file's length and leaves the other
        // fields in place.
        const std::string bytes = Game().Bytes().replace(offset, 4, Dword(UINT32_MAX));
        EXPECT_EQ(Load(bytes), corrupted) << offset;
    }
    // 50 is less than the 786 bytes of the body, but 50 modules need at least 1000: four for a
    // length and 16 for a hash each. Comparing the bare count with the bytes left would let it
    // through.
    EXPECT_EQ(Load(Game().Bytes().replace(20, 4, Dword(50))), corrupted) << "each module takes 20 bytes at least";

    std::string bytes = Game().Bytes();
    // This is the instruction count in front of the code. INT32_MAX times 30 does not fit into 32
    // bits, so a size computed there would wrap.
    EXPECT_EQ(Load(bytes.replace(bytes.size() - 30 * Game().Code.size() - 4, 4, Dword(INT32_MAX))), corrupted);
}

TEST_F(SpelledFile, IsRefusedWhenItDoesNotInflate) {
    // Marks a plain body as compressed, so the loader meets bytes that are no zlib stream.
    EXPECT_EQ(Load(Game().Bytes().replace(100, 1, "\1")), corrupted);
    File file = Game();
    file.Compressed = 1;
    std::string bytes = file.Bytes();
    // Damages just the checksum; the data itself would still inflate to the right body.
    bytes.back() ^= 1;
    EXPECT_EQ(Load(bytes), corrupted);
}

TEST_F(SpelledFile, IsRefusedWhenItContradictsItself) {
    // Each case breaks one rule in a file that otherwise loads. Indexes and entries fail at the
    // first value past the end: type 1 of 1, external 3 of 3, entry 18 of 18 records. Among the
    // fix-ups, 542 lies behind the code, 3 is one byte beside a slot, 272 hits the number of
    // record 9 and 482 the return in record 16. A reference into base must name a public variable
    // or a function entry with a matching signature, and base must be a required module.
    const std::pair<const char*, Damage> cases[] = {
        {"string length", [](File& f) { f.Strings[0] = Dword(UINT32_MAX) + "abc"; }},
        {"parameter count", [](File& f) { f.Functions[0].replace(13, 4, Dword(UINT32_MAX)); }},
        {"two results", [](File& f) { f.Functions[0].replace(25, 4, Dword(2) + IntType); }},

        {"kind of host type", [](File& f) { f.Types[0][0] = 2; }},
        {"kind of external", [](File& f) { f.Externals[1] = Text("LENGTH") + '\2'; }},
        {"kind of type", [](File& f) { f.Functions[0] = Function("RUN", 4, FromHex("0200 0000 00000000")); }},
        {"built-in type", [](File& f) { f.Functions[0] = Function("RUN", 4, FromHex("0000 0000 05000000")); }},

        {"type of a parameter", [](File& f) { f.Functions[0] = Function("RUN", 4, FromHex("0100 0000 01000000")); }},
        {"type of a variable", [](File& f) { f.Variables[0].back() = '\x80'; }},
        {"type of a method", [](File& f) { f.Externals[2] = Text("ADD") + '\1' + Dword(1); }},
        {"type of a fix-up", [](File& f) { f.TypeFixups[0] = Dword(2) + Dword(1); }},
        {"external of a fix-up", [](File& f) { f.ExternalFixups[0] = Dword(62) + Dword(3); }},
        {"property of a fix-up", [](File& f) { f.PropertyFixups[0] = Dword(242) + Dword(-1); }},
        {"literal", [](File& f) { f.Code[1] = Record(6, "01000000"); }},

        {"fix-up outside the code", [](File& f) { f.TypeFixups.push_back(Dword(18 * 30 + 2) + Dword(0)); }},
        {"fix-up beside its slot", [](File& f) { f.TypeFixups[0] = Dword(3) + Dword(0); }},
        {"fix-up on a number", [](File& f) { f.TypeFixups.push_back(Dword(272) + Dword(0)); }},
        {"fix-up without operands", [](File& f) { f.TypeFixups.push_back(Dword(482) + Dword(0)); }},
        {"type on a call", [](File& f) { f.TypeFixups.push_back(Dword(242) + Dword(0)); }},
        {"method on xcall", [](File& f) { f.ExternalFixups[1] = Dword(362) + Dword(2); }},
        {"function on xcall.m", [](File& f) { f.ExternalFixups[2] = Dword(422) + Dword(1); }},
        {"static method on xcall.m", [](File& f) { f.ExternalFixups[2] = Dword(422) + Dword(0); }},
        {"no type fix-up", [](File& f) { f.TypeFixups.clear(); }},
        {"no external fix-up", [](File& f) { f.ExternalFixups.pop_back(); }},
        {"no property fix-up", [](File& f) { f.PropertyFixups.clear(); }},
        {"a pointer for a fix-up", [](File& f) { f.Code[9] = Record(122, "0123456789ab0000"); }},

        {"register read", [](File& f) { f.Code[5] = Record(22, "0202"); }},
        {"register written", [](File& f) { f.Code[7] = Record(25, "ffff"); }},
        {"register saved", [](File& f) { f.Code[15] = Record(119, "11000000 0202"); }},

        {"function entry", [](File& f) { f.Functions[0] = Function("RUN", 18, CounterType); }},
        {"negative entry", [](File& f) { f.Functions[0] = Function("RUN", -1, CounterType); }},
        {"call entry", [](File& f) { f.Code[15] = Record(119, "12000000"); }},

        {"own module", [](File& f) { f.Code[4] = Record(17, "01000000 00000000 0200"); }},
        {"private global", [](File& f) { f.Code[4] = Record(17, "00000000 01000000 0200"); }},
        {"private function", [](File& f) { f.Code[6] = Record(121, "03000000 00000000 0200 0100 01000000"); }},
        {"other signature", [](File& f) { f.Code[6] = Record(121, "02000000 00000000 0200 0100 02000000"); }},
        {"module not required", [](File& f) { f.Modules.clear(); }},
    };
    for (const auto& [what, damage] : cases)
        EXPECT_EQ(Load(damage), corrupted) << what;
}

TEST_F(SpelledFile, IsRefusedWhenItsModulesHaveOtherIndexesInThisRun) {
    files["game.vsb"] = Game().Bytes();
    // This module takes index 0 and pushes base to 1, while the game's code still says 0. It even
    // has a public int as its first variable, so the reference to seed would look plausible.
    engine.LoadModuleFromStream("public int other;", "earlier");
    EXPECT_ERROR(engine.LoadModuleFromFile("game"), corrupted);
}

TEST_F(SpelledFile, SaysWhatItMissesInTheEngine) {
    const std::string dependency = "EVelkarnDependencyException: ", hash = "EVelkarnHashException: ";
    const std::string unregistered = " needed by module 'game' is currently not registered.";
    // These files are well formed and fail on names or digests, so the message has to name the
    // culprit. A second entry for base is compared with the module that the first one loaded,
    // hence its other wording. Without "counters" in the list, Counter counts as unregistered
    // although the engine has that library.
    const std::pair<Damage, std::string> cases[] = {
        {[](File& f) { f.Modules[0] = Text("gone") + f.Hash; },
         "EVelkarnException: Could not load module 'gone'. Could not find module 'gone'."},
        {[](File& f) { f.Modules[0].back() = '!'; }, hash + "Hash mismatch for module 'base'."},
        {[](File& f) { f.Modules.push_back(Text("base") + f.Hash); },
         hash + "Module 'game' was compiled with another version of 'base'."},
        {[](File& f) { f.Libraries[0] = Text("gone"); },
         dependency + "Could not find host library 'gone' which is required by module 'game'."},
        {[](File& f) { f.Libraries.pop_back(); }, dependency + "RTTI type for class 'Counter'" + unregistered},
        {[](File& f) { f.Types[0] = '\0' + Text("Gone") + f.Hash; },
         dependency + "Extended type 'Gone'" + unregistered},
        {[](File& f) { f.Types[0].back() ^= 1; },
         hash + "Hash mismatch for RTTI type for class 'Counter' when loading module 'game'."},
        {[](File& f) { f.Externals[0] = Text("NEW") + '\0'; }, dependency + "External function 'NEW'" + unregistered},
        {[](File& f) { f.Externals[0] = Text("GONE") + '\1' + Dword(0); },
         dependency + "External method 'Counter.GONE'" + unregistered},
        {[](File& f) { f.Properties[0] = Text("GONE") + LimitDigest; },
         dependency + "Library property 'GONE' needed by module 'game' not found."},
        {[](File& f) { f.Properties[0].back() ^= 1; },
         hash + "Hash mismatch for library property 'LIMIT' needed by module 'game'."},
    };
    for (const auto& [damage, error] : cases)
        EXPECT_EQ(Load(damage), error);
    // Offset 8 is the version, where 14 is expected.
    EXPECT_EQ(Load(Game().Bytes().replace(8, 4, Dword(13))),
              "EVelkarnVerificationException: Incompatible file format version.");
}

TEST_F(SpelledFile, CannotRequireAModuleThatRequiresIt) {
    File base = Base();
    // The hash is the right one for the game, so the circle is the only thing wrong.
    base.Modules = {Text("game") + "the hash of game"};
    files["base.vsb"] = base.Bytes();
    EXPECT_EQ(Load(Game().Bytes()), "EVelkarnDependencyException: Circular module require between 'base' and 'game'.");
    // Neither of the two half-loaded modules may stay behind.
    EXPECT_EQ(engine.ModuleCount(), 0);
}

TEST(WrittenFile, RunsInAFreshEngine) {
    const std::pair<const char*, const char*> sources[] = {
        {"state", R"(loadlibrary "test"
                     public static float half = 0.5;
                     public int count = 1;
                     public Node last;
                     public Node make(string label) { count++; return Node.new(count, label); })"},
        // It reaches types without naming them.
        {"main", R"(loadlibrary "core.std", "test" loadmodule "state"
                    public string run() {
                        last = make("made");
                        title = root.tag(last.label);
                        return format("%s %d %.1f %d", title, sum(count, last.number), half, Leaf.create().shade);
                    })"},
    };
    // Runs both forms of the body through the writer and the loader.
    for (const bool compress : {false, true}) {
        std::vector<std::string> files;
        {
            // This engine is gone before the files are loaded, so nothing in them can lean on its
            // objects.
            TestEngine compiling;
            for (const auto& [name, source] : sources) {
                TVelkarnModule& module = compiling.LoadModuleFromStream(source, name);
                module.Compress = compress;
                files.push_back(ModuleFile(module));
                // Byte 100 is the last of the header and tells whether the body is deflated.
                EXPECT_EQ(files.back()[100], compress);
            }
        }
        TestEngine engine;
        // State goes first, as it did when compiling, since main requires it and refers to it by
        // index.
        engine.LoadModuleFromStream(files[0], "state");
        const TVelkarnModule& main = engine.LoadModuleFromStream(files[1], "main");
        engine.InstallVirtualMachine();
        // make raises count to 2 and gives that number to the node, so the sum is 2 + 2.
        EXPECT_EQ(Describe(main.FindPublicFunction("RUN")->Call()), "'rootmade 4 0.5 0'");
    }
}

TEST(WrittenFile, IsRefusedWhenItInflatesToAnAbsurdSize) {
    TVelkarnModule module(nullptr, "main");
    // Set by hand, because the writer refuses a module that is not compiled.
    module.Compiled = true;
    // 33 MiB of one letter deflate to a small file, so the size of the file alone does not give it
    // away.
    module.StringTable.emplace_back(33 << 20, 'x');
    EXPECT_ERROR(TVelkarn().LoadModuleFromStream(ModuleFile(module), "main"),
                 "EVelkarnVerificationException: Corrupted file.");
}

TEST(WrittenFile, NeedsACompiledModuleWhoseTypesAFileCanHold) {
    TVelkarnModule module(nullptr, "main");
    EXPECT_ERROR(ModuleFile(module), "EVelkarnException: Cannot calculate hash of an uncompiled module.");

    module.Compiled = true;
    const std::string unsupported = "EVelkarnVerificationException: Unsupported ";
    // The unsupported types pile up from here on. Each new one is reported ahead of those left
    // from before, which shows that the writer goes through functions before variables and
    // parameters before results. In another order the later expectations would not be reached.
    module.PublicValues.emplace_back(module, "V").VariableType = {tkFunction};
    EXPECT_ERROR(ModuleFile(module), unsupported + "type of a public variable.");
    module.PublicFunctions.emplace_back(module, "F").ReturnTypes = {{tkFunction}};
    EXPECT_ERROR(ModuleFile(module), unsupported + "return value type of a public function.");
    module.PublicFunctions[0].Prototype = {{tkFunction}};
    EXPECT_ERROR(ModuleFile(module), unsupported + "parameter type of a public function.");
}

} // namespace
} // namespace velkarn
