// The lines of a text to draw. A backslash followed by "n" or "N" ends a line, and so does a carriage return; an empty
// last line is no line. The text is decoded as its lines are taken, so that only the lines that are drawn are ever
// made, and none of them longer than a line can be drawn.
#pragma once

#include "framework/TextType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skyvale {

class TextLines {
public:
    // The text must outlive the object.
    TextLines(std::string_view text, TsvTextType type, bool trim) : rest_(text), type_(type), trim_(trim) {}

    // Takes the next line into `line`, or answers false after the last. When trimming, blanks and control characters
    // are cut from both ends. A line of more than `longest` characters is taken empty, and `TooLong` says so. With no
    // `line`, the line is only passed over.
    bool Next(std::u16string* line, std::size_t longest);
    bool TooLong() const { return tooLong_; }

private:
    void Append(std::u16string* line, char16_t character, std::size_t longest);

    std::string_view rest_;
    TsvTextType type_;
    bool trim_;
    bool tooLong_ = false;
};

// How many lines the text has.
std::int64_t CountLines(std::string_view text, TsvTextType type);

} // namespace skyvale
