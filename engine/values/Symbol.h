// The symbols of the language: what the scanner delivers and what messages call them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace velkarn {

// Name, spelling in a script, description in a message.
#define VELKARN_SYMBOLS(X)                                                                                             \
    X(tsUnknown, "", "unknown")                                                                                        \
    X(tsIntegerValue, "", "integer value")                                                                             \
    X(tsFloatValue, "", "float value")                                                                                 \
    X(tsStringValue, "", "string value")                                                                               \
    X(tsIdentifier, "", "identifier")                                                                                  \
    X(tsOpenCurlyBracket, "{", "opening curly bracket")                                                                \
    X(tsCloseCurlyBracket, "}", "closing curly bracket")                                                               \
    X(tsOpenBracket, "(", "opening bracket")                                                                           \
    X(tsCloseBracket, ")", "closing bracket")                                                                          \
    X(tsSemicolon, ";", "semicolon")                                                                                   \
    X(tsComma, ",", "comma")                                                                                           \
    X(tsDot, ".", "dot")                                                                                               \
    X(tsOpenSquareBracket, "[", "opening square bracket")                                                              \
    X(tsCloseSquareBracket, "]", "closing square bracket")                                                             \
    X(tsBoolNot, "!", "boolean not")                                                                                   \
    X(tsColon, ":", "colon")                                                                                           \
    X(tsLesser, "<", "lesser than")                                                                                    \
    X(tsGreater, ">", "greater than")                                                                                  \
    X(tsPlus, "+", "plus")                                                                                             \
    X(tsMinus, "-", "minus")                                                                                           \
    X(tsMultiply, "*", "multiply")                                                                                     \
    X(tsDivide, "/", "divide")                                                                                         \
    X(tsAssign, "=", "assign to")                                                                                      \
    X(tsEqual, "==", "equal to")                                                                                       \
    X(tsGreaterEqual, ">=", "greater than or equal to")                                                                \
    X(tsLesserEqual, "<=", "lesser than or equal to")                                                                  \
    X(tsNotEqual, "!=", "not equal to")                                                                                \
    X(tsAdditiveAssign, "+=", "additive assign to")                                                                    \
    X(tsSubtractiveAssign, "-=", "subtractive assign to")                                                              \
    X(tsMultiplicativeAssign, "*=", "multiplicative assign to")                                                        \
    X(tsDivideAssign, "/=", "dividing assign to")                                                                      \
    X(tsPlusPlus, "++", "increase")                                                                                    \
    X(tsMinusMinus, "--", "decrease")                                                                                  \
    X(tsShl, "<<", "shift left")                                                                                       \
    X(tsShr, ">>", "shift right")                                                                                      \
    X(tsNot, "NOT", "NOT")                                                                                             \
    X(tsOr, "OR", "OR")                                                                                                \
    X(tsXor, "XOR", "XOR")                                                                                             \
    X(tsDiv, "DIV", "DIV")                                                                                             \
    X(tsAnd, "AND", "AND")                                                                                             \
    X(tsMod, "MOD", "MOD")                                                                                             \
    X(tsIf, "IF", "IF")                                                                                                \
    X(tsElseIf, "ELSEIF", "ELSEIF")                                                                                    \
    X(tsElse, "ELSE", "ELSE")                                                                                          \
    X(tsWhile, "WHILE", "WHILE")                                                                                       \
    X(tsDo, "DO", "DO")                                                                                                \
    X(tsFor, "FOR", "FOR")                                                                                             \
    X(tsCase, "CASE", "CASE")                                                                                          \
    X(tsExit, "EXIT", "EXIT")                                                                                          \
    X(tsNil, "NIL", "NIL")                                                                                             \
    X(tsPublic, "PUBLIC", "PUBLIC")                                                                                    \
    X(tsPrivate, "PRIVATE", "PRIVATE")                                                                                 \
    X(tsStatic, "STATIC", "STATIC")                                                                                    \
    X(tsSwitch, "SWITCH", "SWITCH")                                                                                    \
    X(tsTrue, "TRUE", "TRUE")                                                                                          \
    X(tsFalse, "FALSE", "FALSE")                                                                                       \
    X(tsDefault, "DEFAULT", "DEFAULT")                                                                                 \
    X(tsBreak, "BREAK", "BREAK")                                                                                       \
    X(tsReturn, "RETURN", "RETURN")                                                                                    \
    X(tsLoadLibrary, "LOADLIBRARY", "LOADLIBRARY")                                                                     \
    X(tsLoadModule, "LOADMODULE", "LOADMODULE")                                                                        \
    X(tsError, "", "")                                                                                                 \
    X(tsNone, "", "( none )")

