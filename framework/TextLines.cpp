#include "framework/TextLines.h"

namespace skyvale {

namespace {

bool IsBlank(char16_t character) {
    return character <= u' ';
}

} // namespace

bool TextLines::Next(std::u16string* line, std::size_t longest) {
    if (line)
        line->clear();
    tooLong_ = false;
    bool any = false, backslash = false;
    while (!rest_.empty()) {
        const char16_t character = TakeCharacter(rest_, type_);
        if (character == 0)
            continue; // A zero would end the text for SDL_ttf.
        any = true;
        if (backslash) {
            backslash = false;
            if (character == u'n' || character == u'N')
                break;
            Append(line, u'\\', longest);
        }
        if (character == u'\r')
            break;
        if (character == u'\\')
            backslash = true;
        else
            Append(line, character, longest);
    }
    if (!any)
        return false;
    if (backslash)
        Append(line, u'\\', longest);
    if (line && trim_)
        while (!line->empty() && IsBlank(line->back()))
            line->pop_back();
    if (line && tooLong_)
        line->clear();
    return true;
}

// Blanks past the longest line are left out: when trimming, they are cut from the end, or a visible character after
// them makes the line too long anyway.
void TextLines::Append(std::u16string* line, char16_t character, std::size_t longest) {
    if (!line || tooLong_ || (trim_ && line->empty() && IsBlank(character)))
        return;
    if (line->size() < longest)
        *line += character;
    else if (!trim_ || !IsBlank(character))
        tooLong_ = true;
}

std::int64_t CountLines(std::string_view text, TsvTextType type) {
    TextLines lines(text, type, false);
    std::int64_t count = 0;
    while (lines.Next(nullptr, 0))
        count++;
    return count;
}

} // namespace skyvale
