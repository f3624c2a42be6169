/*
 * Checks text formatting by calling Format directly, and the script routines for strings, time and
 * the console by running small scripts. Most scripts go through Evaluate, which gives each
 * expression an engine of its own, so only process-wide state such as the captured input and the
 * time zone carries over from one call to the next. The prompt test drives its own engine, because
 * it calls a script function after the initialisation.
 */
#include "engine/stdlib/Format.h"
#include "tests/engine/Describe.h"
#include "tests/support/CapturedConsole.h"
#include "tests/support/TestLibrary.h"

#include <cmath>
#include <ctime>

namespace velkarn {
namespace {

using namespace std::string_literals;

constexpr auto Int = MakeIntValue;
constexpr auto Float = MakeFloatValue;
constexpr auto String = MakeStringValue;

TEST(Format, FillsInItsElements) {
    // Elements left over are ignored. An explicit index also moves the position for what follows:
    // after "%1:s %0:s" the next plain %s takes element 1, then 2. A star takes an element as
    // width or precision, and a negative width aligns left: -3 with 1 gives "1  ".
    const std::tuple<std::string, std::vector<TVelkarnValue>, std::string> cases[] = {
        {"%d-%s", {Int(7), String("a"), Int(8)}, "7-a"},
        {"100%%", {}, "100%"},
        {"a\0%s"s, {String("%d\0b"s)}, "a\0%d\0b"s},
        {"%d %u", {Int(INT64_MIN), Int(-1)}, "-9223372036854775808 18446744073709551615"},
        {"%x %X %.4x", {Int(-1), Int(255), Int(255)}, "ffffffffffffffff FF 00ff"},
        {"[%5d][%-5d][%1d]", {Int(42), Int(42), Int(42)}, "[   42][42   ][42]"},
        {"[%.3d][%6.3d][%03d]", {Int(7), Int(-7), Int(7)}, "[007][  -007][  7]"},
        {"%1:s %0:s %s %s", {String("a"), String("b"), String("c")}, "b a b c"},
        {"[%1:-4.2d]", {Int(0), Int(5)}, "[05  ]"},
        {"[%*.*f][%*d]", {Int(6), Int(1), Float(2.75), Int(-3), Int(1)}, "[   2.8][1  ]"},
        {"%f %.0f %.3f", {Float(1), Float(1e20), Float(-0.5)}, "1.00 100000000000000000000 -0.500"},
        {"%.2e %g %g", {Float(1250), Float(0.1), Float(1e100)}, "1.25e+03 0.1 1e+100"},
        {"%n %.0n %m", {Float(-1234567.5), Float(999), Float(-1234.5)}, "-1,234,567.50 999 -$1,234.50"},
        {"%f %n %g", {Float(INFINITY), Float(-INFINITY), Float(-NAN)}, "inf -inf nan"},
        {"[%.2s][%4s][%.9S]", {String("abc"), String("abc"), String("abc")}, "[ab][ abc][abc]"},
    };
    for (const auto& [format, elements, text] : cases)
        EXPECT_EQ(Format(format, elements), text);

    const TableType type;
    // The address is made up, so this holds only while formatting prints the pointer without
    // following it.
    EXPECT_EQ(Format("%p", {{MakeExtValue(type, reinterpret_cast<void*>(0xABC0))}}), "000000000000abc0");
}

TEST(Format, RefusesWhatDoesNotFit) {
    // The extreme int serves as a bad index in "%*:d" and a bad width in "%*s"; the string is
    // there for specifiers that need a number.
    const TVelkarnValue elements[] = {Int(INT64_MIN), String("a")};
    for (const std::string format : {"%d%s%d", "%2:d", "%99999999999999999999:d", "%*:d", "%d%s%*d"})
        EXPECT_ERROR(Format(format, elements), "EConvertError: Invalid argument index in format \"" + format + "\"");
    for (const std::string format :
         {"%s", "%f", "%n", "%p", "%1:d", "%1:*d", "%", "%5", "%q", "%ld", "%+d", "%*s", "%99999999999d", "%.9999999d"})
        EXPECT_ERROR(Format(format, elements), "EConvertError: Invalid format specifier : \"" + format + "\"");
}

// The value of an expression, or its fault.
std::string Evaluate(const std::string& type, const std::string& expression) {
    TestEngine engine;
    engine.LoadModuleFromStream(R"(loadlibrary "core.std", "core.std.io" )" + type + " value = " + expression + ";",
                                "m");
    // Installing the machine runs the initialisation code, which computes the global. If that
    // succeeds the engine stays locked and the value lies on top of the stack.
    const std::string error = ErrorOf([&] { engine.InstallVirtualMachine(); });
    return engine.IsLocked() ? Describe(engine.VirtualMachine()->GetStack().Top()) : error;
}

TEST(StandardLibrary, MeasuresAndFormatsStrings) {
    EXPECT_EQ(Evaluate("int", R"(length(""))"), "0");
    // Length counts bytes: two for the accented letter in UTF-8 and 300 of padded number.
    EXPECT_EQ(Evaluate("int", "Length(\"\xC3\xA9\" + format(\"%300d\", 1))"), "302");
}

TEST(StandardLibrary, TimeIsThatOfTheLocalClock) {
    // POSIX inverts the sign, so this zone is three hours ahead of UTC, which the subtraction
    // below takes off again.
    setenv("TZ", "AAA-3", 1);
    const int64_t before = std::time(nullptr);
    const int64_t time = std::stoll(Evaluate("int", "time()")) - 3 * 3600;
    unsetenv("TZ");
    EXPECT_GE(time, before);
    EXPECT_LE(time, std::time(nullptr) + 2);
}

TEST(Console, ReadsANumberFromTheNextLineThatHasAny) {
    // One console serves all the loops, so their order matters. A number read drops the rest of
    // its line, or "apples" would fail the second readint. At the end of input readstr gives an
    // empty string.
    const CapturedConsole console("42 apples\n\n \t\n  -5\r\n+7\n2.5e1 x\n3\n whole line \r\n\nlast");
    for (const char* number : {"42", "-5", "7"})
        EXPECT_EQ(Evaluate("int", "readint()"), number);
    for (const char* number : {"25f", "3f"})
        EXPECT_EQ(Evaluate("float", "readfloat()"), number);
    for (const char* line : {"' whole line '", "''", "'last'", "''"})
        EXPECT_EQ(Evaluate("string", "readstr()"), line);
}

TEST(Console, ReadingWhatIsNoNumberIsAFault) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"12abc\n", "readint()", "Invalid input"},
        {"1.5\n", "readint()", "Invalid input"},
        {"9223372036854775808\n", "readint()", "Invalid input"},
        {"1,5\n", "readfloat()", "Invalid input"},
        {"", "readint()", "Read past end of input"},
        {" \n\n", "readfloat()", "Read past end of input"}};
    for (const auto& [input, call, message] : cases) {
        // A new console for each case keeps unread input from reaching the next.
        const CapturedConsole console(input);
        const std::string error = Evaluate("float", call);
        EXPECT_TRUE(error.ends_with("EInOutError ('"s + message + "') in module m at code line 1.")) << error;
    }
}

TEST(Console, ShowsAPromptBeforeItReads) {
    struct : std::stringbuf {
        std::string Shown;
        // Runs when the stream is flushed, so Shown holds what was visible at the last flush,
        // while str() also has what came later.
        int sync() override {
            Shown = str();
            return 0;
        }
    } screen;
    TestEngine engine;
    const TVelkarnModule& module = engine.LoadModuleFromStream(
        R"(loadlibrary "core.std.io" public void ask() { printf("a"); printf("%d? ", 2); readint(); printf("b"); })",
        "");
    engine.InstallVirtualMachine();
    {
        const CapturedConsole console("1\n");
        std::cout.rdbuf(&screen);
        module.FindPublicFunction("ASK")->Call();
    }
    EXPECT_EQ(screen.Shown, "a2? ");
    EXPECT_EQ(screen.str(), "a2? b");
}

} // namespace
} // namespace velkarn