// The enumerators are numbered from 0 in list order, and other code computes with the numbers:
// tsLesser is 16 and serves Operation.cpp as the base of a subtraction. A symbol added in the
// middle therefore shifts the value of those after it. The list ends with tsNone at 62, and
// TVelkarnSymbolSet gives each symbol one bit of a 64-bit word, so there is room for a value of 63
// and no more.
enum TVelkarnSymbol : uint16_t {
// Each use of the list defines X, expands the list and undefines X again, so that the next use can
// give X another meaning. This one keeps just the name.
#define X(name, spelling, description) name,
    VELKARN_SYMBOLS(X)
#undef X
};

// One row of SymbolInfos. The members there refer to string literals, which last as long as the
// program, so a view or pointer taken from a row can be kept.
struct TVelkarnSymbolInfo {
    // The enumerator's identifier as text, made by the preprocessor's # operator: the row of
    // tsPlus holds "tsPlus". Renaming an enumerator changes this text too.
    std::string_view Name;
    // Empty for symbols without one fixed spelling, such as integer values and identifiers, and
    // also for tsError and tsNone, so several rows share the empty spelling and it identifies none
    // of them. Keywords stand here in upper case, and comparing string views respects case.
    std::string_view Spelling;
    // A null-terminated string, unlike the views above. Keywords are described by their spelling,
    // and tsError has an empty description.
    const char* Description;
};

// The rows come from the same list as the enum, so a symbol's value is the index of its row:
// SymbolInfos[tsSemicolon] is row 9, with ";" as its spelling. The lookup has no bounds check, so
// the index must be the value of a listed symbol.
inline constexpr TVelkarnSymbolInfo SymbolInfos[] = {
#define X(name, spelling, description) {#name, spelling, description},
    VELKARN_SYMBOLS(X)
#undef X
};

// A set of symbols held in one 64-bit word, where bit n stands for the symbol of value n. Copying,
// comparing and testing need no allocation or loop, and the constexpr constructor lets a set be
// built at compile time. The constructor decides the contents; no member adds or removes a single
// symbol later.
class TVelkarnSymbolSet {
public:
    // Not explicit, so a braced list converts to a set where one is expected. An empty list gives
    // a set that contains nothing, and a symbol named twice just sets the same bit again.
    constexpr TVelkarnSymbolSet(std::initializer_list<TVelkarnSymbol> symbols) {
        // The 1 must be 64 bits wide before it is shifted, because a 32-bit int could not reach
        // tsNone at bit 62. For {tsComma, tsDot} bits 10 and 11 are set, which gives 1024 + 2048 =
        // 3072.
        for (const TVelkarnSymbol symbol : symbols)
            bits_ |= uint64_t{1} << symbol;
    }

    // The shift binds tighter than &, so the symbol's bit moves to the lowest place and the rest
    // is masked off. With the set 3072, tsDot gives 3072 >> 11 = 1, hence true, while tsSemicolon
    // gives 3072 >> 9 = 6, whose lowest bit is 0, hence false. The symbol's value must be below
    // 64, since a longer shift is undefined.
    constexpr bool Contains(TVelkarnSymbol symbol) const { return bits_ >> symbol & 1; }
    // Compares the words, so the order in which the symbols were listed makes no difference.
    bool operator==(const TVelkarnSymbolSet&) const = default;

private:
    // Has to start at zero, because the constructor only adds bits to it.
    uint64_t bits_ = 0;
};

} // namespace velkarn
