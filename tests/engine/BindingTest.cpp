/*
 * Tests how native classes, functions, properties and constants are offered to scripts. Several
 * tests load a small library for this: Custom runs the function that a test hands it, while Twin
 * exists in two versions with equal names. The tests then look members up by name and check their
 * numbering, conversion, digests and which library wins. Field numbers and digests of Kinds are
 * written down in the tests, so a change to its properties has to be made there as well.
 */
#include "tests/engine/Describe.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/TestLibrary.h"

namespace velkarn {
namespace {

// A class without a property list of its own, which serves as the type of a property, a parameter
// and a result.
struct Empty : TVelkarnPersistent {
    static constexpr const char* ClassName = "Empty";
};

struct Kinds : TVelkarnPersistent {
    static constexpr const char* ClassName = "Kinds";

    uint8_t X = 0;
    double Y = 0;
    bool IsPlaying = true;
    enum Modes : uint8_t { Slow, Fast } Mode = Fast;
    // The lowest value shows whether all 64 bits get through.
    int64_t Big = INT64_MIN;
    uint64_t Huge = 0;
    std::string Text;
    Empty* Other = nullptr;

    // The order gives the field numbers, from 0 for x to 7 for Other. Both the order and the exact
    // spelling go into the digest of the type.
    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("x", &Kinds::X);
        properties.Add("Y", &Kinds::Y);
        properties.Add("isPlaying", &Kinds::IsPlaying);
        properties.Add("Mode", &Kinds::Mode);
        properties.Add("Big", &Kinds::Big);
        properties.Add("Huge", &Kinds::Huge);
        properties.Add("Text", &Kinds::Text);
        properties.Add("Other", &Kinds::Other);
    }
};

// A library that the test fills.
class Custom final : public TVelkarnLibrary {
public:
    // The expected error messages contain this name too.
    static std::string_view GetName() { return "custom"; }
    explicit Custom(std::function<void(Custom&)> fill) : fill_(std::move(fill)) {}

    using TVelkarnLibrary::RegisterConstant;
    using TVelkarnLibrary::RegisterNativeCallFunction;
    using TVelkarnLibrary::RegisterPropertyDirect;
    using TVelkarnLibrary::RegisterRTTIType;
    using TVelkarnLibrary::RequiredLibraries;

private:
    // Hands the library itself to fill_, which can register things from outside the class thanks
    // to the using declarations above.
    void InitializeLibrary() override { fill_(*this); }

    std::function<void(Custom&)> fill_;
};

// Two libraries that offer the same names: a type, a constant, a property and a function, each telling its library.
template <int Side>
class Twin final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return Side == 1 ? "twin.first" : "twin.second"; }

private:
    // Both sides register the same class and the same names, so only the values 1 and 2 tell which
    // library was used.
    void InitializeLibrary() override {
        RegisterRTTIType(ClassOf<Node>());
        RegisterConstant("side", MakeIntValue(Side));
        RegisterPropertyDirect("mark", BuiltInTypeSpec(btInt), false);
        RegisterNativeCallFunction("which", [] { return int32_t{Side}; });
    }
};

class Binding : public testing::Test {
protected:
    // A mistake made by fill comes out of this call as an exception.
    const Custom& Load(std::function<void(Custom&)> fill) { return engine.LoadLibrary<Custom>(std::move(fill)); }

    const Custom& LoadKinds() {
        return Load([](Custom& library) {
            library.RegisterRTTIType(ClassOf<Kinds>());
            library.RegisterPropertyDirect("object", ExtTypeSpec(library.RegisterRTTIType(ClassOf<Empty>())), true);
            library.RegisterPropertyDirect("number", BuiltInTypeSpec(btInt), true);
            // Comes after both classes, because a function can only use types that the library
            // already knows.
            library.RegisterNativeCallFunction("take", [](Empty* object, double&) { return object; });
        });
    }

    // Has to stay first: members are initialised in the order of their declaration, and the
    // references below are taken from the engine.
    TestEngine engine;
    const TVelkarnLibrary& test = *engine.FindLibrary("test");
    const TVelkarnHostObjectType& node = *test.FindHostType("node");
    const TVelkarnHostObjectType& leaf = *test.FindHostType("leaf");
};

