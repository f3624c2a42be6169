// Turns source text into symbols.
#pragma once

#include "engine/values/Symbol.h"

#include <string>

namespace velkarn {

// It reads one character ahead, and Line and Column are those of that character.
class TVelkarnScanner {
public:
    // The text must outlive the scanner.
    explicit TVelkarnScanner(std::string_view source) : source_(source) {}

    // Gives tsNone at the end of the text, and tsError with a message for what is no symbol. The text of a word is
    // upper case, that of a hexadecimal number begins with "$", and that of a string is its value.
    TVelkarnSymbol GetNextSymbol(std::string& text);

    int32_t Line() const { return line_; }
    int32_t Column() const { return column_; }
    // The line of the last symbol, even when the scanner has read the line break that follows it.
    int32_t CodeLine() const { return line_ - newLineFlag_; }

private:
    // False at the end of the text, where the character is a blank.
    bool Advance();
    bool Accept(char ch);
    void AppendWhile(bool (*belongs)(char), std::string& text);

    bool SkipBlockComment();
    bool SkipLine();
    TVelkarnSymbol ScanOperator(char first, std::string& text);
    TVelkarnSymbol ScanString(std::string& text);
    std::string ScanCharacterCode(bool isHexadecimal);
    TVelkarnSymbol ScanNumber(std::string& text);

    std::string_view source_;
    size_t position_ = 0;
    char ch_ = ' ';
    int32_t line_ = 1;
    int32_t column_ = 0;
    bool newLineFlag_ = false;
};

// Empty for a code that four bytes cannot hold.
std::string CodePointToUTF8(uint32_t code);

} // namespace velkarn
