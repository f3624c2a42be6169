/*
 * Checks what passes between the virtual machine and native C++ routines: arguments, results,
 * lists, properties, fields and exceptions. The routines mostly return the values they received as
 * text, so a test can compare what arrived with what the instructions pushed. One set of routines
 * is registered once for each calling convention, and the tests of argument passing run over both.
 * A call first pushes an entry for the result, then the arguments in order, and the machine drops
 * the arguments afterwards.
 */
#include "tests/engine/Assembled.h"

#include <sstream>

namespace velkarn {
namespace {

// What a routine was given.
std::string Echo(const auto&... values) {
    // The unary plus promotes 8-bit integers to int, which would otherwise be printed as
    // characters.
    std::ostringstream text;
    ((text << ' ' << +values), ...);
    return text.str();
}

template <class T>
std::string EchoList(std::span<const T> list) {
    std::string text;
    for (const T element : list)
        text += Echo(element);
    return text;
}

// The convention is a template parameter, so each library registers a Gauge type of its own under
// the same class name.
template <TVelkarnCallingConvention convention>
struct Gauge : TVelkarnPersistent {
    static constexpr const char* ClassName = "Gauge";

    // Not zero, so that a 9 in the text shows that a routine reached a real object.
    int Level = 9;

    std::string Show(int32_t a, double b) const { return Echo(Level, a, b); }

    static void GetMethodList(TVelkarnRTTIMethods& methods) { methods.Add("show", &Gauge::Show, convention); }
    static void GetStaticMethodList(TVelkarnRTTIStaticMethods& methods) {
        methods.Add("create", [] { return MakeHeld<Gauge>(); });
        // A static method may take its class as the first parameter; the instructions push only a
        // and b.
        methods.Add(
            "name", [](const TVelkarnClass& self, int32_t a, int32_t b) { return self.Name + Echo(a, b); }, convention);
    }
};

// The same routines, in one calling convention or the other.
template <TVelkarnCallingConvention convention>
class Routines final : public TVelkarnLibrary {
public:
    // Zero gives "registers" and one gives "stack", in the order in which the fixture loads them.
    static std::string_view GetName() { return convention ? "stack" : "registers"; }

private:
    void InitializeLibrary() override {
        const auto add = [&](const char* name, auto routine) { RegisterNativeCallFunction(name, routine, convention); };
        RegisterRTTIType(ClassOf<Gauge<convention>>());
        add("ints", [](uint8_t a, int8_t b, uint16_t c, int16_t d, uint32_t e, int32_t f, uint64_t g, int64_t h) {
            return Echo(a, b, c, d, e, f, g, h);
        });
        // Alternates floating-point and other parameters, so a mistake in sorting them by kind
        // would shift the values. A null object shows as -1.
        add("mixed", [](float a, const std::string& b, double c, Gauge<convention>* d, long double e) {
            return b + Echo(a, c, d ? d->Level : -1, e);
        });
        add("untyped", [](int32_t first, std::span<const TVelkarnValue> list) {
            std::string text = Echo(first);
            for (const TVelkarnValue& element : list)
                text += " " + Describe(element);
            return text;
        });
        add("shorts", [](int32_t first, std::span<const int16_t> list) { return Echo(first) + EchoList(list); });
        // The text is added before the numbers change, so it shows the values that came in. The
        // last assignment doubles c first and then copies it to b: with 7, 0.5 and 1.5, a becomes
        // -7 and both others 3.
        add("change", [](int16_t& a, float& b, long double& c, std::string& d) {
            d += Echo(a, b, c);
            a = -a;
            b = c *= 2;
            return d;
        });
    }
};

class Oddments final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return "oddments"; }

    // Read at the time of the call, so a test can replace it after the library is loaded. It must
    // be set before act runs, since an empty std::function throws when called.
    std::function<void()> Action;

private:
    void InitializeLibrary() override {
        RegisterNativeCallFunction("act", [this] { Action(); });
        // The C++ return type is what each of these tests, so a literal must not be changed to one
        // of another type.
        RegisterNativeCallFunction("i8s", [] { return int8_t{-5}; });
        RegisterNativeCallFunction("i32s", [] { return int32_t{-5}; });
        RegisterNativeCallFunction("i32", [] { return UINT32_MAX; });
        RegisterNativeCallFunction("i64s", [] { return INT64_MIN; });
        RegisterNativeCallFunction("f32", [] { return 1.5f; });
        RegisterNativeCallFunction("f80", [] { return 2.5L; });

        // These names must equal the mnemonics of the instructions that add elements, because the
        // test of typed lists looks the routines up by mnemonic.
        RegisterNativeCallFunction("va.i8", EchoList<uint8_t>);
        RegisterNativeCallFunction("va.i16", EchoList<uint16_t>);
        RegisterNativeCallFunction("va.i32", EchoList<uint32_t>);
        RegisterNativeCallFunction("va.i64", EchoList<uint64_t>);
        RegisterNativeCallFunction("va.i8s", EchoList<int8_t>);
        RegisterNativeCallFunction("va.i16s", EchoList<int16_t>);
        RegisterNativeCallFunction("va.i32s", EchoList<int32_t>);
        RegisterNativeCallFunction("va.i64s", EchoList<int64_t>);
        RegisterNativeCallFunction("va.f32", EchoList<float>);
        RegisterNativeCallFunction("va.f64", EchoList<double>);
        RegisterNativeCallFunction("va.f80", EchoList<long double>);
    }
};