TEST(Persistent, IsFreedWhenNeitherTheHostNorAScriptHoldsIt) {
    IVelkarnPersistent* reference = &(new Node)->PersistentIntf();
    reference->GetReference();
    reference->FreeReference();
    // The host still controls the object, so a count that is back at 0 does not free it. This is
    // an ASSERT because the next line would otherwise touch a freed object.
    ASSERT_EQ(Node::Alive, 1);
    reference->DisableHostControl();
    ASSERT_EQ(Node::Alive, 0);

    reference = &(new Node)->PersistentIntf();
    IVelkarnPersistent* queried = nullptr;
    // The expected code is E_NOINTERFACE. A refused query must not add a reference, or Release
    // below would not return 0.
    EXPECT_EQ(reference->QueryInterface("{AA693BE1-456A-448E-A290-000000000000}", queried), 0x80004002u);
    ASSERT_EQ(reference->QueryInterface("{AA693BE1-456A-448E-A290-E75A780AD57B}", queried), 0u);
    // From here on the reference in queried is what keeps the object alive.
    reference->DisableHostControl();
    ASSERT_EQ(Node::Alive, 1);
    EXPECT_EQ(queried->Release(), 0);
    EXPECT_EQ(Node::Alive, 0);
}

// Names are expected in capitals here, so "Weight" is not found. Properties have small numbers,
// while the method TAG has INT64_MIN. Static members are numbered apart, which is why NEW can have
// INT64_MIN as well. A descendant keeps the numbers of its ancestor: WEIGHT is 1 in both types,
// and SHADE follows at 5.
TEST_F(Binding, MembersAreNumberedInTheirOrder) {
    EXPECT_EQ(node.HasFieldID("WEIGHT"), 1);
    EXPECT_EQ(node.HasFieldID("Weight"), std::nullopt);
    EXPECT_EQ(node.HasFieldID("TAG"), INT64_MIN);
    EXPECT_EQ(node.HasFieldID("NEW"), std::nullopt);
    EXPECT_EQ(node.HasStaticFieldID("NEW"), INT64_MIN);
    EXPECT_EQ(leaf.HasFieldID("WEIGHT"), 1);
    EXPECT_EQ(leaf.HasFieldID("SHADE"), 5);

    // value() throws for a name that is not found, which fails the test.
    const auto member = [&](const char* name) { return node.GetFieldType(node.HasFieldID(name).value()).value(); };
    EXPECT_EQ(member("NEXT").Kind, ikVariable);
    EXPECT_EQ(member("NEXT").TypeSpec, ExtTypeSpec(node));
    EXPECT_EQ(member("DOUBLED").Kind, ikStaticVariable);
    EXPECT_EQ(member("TAG").TypeSpec, node.FindMethod("TAG")->TypeSpec());
}

TEST_F(Binding, PropertiesAreConvertedToAndFromTheirNativeTypes) {
    const Custom& library = LoadKinds();
    const TVelkarnHostObjectType& type = *library.FindHostType("Kinds");
    // Declared before object and so destroyed after it, because object keeps a plain pointer to
    // it. It lives on the stack and relies on host control not to be freed when its count returns
    // to 0.
    Empty other;
    const TVelkarnValue object = MakeExtValue(type, MakeHeld<Kinds>().Detach());
    // 300 does not fit into a uint8_t and is cut to 300 - 256 = 44.
    type.SetFieldValue(object, MakeIntValue(300), 0);
    type.SetFieldValue(object, MakeFloatValue(0.5), 1);
    // Becomes 2^64 - 1 in the unsigned Huge and is read back as -1.
    type.SetFieldValue(object, MakeIntValue(-1), 5);
    type.SetFieldValue(object, MakeStringValue("text"), 6);
    // GetReference raises the count for the value made here, which gives it up again at its end.
    // The property adds nothing, hence the count of 0 below.
    type.SetFieldValue(object, MakeExtValue(*library.FindHostType("Empty"), other.Reference.GetReference()), 7);

    std::string fields;
    // Fields 2, 3 and 4 were not set and show their defaults: true and Fast as 1, Big as the
    // lowest int64_t.
    for (TVelkarnFieldID id = 0; id < 8; ++id)
        fields += Describe(type.GetFieldValue(object, id)) + " ";
    EXPECT_EQ(fields, "44 0.5f 1 1 -9223372036854775808 -1 'text' EMPTY ");
    EXPECT_EQ(other.Reference.RefCount(), 0) << "a plain pointer holds nothing";
}

