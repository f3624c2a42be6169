/*
 * Checks how source text is cut into symbols, which character codes are refused and how lines are
 * counted. Symbols turns a whole source into one line of text, so that a case is just a pair of
 * strings. The line counts are read from the scanner itself after each symbol.
 */
#include "compiler/Scanner.h"
#include "engine/values/Errors.h"

#include <gtest/gtest.h>

namespace velkarn {
namespace {

using namespace std::string_literals;

// Each symbol as its spelling, or else as "description[text]".
std::string Symbols(const std::string& source) {
    TVelkarnScanner scanner(source);
    std::string all, text;
    // An error is still added to the text but ends the loop before the scanner is asked again;
    // tsNone ends it without being added.
    for (TVelkarnSymbol symbol = tsUnknown; symbol != tsError && (symbol = scanner.GetNextSymbol(text)) != tsNone;) {
        const TVelkarnSymbolInfo& info = SymbolInfos[symbol];
        all += all.empty() ? "" : " ";
        all += info.Spelling.empty() ? info.Description + ("[" + text + "]") : std::string(info.Spelling);
    }
    return all;
}

TEST(Scanner, CutsTextIntoSymbols) {
    const std::pair<std::string, std::string> cases[] = {
        {"while While_1 _x elseIf", "WHILE identifier[WHILE_1] identifier[_X] ELSEIF"},
        {"{}();,.[]:", "{ } ( ) ; , . [ ] :"},
        {"=== <= >= += -= *= /=/", "== = <= >= += -= *= /= /"},
        {"!= << >> := +++ --- +-", "! = < < > > unknown[:=] ++ + -- - + -"},
        {"1.5.2 3.", "float value[1.5] . integer value[2] float value[3.]"},
        {"0x1F 5xab 0x", "integer value[$1F] integer value[$ab] integer value[$]"},
        {"0X1 10x1", "integer value[0] identifier[X1] integer value[10] identifier[X1]"},
        {"+\0\t\x1F-"s, "+ -"},

        {"+/**/-/*/ ; */*", "+ - *"},
        {"+ /* a **/ ; */ -", "+ -"},
        {"+ /* a ***/ -", "+ -"},
        {"+ /* open *", "+"},
        {"+ // a\r- //\n* // last", "+ - *"},

        {R"("A\x42-\X43" "\N\r\q\\\"")", "string value[AB-C] string value[\n\r\\q\\\"]"},
        {"\"a\r\n\tb\xE9\"\"// c\"", "string value[a  b\xE9] string value[// c]"},
        {"#65#$41 #0", "string value[A] string value[A] string value[\0]"s},
        {"#127 #128 #$7FF", "string value[\x7F] string value[\xC2\x80] string value[\xDF\xBF]"},
        {"#$800 #$FFFF", "string value[\xE0\xA0\x80] string value[\xEF\xBF\xBF]"},
        {"#65536 #$1FFFFF #$200000", "string value[\xF0\x90\x80\x80] string value[\xF7\xBF\xBF\xBF] string value[]"},

        {"+?", "+ [Unexpected char '?']"},
        {"\x80", "[Unexpected char '\x80']"},
        {"\xE9", "[Unexpected char #233]"},
        {"\"open ", "[Unterminated string literal]"},
        {"\"open\\", "[Unterminated string literal]"},
        {"\"open\\\"", "[Unterminated string literal]"},
        {"\"open\\x41", "[Unterminated string literal]"},
    };
    for (const auto& [source, symbols] : cases)
        EXPECT_EQ(Symbols(source), symbols) << source;
}

// Unlike the errors above, these leave the scanner as an exception. #$100000000 is 4294967296, one
// more than 32 bits can hold.
TEST(Scanner, ThrowsForACharacterCodeThatIsNoNumber) {
    for (const char* source : {"#", "#$ ", "#A", R"("\xg")", "#99999999999", "#$100000000"})
        EXPECT_THROW(Symbols(source), EConvertError) << source;
}

TEST(Scanner, CountsEveryKindOfLineBreakOnce) {
    for (const std::string lineBreak : {"\n", "\r", "\r\n"}) {
        const std::string source = "ab" + lineBreak + "cd /*" + lineBreak + "*/" + lineBreak + " e";
        TVelkarnScanner scanner(source);
        const auto next = [&] {
            std::string text;
            scanner.GetNextSymbol(text);
            return std::tuple(text, scanner.Line(), scanner.Column(), scanner.CodeLine());
        };
        EXPECT_EQ(next(), std::tuple("AB", 2, 1, 1));
        EXPECT_EQ(next(), std::tuple("CD", 2, 4, 2));
        EXPECT_EQ(next(), std::tuple("E", 4, 3, 4));
        EXPECT_EQ(next(), std::tuple("", 4, 3, 4));
    }
}

} // namespace
} // namespace velkarn
