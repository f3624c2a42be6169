/*
 * Expands a format in one pass: literal text is copied, and each specifier is parsed, replaced by
 * an element and padded before the scan goes on. The unread format, the position in the elements
 * and the output are shared by the methods, so elements are consumed in the order of the calls: a
 * "*" takes its number before the specifier takes its value. Errors leave as exceptions, without
 * partial text.
 */
#include "engine/stdlib/Format.h"

#include "engine/values/Errors.h"
#include "engine/values/Text.h"

#include <algorithm>
#include <cmath>

namespace velkarn {
namespace {

// A width or precision beyond this is a mistake, and would only fill the memory.
constexpr int64_t MaxFieldSize = 1 << 16;

// Works from the decimal point, or the end, back towards the sign, so that an insertion never
// shifts a position still to come. "-1234567.89" gets commas at 5 and then at 2, which gives
// "-1,234,567.89". The bound keeps a comma from following the sign: "-123.00" stays as it is.
std::string WithThousandsSeparators(std::string number) {
    const size_t first = number.starts_with('-');
    for (size_t end = std::min(number.find('.'), number.size()); end > first + 3; end -= 3)
        number.insert(end - 3, 1, ',');
    return number;
}

class Formatter {
public:
    Formatter(std::string_view format, std::span<const TVelkarnValue> elements)
        : format_(format), rest_(format), elements_(elements) {}

    std::string Run() {
        for (;;) {
            const size_t percent = rest_.find('%');
            output_ += rest_.substr(0, percent);
            if (percent == std::string_view::npos)
                return std::move(output_);
            rest_.remove_prefix(percent + 1);
            if (Accept('%'))
                output_ += '%';
            else
                Specifier();
            if (output_.size() > TVelkarnValue::MaxStringLength)
                throw EOutOfMemory("String too long");
            // The text becomes a string of the script's, or goes to the console. Either way it must fit.
            TVelkarnScriptMemory::Check(output_.size());
        }
    }

private:
    void Specifier() {
        std::optional<int64_t> width = Number();
        if (Accept(':')) {
            // The number read so far was an index, counted from 0, so "%2:5d" takes element 2 in a
            // width of 5. Without a number the index is 0. Later specifiers carry on after that
            // element.
            next_ = width.value_or(0);
            width = Number();
        }
        bool alignsLeft = false;
        if (!width && (alignsLeft = Accept('-')))
            width = Number();
        std::optional<int64_t> precision;
        if (Accept('.'))
            precision = Number().value_or(0);
        // An empty optional compares less than any number, so it passes the upper bounds, but the
        // lower bound needs value_or(0). The test for an empty rest guards the front() below, as
        // when a format ends in "%".
        if (rest_.empty() || width > MaxFieldSize || width.value_or(0) < -MaxFieldSize || precision > MaxFieldSize)
            FailSpecifier();
        // Only a "*" can give a negative number.
        if (precision.value_or(0) < 0)
            precision.reset();
        alignsLeft |= width.value_or(0) < 0;

        const size_t start = output_.size();
        const char type = rest_.front();
        rest_.remove_prefix(1);
        Element(type, precision);
        // Only what this specifier added counts: "42" in a width of 5 gets 3 spaces, and longer
        // text is not cut.
        const int64_t padding = std::abs(width.value_or(0)) - int64_t(output_.size() - start);
        if (padding > 0)
            output_.insert(alignsLeft ? output_.size() : start, padding, ' ');
    }

    void Element(char type, std::optional<int64_t> precision) {
        const size_t digits = precision.value_or(0);
        const auto floatText = [&](std::chars_format format, int usualPrecision) {
            return FloatText(Next(btFloat).FloatValue(), format, static_cast<int>(precision.value_or(usualPrecision)));
        };
        switch (type >= 'A' && type <= 'Z' ? type - 'A' + 'a' : type) {
        case 'd': {
            const int64_t number = Next(btInt).IntValue();
            if (number < 0)
                output_ += '-';
            // Negating as unsigned gives the least int its magnitude of 2^63, which no int64_t
            // holds. The sign is not among the digits: -42 with a precision of 5 becomes "-00042".
            return Decimal(number < 0 ? -uint64_t(number) : number, digits);
        }
        case 'u': return Decimal(Next(btInt).IntValue(), digits);
        case 'x': {
            const std::string text = HexText(Next(btInt).IntValue(), digits);
            output_ += type == 'X' ? UpperCase(text) : text;
            return;
        }
        case 'e': output_ += floatText(std::chars_format::scientific, 6); return;
        case 'f': output_ += floatText(std::chars_format::fixed, 2); return;
        case 'g': output_ += floatText(std::chars_format::general, 15); return;
        case 'n': output_ += WithThousandsSeparators(floatText(std::chars_format::fixed, 2)); return;
        case 'm': {
            std::string text = WithThousandsSeparators(floatText(std::chars_format::fixed, 2));
            // The "$" goes after a minus sign: -1234.5 becomes "-$1,234.50".
            output_ += text.insert(text.starts_with('-'), 1, '$');
            return;
        }
        case 's': {
            const std::string& text = Next(btString).StringValue();
            // Without a precision, -1 turns into the largest size_t, so the whole string is taken.
            const size_t length = std::min<size_t>(text.size(), precision.value_or(-1));
            TVelkarnScriptMemory::Check(output_.size() + length); // A string can be as long as the bound allows.
            output_.append(text, 0, length);
            return;
        }
        case 'p': {
            const TVelkarnValue& object = Next();
            if (object.Kind() != tkExtended)
                FailSpecifier();
            output_ += HexText(reinterpret_cast<uintptr_t>(object.Instance()), 16);
            return;
        }
        default: FailSpecifier();
        }
    }

    void Decimal(uint64_t number, size_t digits) {
        // The largest uint64_t has 20 digits, and to_chars adds no terminator.
        char text[20];
        const size_t length = std::to_chars(text, std::end(text), number).ptr - text;
        if (length < digits)
            output_.append(digits - length, '0');
        output_.append(text, length);
    }

    bool Accept(char ch) {
        const bool found = rest_.starts_with(ch);
        rest_.remove_prefix(found);
        return found;
    }

    std::optional<int64_t> Number() {
        if (Accept('*'))
            return Next(btInt).IntValue();
        std::optional<int64_t> number;
        // Capping after each digit keeps the next multiplication within 64 bits, however long the
        // number. The cap lies above MaxFieldSize, so an oversized width is still refused.
        for (; !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9'; rest_.remove_prefix(1))
            number = std::min<int64_t>(number.value_or(0) * 10 + (rest_.front() - '0'), INT32_MAX);
        return number;
    }

    const TVelkarnValue& Next() {
        // A negative index from a "*" becomes a huge size_t and fails here too.
        if (next_ >= elements_.size())
            throw EConvertError("Invalid argument index in format \"" + std::string(format_) + "\"");
        return elements_[next_++];
    }

    const TVelkarnValue& Next(TVelkarnBuiltInType type) {
        const TVelkarnValue& element = Next();
        if (!element.Is(type))
            FailSpecifier();
        return element;
    }

    [[noreturn]] void FailSpecifier() const {
        throw EConvertError("Invalid format specifier : \"" + std::string(format_) + "\"");
    }

    std::string_view format_;
    std::string_view rest_;
    std::span<const TVelkarnValue> elements_;
    size_t next_ = 0;
    std::string output_;
};

} // namespace

std::string Format(std::string_view format, std::span<const TVelkarnValue> elements) {
    return Formatter(format, elements).Run();
}

} // namespace velkarn