// Assigning works in one direction, from leaf to node, but comparing works from either side. The
// first type must be exactly that of the instance asked: node refuses leaf there with an
// exception, although leaf descends from it.
TEST_F(Binding, ADescendantCanStandForItsAncestor) {
    const TVelkarnTypeSpec ancestor = ExtTypeSpec(node), descendant = ExtTypeSpec(leaf);
    TVelkarnTypeSpec result;
    EXPECT_TRUE(node.IsTypeCompatible(ancestor, descendant, toAssign, result));
    EXPECT_FALSE(leaf.IsTypeCompatible(descendant, ancestor, toAssign, result));
    EXPECT_TRUE(leaf.IsTypeCompatible(descendant, ancestor, toCompare, result));
    EXPECT_FALSE(node.IsTypeCompatible(ancestor, ancestor, toAdd, result));
    EXPECT_FALSE(node.IsTypeCompatible(ancestor, BuiltInTypeSpec(btInt), toCompare, result));
    EXPECT_ERROR(node.IsTypeCompatible(descendant, ancestor, toAssign, result),
                 "EVelkarnCompilerException: Parameter 1 of TVelkarnRTTIType.IsTypeCompatible must be an extended type "
                 "equal to this instance.");
}

// Each digest was worked out by another MD5 program, from the bytes in its comment.
TEST_F(Binding, DigestsFollowFromTheShape) {
    // The digests of Kinds, Empty, take, number and object depend on what LoadKinds registers.
    // Property names count as they are spelt, such as "isPlaying", but function names count in
    // capitals, so take goes in as TAKE.
    const Custom& library = LoadKinds();
    const std::pair<const TVelkarnHashableObject*, const char*> cases[] = {
        // 06000000 01000000 30 1B "LENGTH"
        {engine.FindLibrary("core.std")->FindHostFunction("length"), "95d7f2ab537402f7b48ea47b7731bcb8"},
        // 06000000 02000000 30 BF 00 "PRINTF"
        {engine.FindLibrary("core.std.io")->FindHostFunction("printf"), "949f9f654926e8317d15b5ab6121ab70"},
        // 00000000 FFFFFFFF FFFFFFFF
        {library.FindHostType("Empty"), "176eeaccd0926e2e90f23b19d3c234d0"},
        // 08000000 FFFFFFFF FFFFFFFF 01 "x" 04 "Y" 12 "isPlaying" 03 "Mode" 13 "Big" 14 "Huge" 09 "Text" 0F "Other"
        {library.FindHostType("Kinds"), "058cb0615ad6a0d070b9677daac38a27"},
        // 04000000 02000000 38 (Empty) 6C 38 (Empty) "TAKE"
        {library.FindHostFunction("take"), "b1525ad0e0670b6c912cb272deb81268"},
        // 01 0000 0200
        {library.FindProperty("number"), "6dfc2414ebb4aaa7c1ed70b551f4f0c3"},
        // 01 0100 (Empty)
        {library.FindProperty("object"), "bbf15ee75369ecfa0fc628bd36726958"},
    };
    for (const auto& [object, digest] : cases)
        EXPECT_EQ(DigestText(object->GetHash()), digest);
}

TEST_F(Binding, ALibraryWithAMistakeIsNotLoaded) {
    // Static, so that the lambda below can use it without a capture and still convert to a plain
    // function pointer.
    static const TVelkarnClass plain{"Plain"};
    const std::pair<void (*)(Custom&), std::string> cases[] = {
        {[](Custom& library) {
             // The two names differ only in case and both become K_A. Constants and properties
             // share one set of names, so the second is refused.
             library.RegisterConstant("k_a", MakeStringValue("a"));
             library.RegisterPropertyDirect("K_a", BuiltInTypeSpec(btInt), false);
         },
         "Library constant or property 'K_A' already defined in 'custom'."},
        {[](Custom& library) {
             for (const char* name : {"run", "Run"})
                 library.RegisterNativeCallFunction(name, [] {});
         },
         "Host function 'RUN' already declared in library 'custom'."},
        {[](Custom& library) {
             library.RegisterRTTIType(ClassOf<Empty>());
             library.RegisterRTTIType(ClassOf<Empty>());
         },
         "Host RTTI type 'EMPTY' already declared in library 'custom'."},
        {[](Custom& library) { library.RegisterRTTIType(plain); }, "Plain does not support IVelkarnPersistent."},
        {[](Custom& library) { library.RegisterNativeCallFunction("use", [](Node*) {}); },
         "Host routine 'USE' uses a type that library 'custom' does not know."},
    };
    for (const auto& mistake : cases) {
        EXPECT_ERROR(Load(mistake.first), "EVelkarnException: " + mistake.second);
        // The failed library must leave nothing behind, as the next case loads one with the same
        // name.
        EXPECT_EQ(engine.FindLibrary("custom"), nullptr);
    }
}