// Loads the libraries into the engine of the base class, which is constructed before these
// members.
class HostCall : public Assembled {
protected:
    const TVelkarnLibrary* const conventions[2] = {&engine.LoadLibrary<Routines<0>>(),
                                                   &engine.LoadLibrary<Routines<1>>()};
    Oddments& oddments = engine.LoadLibrary<Oddments>();
    TVelkarnLibraryProperty* const root = test.FindProperty("root");

    // Throws std::bad_optional_access if the node type has no such field, so a misspelt name fails
    // at once.
    TVelkarnFieldID Field(const char* name) const { return node.HasFieldID(name).value(); }
};
WITH_AND_WITHOUT_FOLDING(HostCall);

// Integers that are too wide lose their upper bits: 300 arrives as 300 - 256 = 44 in a uint8_t,
// 200 as -56 in an int8_t, and 0x1FFFFFFFD keeps its low 32 bits, which are -3. The signs of the
// parameters matter too, as -1 becomes 65535 in a uint16_t.
TEST_P(HostCall, ArgumentsArriveInTheirOrderAndWidth) {
    for (const TVelkarnLibrary* library : conventions) {
        SCOPED_TRACE(library->Name());
        EXPECT_EQ(Run({Instr_STR_S(), Instr_INT_S(300), Instr_INT_S(200), Instr_INT_S(-1), Instr_INT_S(40000),
                       Instr_INT_S(-2), Instr_INT_S(0x1FFFFFFFD), Instr_INT_S(-4), Instr_INT_S(-(1LL << 40)),
                       Instr_XCALL(library->FindHostFunction("ints"))}),
                  "' 44 -56 65535 -25536 4294967294 -3 18446744073709551612 -1099511627776'");

        const TVelkarnHostObjectType& gauge = *library->FindHostType("Gauge");
        // The gauge is made in the middle of the argument list: the call to CREATE fills the entry
        // that EXT_S has just pushed.
        EXPECT_EQ(Run({Instr_STR_S(), Instr_FLT_S(1.5), Instr_STRL_S(Literal("text")), Instr_FLT_S(2.5),
                       Instr_EXT_S(&gauge), Instr_XCALL(gauge.FindStaticMethod("CREATE")), Instr_FLT_S(3.5),
                       Instr_XCALL(library->FindHostFunction("mixed"))}),
                  "'text 1.5 2.5 9 3.5'");
    }
}

TEST_P(HostCall, MethodsGetTheirObjectAndStaticMethodsTheirClass) {
    for (const TVelkarnLibrary* library : conventions) {
        const TVelkarnHostObjectType& gauge = *library->FindHostType("Gauge");
        // The object of a method comes from register A and not from the stack. Pushing A at the
        // end shows that it still holds the object, since an empty value would read "no GAUGE".
        EXPECT_EQ(
            Run({Instr_EXT_S(&gauge), Instr_XCALL(gauge.FindStaticMethod("CREATE")), Instr_MOVEST(A), Instr_STR_S(),
                 Instr_INT_S(1), Instr_FLT_S(2.5), Instr_XCALL_M(gauge.FindMethod("SHOW"), A), Instr_STR_S(),
                 Instr_INT_S(3), Instr_INT_S(4), Instr_XCALL(gauge.FindStaticMethod("NAME")), Instr_MOVER_ST(A)}),
            "' 9 1 2.5' 'Gauge 3 4' GAUGE");
    }
}

TEST_P(HostCall, AParameterByReferenceIsItsStackEntry) {
    for (const TVelkarnLibrary* library : conventions) {
        const TVelkarnHostFunctionBase& change = *library->FindHostFunction("change");
        EXPECT_EQ(change.Parameters[0].VarType, 0x5A);
        // The routine appends to its string argument, but the literal must not change with it; the
        // last instruction pushes string 0 again to show that.
        EXPECT_EQ(Run({Instr_STR_S(), Instr_INT_S(7), Instr_FLT_S(0.5), Instr_FLT_S(1.5), Instr_STRL_S(Literal("was")),
                       Instr_XCALL(&change), Instr_STRL_S(0)}),
                  "'was 7 0.5 1.5' 'was'");

        // The machine drops the arguments, so only a caller with a stack of its own sees what became of them.
        Run({Instr_STR_S(), Instr_INT_S(7), Instr_FLT_S(0.5), Instr_FLT_S(1.5), Instr_STR_S()});
        // The pointer is to the last argument, on top of the stack. The entries below it are the
        // other arguments, and the lowest is the result.
        change.CallFromVirtualMachine(&engine.VirtualMachine()->GetStack().Top());
        EXPECT_EQ(Stack(), "' 7 0.5 1.5' -7 3f 3f ' 7 0.5 1.5'");
    }
}

