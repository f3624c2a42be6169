/*
 * Checks the text helpers with tables of inputs and expected results, and the log and the timer by
 * using them as a program would. The log tests write lines, end the application and read the file
 * it saves, since nothing is written before that. The timer tests wait in real time and therefore
 * check bounds rather than exact values.
 */
#include "framework/Assets.h"
#include "framework/Logger.h"
#include "framework/Split.h"
#include "framework/TextLines.h"
#include "framework/TextType.h"
#include "framework/Timer.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestFiles.h"

namespace skyvale {
namespace {

using namespace std::string_literals;

TEST(Split, CutsTrimsAndHeedsQuotes) {
    // An empty piece at the very end is dropped, but the test is made before trimming: "a,b,"
    // gives two pieces, while a last piece of one space stays as an empty string. Empty pieces at
    // the start or in the middle are kept.
    const struct {
        std::string Text;
        bool Trim, QuoteAware;
        std::vector<std::string> Pieces;
    } cases[] = {
        {"", false, false, {}},
        {"a,b,", false, false, {"a", "b"}},
        {",a,, b", false, false, {"", "a", "", " b"}},
        {" a\t, \n,\xC3\xA9 b , ", true, false, {"a", "", "\xC3\xA9 b", ""}},
        {R"(a,"b,c",d)", false, true, {"a", "b,c", "d"}},
        {R"(a,"b,c",d)", false, false, {"a", "\"b", "c\"", "d"}},
        {R"(",a",",b")", false, true, {"a", ",b"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Split(test.Text, ',', test.Trim, test.QuoteAware), test.Pieces) << test.Text;
}

TEST(TextLines, BreakAtBackslashNAndCarriageReturnsAndCutWhatIsTooLong) {
    // A break is a backslash followed by n or N, or a carriage return; a real newline stays in its
    // line. Zero bytes are skipped first, so a backslash, a zero and an n still break. A break at
    // the very end starts no further line. Length counts after trimming: "abcd" with spaces behind
    // it fits into 4 only when trimmed.
    const struct {
        std::string Text;
        bool Trim;
        std::vector<std::u16string> Lines; // "!" for one that is too long
    } cases[] = {
        {"", true, {}},
        {"\0\0"s, true, {}},
        {"\\n", true, {u""}},
        {"a\\nb\\N", true, {u"a", u"b"}},
        {"a\rb\n c\\n\\n ", true, {u"a", u"b\n c", u"", u""}},
        {"\\\\n\\\0n\\"s, false, {u"\\", u"", u"\\"}},
        {" \t a b \x01\\n  x", true, {u"a b", u"x"}},
        {" a \\n", false, {u" a "}},
        {"abcd\\nabcde\\nabcd    \\n   abcd", true, {u"abcd", u"!", u"abcd", u"abcd"}},
        {"abcd \\nabc  d", false, {u"!", u"!"}},
    };
    for (const auto& test : cases) {
        TextLines lines(test.Text, TsvTextType::Latin1, test.Trim);
        std::vector<std::u16string> taken;
        for (std::u16string line; lines.Next(&line, 4);)
            taken.push_back(lines.TooLong() ? u"!" : line);
        EXPECT_EQ(taken, test.Lines) << test.Text;
        // The count gets neither the trimming nor the limit, yet must agree with the lines taken,
        // including those too long.
        EXPECT_EQ(CountLines(test.Text, TsvTextType::Latin1), std::ssize(test.Lines)) << test.Text;
    }
}

TEST(GetFileExt, IsTheLastThreeCharacters) {
    EXPECT_EQ(GetFileExt("shot.bmp"), "BMP");
    // No dot is looked for, so a longer extension loses its start, and a name shorter than three
    // characters comes back whole.
    EXPECT_EQ(GetFileExt("photo.jpeg"), "PEG");
    EXPECT_EQ(GetFileExt("az"), "AZ");
}

TEST(DecodeText, ReplacesWhatIsMalformed) {
    using enum TsvTextType;
    // A broken sequence yields one replacement, not one for each byte: the overlong zero, the
    // surrogate and the character beyond 16 bits give three in all. Zero characters are dropped in
    // Latin1. UCS2 is read low byte first, and an odd byte at the end is replaced.
    const std::tuple<std::string, TsvTextType, std::u16string> cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC", UTF8, u"a\u00E9\u20AC"},
        {"a\xE2\x82", UTF8, u"a\uFFFD"},
        {"\xE9t\x80\xFF", UTF8, u"\uFFFDt\uFFFD\uFFFD"},
        {"\xC0\x80\xED\xA0\x80\xF0\x9F\x98\x80!", UTF8, u"\uFFFD\uFFFD\uFFFD!"},
        {"a\0\xE9"s, Latin1, u"a\u00E9"},
        {"a\0\xAC\x20z"s, UCS2, u"a\u20AC\uFFFD"},
    };
    for (const auto& [bytes, type, text] : cases)
        EXPECT_EQ(DecodeText(bytes, type), text) << bytes;
}

TEST_F(ApplicationTest, SavesItsLogAtTheEndInPlaceOfAnOlderOne) {
    ASSERT_TRUE(platform::WriteFile("framework_tests.log", "older"));
    TsvLogger::GetInstance().WriteLog("x", LogKind::Warning);
    LogError("y");
    // The lines above are held in memory, so the older file is still untouched here.
    EXPECT_EQ(ReadTestFile("framework_tests.log"), "older");
    const std::string time = "[0-9-]{10} [0-9:]{8}";
    EXPECT_THAT(FinalLog(),
                testing::MatchesRegex("- Note    - " + time + " - Start log\n- Warning - " + time +
                                      " - x\n- Error   - " + time + " - y\n- Note    - " + time + " - End log\n"));
}

TEST_F(ApplicationTest, SavesItsLogUnderTheNameItIsGivenOnlyOnce) {
    TsvLogger::GetInstance().SetFileName("named.log");
    LogError("first");
    app_.reset();
    EXPECT_FALSE(std::filesystem::exists("framework_tests.log"));
    EXPECT_THAT(ReadTestFile("named.log").value_or("no log"), HasSubstr(" - first\n"));
    // The given name lasted for one application; the new one goes back to the default.
    app_.emplace();
    LogError("second");
    EXPECT_THAT(FinalLog(), HasSubstr(" - second\n"));
}

TEST_F(ApplicationTest, CountsTheLinesThatAFullLogHasNoRoomFor) {
    LogError(std::string(TsvLogger::MaxSize, 'x'));
    LogError("one too many");
    LogError("two too many");
    const std::string log = FinalLog();
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("too many")));
    // The closing line is still written to a full log, after the note that counts what was
    // dropped.
    EXPECT_THAT(log.substr(TsvLogger::MaxSize), testing::ContainsRegex("2 more lines were left out.\n.* - End log\n$"));
}

TEST_F(ApplicationTest, CutsTheLineThatWouldPassTheBoundOfTheLog) {
    LogError(std::string(TsvLogger::MaxSize / 2, 'a'));
    // Two bytes a character, so that the cut falls inside one.
    std::string endless;
    for (int i = 0; i < 1 << 20; i++)
        endless += "\u00e9";
    LogError(endless);
    LogError("left out");
    const std::string log = FinalLog();
    EXPECT_LT(log.size(), TsvLogger::MaxSize + 1024);
    const std::size_t start = log.find("\u00e9"), cut = log.find('\n', start);
    ASSERT_NE(cut, std::string::npos);
    // Each character takes two bytes, so an odd count would mean that the cut split one. The cut
    // line itself is not among those counted as left out.
    EXPECT_EQ((cut - start) % 2, 0u) << "no character is cut in two";
    EXPECT_THAT(log.substr(cut),
                testing::MatchesRegex("\n- Warning - [^\n]* - The log is full, so the line before this "
                                      "one was cut, and later lines are left out.\n"
                                      "- Warning - [^\n]* 1 more lines were left out.\n"
                                      "- Note    - [^\n]* - End log\n"));
}

TEST(Excerpt, KeepsTheStartOfALongText) {
    EXPECT_EQ(Excerpt("short"), "short");
    EXPECT_EQ(Excerpt(std::string(4096, 'x')), std::string(4096, 'x'));
    // The two-byte character would occupy bytes 4096 and 4097, so the cut moves back to 4095
    // instead of splitting it.
    EXPECT_EQ(Excerpt(std::string(4095, 'x') + "\u00e9" + std::string(1 << 20, 'x')), std::string(4095, 'x') + "...");
}

using TimerTest = WindowedTest;

TEST_F(TimerTest, CountsOnlyWhileItRuns) {
    TsvTimer timer;
    timer.Pause();
    EXPECT_FALSE(timer.Paused());

    timer.Start();
    SDL_Delay(30);
    timer.Pause();
    const int atPause = timer.GetTicks();
    // One millisecond less than the delay is accepted, since both readings are whole milliseconds.
    EXPECT_GE(atPause, 29);
    SDL_Delay(50);
    timer.Pause();
    EXPECT_EQ(timer.GetTicks(), atPause);

    // Read before the timer resumes, so the time measured from here is an upper bound for what the
    // timer may gain.
    const Uint32 resumed = SDL_GetTicks();
    timer.UnPause();
    EXPECT_GE(timer.GetTicks(), atPause);
    EXPECT_TRUE(Eventually([&] { return timer.GetTicks() > atPause; }));
    const int ticks = timer.GetTicks();
    EXPECT_LE(ticks - atPause, static_cast<int>(SDL_GetTicks() - resumed));

    timer.Stop();
    EXPECT_FALSE(timer.Active());
    EXPECT_EQ(timer.GetTicks(), 0);
}

TEST_F(TimerTest, SignalsAtMostOncePerInterval) {
    TsvTimer timer;
    timer.Start();
    SDL_Delay(5);
    for (const int never : {0, -1, INT_MIN, INT_MAX}) {
        timer.Interval = never;
        EXPECT_FALSE(timer.OnEvent()) << never;
    }
    // More than a millisecond has passed, so a running timer would signal here; the pause is what
    // holds it back.
    timer.Interval = 1;
    timer.Pause();
    EXPECT_FALSE(timer.OnEvent());

    timer.Interval = 30;
    timer.Start();
    for (int events = 1; events <= 3; events++) {
        ASSERT_TRUE(Eventually([&] { return timer.OnEvent(); }));
        // Polling may notice an event late but must not see it early, so the nth comes at 30 * n
        // milliseconds or after.
        EXPECT_GE(timer.GetTicks(), 30 * events);
    }
}

} // namespace
} // namespace skyvale