TEST_F(Binding, ALibraryUsesTheTypesOfThoseThatItRequires) {
    const Custom& library = Load([&](Custom& custom) {
        // Has to come before the function, whose parameter type Leaf is found through this list.
        // Without it the registration fails, as in the last case of the test above.
        custom.RequiredLibraries.push_back(&test);
        custom.RegisterNativeCallFunction("use", [](Leaf*) {});
        // A constant may have the name of a function. Detach passes the reference to the node on
        // to the constant, which then keeps it alive.
        custom.RegisterConstant("use", MakeExtValue(node, Node::New(1, "").Detach()));
    });
    EXPECT_EQ(library.FindHostType("Leaf"), nullptr);
    // The plain lookup above sees the library's own types alone; this one goes on to the required
    // libraries.
    EXPECT_EQ(library.FindHostTypeForClassRecursive(ClassOf<Leaf>()), &leaf);
    EXPECT_EQ(library.FindHostFunction("use")->Parameters[0].ExtendedType, &leaf);

    // The constant needs a type of the library that goes first.
    engine.ClearAll();
    // The node in the constant has to be gone too.
    EXPECT_EQ(Node::Alive, 0);
}

TEST_F(Binding, TheLibraryImportedLastHidesTheOthers) {
    const Custom& library = Load([](Custom& custom) { custom.RegisterNativeCallFunction("length", [] {}); });
    TVelkarnModule module(&engine, "main");
    // The search goes from the end of this list to its start. test has no length, so custom is
    // next and hides the one in core.std. printf is not found because its library, core.std.io, is
    // not in the list, although the engine has it.
    module.RequiredLibraries = {engine.FindLibrary("core.std"), &library, &test};
    EXPECT_EQ(module.FindHostFunction("Length"), library.FindHostFunction("LENGTH"));
    EXPECT_NE(module.FindHostFunction("format"), nullptr);
    EXPECT_EQ(module.FindHostFunction("printf"), nullptr);
}

// Compiling looks up every name; loading a compiled file looks up all but the constants, which are in the code.
TEST_F(Binding, TheLibraryImportedLastHidesTheOthersInSourceAndInAFile) {
    const TVelkarnLibrary& first = engine.LoadLibrary<Twin<1>>();
    const TVelkarnLibrary& second = engine.LoadLibrary<Twin<2>>();
    // With the second library, which() gives 2, so made.number is 2 and the result is 2 * 10 + 2 =
    // 22. The tens show whose function was called, the units whose constant was used; the first
    // library would give 11.
    const std::string source = R"(loadlibrary "twin.first", "twin.second"
        public int run() {
            node made = node.new(which(), "");
            mark = made.number * 10 + side;
            return mark;
        })";
    std::string file;
    // The source has to go first, because its round produces the file that the second round loads.
    for (const bool compiled : {false, true}) {
        SCOPED_TRACE(compiled ? "compiled" : "source");
        TVelkarnModule& module = engine.LoadModuleFromStream(compiled ? file : source, "main");
        EXPECT_EQ(module.RequiredLibraries, (std::vector{&first, &second}));
        EXPECT_EQ(module.HostTypes, std::vector{second.FindHostType("node")});
        EXPECT_EQ(module.LibraryProperties, std::vector{second.FindProperty("mark")});
        // Counted rather than compared as a whole, so other functions may be in the list.
        EXPECT_EQ(std::ranges::count(module.HostFunctions, second.FindHostFunction("which")), 1);
        EXPECT_EQ(std::ranges::count(module.HostFunctions, first.FindHostFunction("which")), 0);

        // The libraries outlive the modules, so mark would still hold the 22 of the first round.
        for (const TVelkarnLibrary* library : {&first, &second})
            library->FindProperty("mark")->SetValue(MakeIntValue(0));
        engine.InstallVirtualMachine();
        EXPECT_EQ(Describe(module.FindPublicFunction("RUN")->Call({})), "22");
        EXPECT_EQ(Describe(second.FindProperty("mark")->GetValue()), "22");
        // Still 0, so the assignment reached the property of the second library alone.
        EXPECT_EQ(Describe(first.FindProperty("mark")->GetValue()), "0");
        engine.ReleaseVirtualMachine();

        // Has to happen before ClearModules, since module refers to an object that the engine
        // holds.
        file = ModuleFile(module);
        engine.ClearModules();
    }
}

} // namespace
} // namespace velkarn