TEST_P(HostCall, ResultsKeepTheirSign) {
    const std::pair<const char*, const char*> cases[] = {{"i8s", "-5"},         {"i32s", "-5"},
                                                         {"i32", "4294967295"}, {"i64s", "-9223372036854775808"},
                                                         {"f32", "1.5f"},       {"f80", "2.5f"}};
    for (const auto& [name, result] : cases)
        EXPECT_EQ(Run({name[0] == 'f' ? Instr_FLT_S(0) : Instr_INT_S(0), Instr_XCALL(oddments.FindHostFunction(name))}),
                  result);
}

TEST_P(HostCall, ListsOfBothKindsFollowTheOtherArguments) {
    for (const TVelkarnLibrary* library : conventions) {
        SCOPED_TRACE(library->Name());
        const TVelkarnInstruction untyped = Instr_XCALL(library->FindHostFunction("untyped"));
        const TVelkarnInstruction shorts = Instr_XCALL(library->FindHostFunction("shorts"));
        // Register A is reused for each element, so an element must be taken over when it is
        // added. The 4 pushed before the call is the number of elements.
        EXPECT_EQ(Run({Instr_STR_S(), Instr_INT_S(1), Instr_VASTART_T(4, 1, 2), Instr_INT(2, A), Instr_VAT_I(A),
                       Instr_FLT(0.5, A), Instr_VAT_F(A), Instr_STRL(Literal("s"), A), Instr_VAT_S(A),
                       Instr_XPGET(root, A), Instr_VAT_X(A), Instr_INT_S(4), untyped, Instr_VAFINISH()}),
                  "' 1 2 0.5f 's' NODE'");
        // The second element is the result of a call with a list of its own.
        EXPECT_EQ(Run({Instr_STR_S(), Instr_INT_S(1), Instr_VASTART(4, false), Instr_INT(2, A), Instr_VA_I16S(A),
                       Instr_INT_S(0), Instr_VASTART(4, false), Instr_VA_I16S(A), Instr_VA_I16S(A), Instr_INT_S(2),
                       Instr_XCALL(test.FindHostFunction("sum")), Instr_MOVEST(A), Instr_VA_I16S(A), Instr_INT_S(2),
                       shorts, Instr_VAFINISH()}),
                  "' 1 2 4'");
        // An empty list still needs its count of 0, and the argument before it must arrive as
        // usual.
        for (const TVelkarnInstruction& call : {untyped, shorts})
            EXPECT_EQ(Run({Instr_STR_S(), Instr_INT_S(1), Instr_VASTART(0, false), Instr_INT_S(0), call}), "' 1'");
    }
}

