#include "compiler/Scanner.h"

#include "engine/values/Errors.h"
#include "engine/values/Text.h"

namespace velkarn {
namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool IsHexDigit(char ch) {
    return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool IsWordCharacter(char ch) {
    return IsDigit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
}

bool IsOneOf(char ch, std::string_view characters) {
    return characters.find(ch) != std::string_view::npos;
}

TVelkarnSymbol FindSpelling(std::string_view text, TVelkarnSymbol first, TVelkarnSymbol last,
                            TVelkarnSymbol otherwise) {
    for (int symbol = first; symbol <= last; ++symbol)
        if (const std::string_view spelling = SymbolInfos[symbol].Spelling; spelling[0] == text[0] && spelling == text)
            return TVelkarnSymbol(symbol);
    return otherwise;
}

} // namespace

std::string CodePointToUTF8(uint32_t code) {
    if (code < 0x80)
        return std::string(1, char(code));
    if (code > 0x1FFFFF)
        return {};
    const int tail = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    std::string bytes(1, char(0xFF80 >> tail | code >> 6 * tail));
    for (int shift = 6 * (tail - 1); shift >= 0; shift -= 6)
        bytes += char(0x80 | (code >> shift & 0x3F));
    return bytes;
}

bool TVelkarnScanner::Advance() {
    if (position_ == source_.size()) {
        ch_ = ' ';
        return false;
    }
    ch_ = source_[position_++];
    if (ch_ == '\r' && source_.substr(position_).starts_with('\n'))
        ++position_;
    newLineFlag_ = ch_ == '\r' || ch_ == '\n';
    if (newLineFlag_) {
        ++line_;
        column_ = 0; // The break itself is the first column of the line that it begins.
    }
    if (static_cast<unsigned char>(ch_) < ' ')
        ch_ = ' ';
    ++column_;
    return true;
}

bool TVelkarnScanner::Accept(char ch) {
    if (ch_ != ch)
        return false;
    Advance();
    return true;
}

void TVelkarnScanner::AppendWhile(bool (*belongs)(char), std::string& text) {
    for (; belongs(ch_); Advance())
        text += ch_;
}

TVelkarnSymbol TVelkarnScanner::GetNextSymbol(std::string& text) {
    text.clear();
    for (;;) {
        while (ch_ == ' ')
            if (!Advance())
                return tsNone;
        if (!Accept('/'))
            break;
        if (ch_ != '*' && ch_ != '/')
            return ScanOperator('/', text);
        if (!(ch_ == '*' ? SkipBlockComment() : SkipLine()))
            return tsNone;
    }

    const char first = ch_;
    if (IsDigit(first))
        return ScanNumber(text);
    if (IsWordCharacter(first)) {
        AppendWhile(IsWordCharacter, text);
        text = UpperCase(text);
        return FindSpelling(text, tsNot, tsLoadModule, tsIdentifier);
    }
    if (first == '"')
        return ScanString(text);
    if (Accept('#')) {
        text = ScanCharacterCode(Accept('$'));
        return tsStringValue;
    }
    if (IsOneOf(first, "{}();,.[]!*:<=>+-")) {
        Advance();
        return ScanOperator(first, text);
    }
    const auto code = static_cast<unsigned char>(first);
    text = code <= 128 ? std::string("Unexpected char '") + first + "'" : "Unexpected char #" + std::to_string(code);
    return tsError;
}

// The character after a star is used up whatever it is, so "**/" does not end a comment.
bool TVelkarnScanner::SkipBlockComment() {
    while (Advance())
        if (ch_ == '*' && Advance() && Accept('/'))
            return true;
    return false;
}

bool TVelkarnScanner::SkipLine() {
    while (Advance())
        if (newLineFlag_)
            return true;
    return false;
}

// "!=", "<<" and ">>" are two symbols each.
TVelkarnSymbol TVelkarnScanner::ScanOperator(char first, std::string& text) {
    text = first;
    if (IsOneOf(first, "*/:<=>+-") && Accept('='))
        text += '=';
    else if (IsOneOf(first, "+-") && Accept(first))
        text += first;
    return FindSpelling(text, tsOpenCurlyBracket, tsMinusMinus, tsUnknown);
}

TVelkarnSymbol TVelkarnScanner::ScanString(std::string& text) {
    // Inside the literal a blank may be real, so only Advance can tell that the text has ended.
    for (bool more = Advance(); more;) {
        if (Accept('"'))
            return tsStringValue;
        if (ch_ != '\\') {
            text += ch_;
        } else if (!Advance()) {
            break;
        } else if (IsOneOf(ch_, "xX")) {
            Advance();
            text += ScanCharacterCode(true);
            continue;
        } else if (IsOneOf(ch_, "nNrR")) {
            text += IsOneOf(ch_, "nN") ? '\n' : '\r';
        } else {
            if (!IsOneOf(ch_, "\"\\"))
                text += '\\';
            text += ch_;
        }
        more = Advance();
    }
    text = "Unterminated string literal";
    return tsError;
}

std::string TVelkarnScanner::ScanCharacterCode(bool isHexadecimal) {
    std::string digits = isHexadecimal ? "$" : "";
    AppendWhile(isHexadecimal ? IsHexDigit : IsDigit, digits);
    const std::optional<int64_t> code = ParseInteger(digits);
    if (!code || uint64_t(*code) > (isHexadecimal ? UINT32_MAX : INT32_MAX))
        FailConversion(digits, "integer");
    return CodePointToUTF8(static_cast<uint32_t>(*code));
}

TVelkarnSymbol TVelkarnScanner::ScanNumber(std::string& text) {
    text = ch_;
    Advance();
    if (Accept('x')) {
        text = '$';
        AppendWhile(IsHexDigit, text);
        return tsIntegerValue;
    }
    AppendWhile(IsDigit, text);
    if (!Accept('.'))
        return tsIntegerValue;
    text += '.';
    AppendWhile(IsDigit, text);
    return tsFloatValue;
}

} // namespace velkarn