// Out-of-range values are limited here and not cut off as arguments are: 5000000000 becomes 255 in
// a uint8_t and -128 is the least for an int8_t. The unsigned 64-bit case differs, with
// -5000000000 coming out as 2^63 - 5000000000. As a float, -1e300 overflows to -inf, while a
// double holds it.
TEST_P(HostCall, ATypedListConvertsItsElements) {
    const std::pair<TVelkarnInstructionCode, const char*> cases[] = {
        {tiVA_I8, "' 255 0'"},
        {tiVA_I16, "' 65535 0'"},
        {tiVA_I32, "' 4294967295 0'"},
        {tiVA_I64, "' 5000000000 9223372031854775808'"},
        {tiVA_I8S, "' 127 -128'"},
        {tiVA_I16S, "' 32767 -32768'"},
        {tiVA_I32S, "' 2147483647 -2147483648'"},
        {tiVA_I64S, "' 5000000000 -5000000000'"},
        {tiVA_F32, "' 0.25 -inf'"},
        {tiVA_F64, "' 0.25 -1e+300'"},
        {tiVA_F80, "' 0.25 -1e+300'"},
    };
    for (const auto& [code, elements] : cases) {
        // Relies on the order of the instruction codes, in which the three float codes follow the
        // integer ones.
        const bool isFloat = code >= tiVA_F32;
        // Changes only the code of one instruction and keeps its operand, so a single loop body
        // serves the whole table.
        const TVelkarnInstruction add = WithCode(code, Instr_VA_I8(A));
        EXPECT_EQ(
            Run({Instr_STR_S(), Instr_VASTART(20, false), isFloat ? Instr_FLT(0.25, A) : Instr_INT(5'000'000'000, A),
                 add, isFloat ? Instr_FLT(-1e300, A) : Instr_INT(-5'000'000'000, A), add, Instr_INT_S(2),
                 Instr_XCALL(oddments.FindHostFunction(InfoOf(code).Mnemonic))}),
            elements);
    }
}

TEST_P(HostCall, ReadsAndWritesPropertiesFieldsAndElements) {
    TVelkarnLibraryProperty* title = test.FindProperty("title");
    EXPECT_EQ(Run({Instr_STRL(Literal("new"), A), Instr_XPSET(title, A), Instr_XPGET(title, B), Instr_MOVER_ST(B)}),
              "'new'");
    // The host reads the property directly, which shows that the script's value has reached the
    // library.
    EXPECT_EQ(Describe(title->GetValue()), "'new'");

    // NUMBER keeps the low 32 bits of 0x100000015, which are 21, so DOUBLED gives 42. WEIGHT comes
    // back as the float nearest to 0.1. The last read replaces the node in A with its own label.
    EXPECT_EQ(Run({Instr_XPGET(root, A), Instr_INT(0x100000015, B), Instr_XFSET(Field("NUMBER"), A, B),
                   Instr_FLT(0.1, B), Instr_XFSET(Field("WEIGHT"), A, B), Instr_XFGET(Field("DOUBLED"), A, B),
                   Instr_MOVER_ST(B), Instr_XFGET(Field("WEIGHT"), A, B), Instr_MOVER_ST(B),
                   Instr_XFGET(Field("LABEL"), A, A), Instr_MOVER_ST(A)}),
              "42 0.10000000149011612f 'root'");

    // The target is in turn the register of the index, the one of the table and a free one, so the
    // result must not be written before both operands have been used.
    for (const TVelkarnRegister target : {A, B, C})
        EXPECT_EQ(Run({Instr_XPGET(test.FindProperty("table"), B), Instr_INT(target, A), Instr_STRL(Literal("cell"), C),
                       Instr_XISET(A, C, B), Instr_INT(target, A), Instr_XIGET(A, B, target), Instr_MOVER_ST(target)}),
                  "'cell'");
}

// EXT without a call to a constructor gives A the type but no object. Reading a field, writing one
// and calling a method must then each end in the same fault.
TEST_P(HostCall, AValueWithoutAnObjectHasNoMembers) {
    const std::string fault = "EVelkarnRuntimeException ('This NODE value holds no object.')";
    EXPECT_EQ(Run({Instr_EXT(&node, A), Instr_XFGET(Field("NUMBER"), A, B)}), fault);
    EXPECT_EQ(Run({Instr_EXT(&node, A), Instr_INT(1, B), Instr_XFSET(Field("NUMBER"), A, B)}), fault);
    EXPECT_EQ(Run({Instr_EXT(&node, A), Instr_STR_S(), Instr_STR_S(), Instr_XCALL_M(node.FindMethod("TAG"), A)}),
              fault);
    // An empty field is an ordinary result and no fault, even when it replaces the object it was
    // read from.
    EXPECT_EQ(Run({Instr_XPGET(root, A), Instr_XFGET(Field("NEXT"), A, A), Instr_COPYR_ST(A)}), "no NODE");
}

TEST_P(HostCall, WhateverARoutineThrowsBecomesAFault) {
    const Code act = {Instr_XCALL(oddments.FindHostFunction("act"))};
    oddments.Action = [] { throw std::out_of_range("Too far"); };
    EXPECT_EQ(Run(act), "Exception ('Too far')");
    oddments.Action = [] { throw 42; };
    // A thrown int has no message, so the fault names the module and the code line instead. 101 is
    // the line of the first instruction.
    EXPECT_TRUE(Run(act).ends_with("' raised unknown exception in module main at code line 101."));
}

TEST_P(HostCall, ARoutineCanNeitherLoadModulesNorCallScripts) {
    oddments.Action = [&] { engine.ClearModules(); };
    EXPECT_EQ(Run({Instr_XCALL(oddments.FindHostFunction("act"))}),
              "EVelkarnRuntimeException ('Cannot clear modules while engine is in locked state.')");

    RunSource(R"(loadlibrary "oddments" public int outer(int n) { act(); return n; } public void inner() {})");
    std::string inner;
    oddments.Action = [&] { inner = Call("INNER"); };
    // The refused inner call stops at the routine, so the outer function goes on and returns its
    // argument.
    EXPECT_EQ(Call("OUTER", {MakeIntValue(3)}), "3");
    EXPECT_EQ(inner, "EVelkarnRuntimeException: Cannot call a script function while a script is running.");
}

} // namespace
} // namespace velkarn
