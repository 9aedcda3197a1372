#include "files/item_reader.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace pinwheel {

namespace {

constexpr std::uint8_t blankCode = ' ';
constexpr std::uint8_t tabCode = '\t';
constexpr std::uint8_t lineFeedCode = '\n';
constexpr std::uint8_t carriageReturnCode = '\r';
constexpr std::uint8_t commaCode = ',';
constexpr std::uint8_t quoteCode = '"';

// Decimal magnitudes (the power of ten just above the value) beyond which a float is certainly
// out of range: FLT_MAX is about 3.4e38, the smallest subnormal about 1.4e-45.
constexpr std::int64_t largestMagnitude = 39;
constexpr std::int64_t smallestMagnitude = -46;
// Exponents are added up with this bound, so that any run of digits stays far from overflow.
constexpr std::int64_t exponentBound = 1'000'000'000;

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

bool isLeadingSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n';
}

std::int64_t bounded(std::int64_t value) {
    return value > exponentBound ? exponentBound
                                 : (value < -exponentBound ? -exponentBound : value);
}

// The digits of a number with its point and exponent taken apart, as written.
struct DecimalText {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int64_t exponent = 0;
    std::size_t end = 0;  // just after the last character that belongs to the number
};

// Splits the number at `start` of `field`; answers nothing when no digit stands there.
std::optional<DecimalText> scanDecimal(std::string_view field, std::size_t start) {
    DecimalText decimal;
    std::size_t at = start;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        decimal.negative = field[at] == '-';
        ++at;
    }
    const std::size_t integerStart = at;
    while (at < field.size() && isDigit(field[at])) {
        ++at;
    }
    decimal.integerDigits = field.substr(integerStart, at - integerStart);
    if (at < field.size() && field[at] == '.') {
        const std::size_t fractionStart = ++at;
        while (at < field.size() && isDigit(field[at])) {
            ++at;
        }
        decimal.fractionDigits = field.substr(fractionStart, at - fractionStart);
    }
    if (decimal.integerDigits.empty() && decimal.fractionDigits.empty()) {
        return std::nullopt;
    }
    decimal.end = at;
    if (at < field.size() && (field[at] == 'E' || field[at] == 'e')) {
        std::size_t exponentAt = at + 1;
        bool exponentNegative = false;
        if (exponentAt < field.size() && (field[exponentAt] == '+' || field[exponentAt] == '-')) {
            exponentNegative = field[exponentAt] == '-';
            ++exponentAt;
        }
        std::int64_t exponent = 0;
        const std::size_t exponentDigitsStart = exponentAt;
        while (exponentAt < field.size() && isDigit(field[exponentAt])) {
            exponent = bounded(exponent * 10 + (field[exponentAt] - '0'));
            ++exponentAt;
        }
        if (exponentAt > exponentDigitsStart) {  // an E without digits is not part of the number
            decimal.exponent = exponentNegative ? -exponent : exponent;
            decimal.end = exponentAt;
        }
    }
    return decimal;
}

// The nearest float to a scanned decimal, or nothing when it is too large.
std::optional<float> nearestFloat(const DecimalText& decimal) {
    // The significant digits, without leading or trailing zeros, and the power of ten that puts
    // the point before the first of them.
    std::string digits;
    digits.reserve(decimal.integerDigits.size() + decimal.fractionDigits.size());
    digits.append(decimal.integerDigits);
    digits.append(decimal.fractionDigits);
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return 0.0f;
    }
    const std::size_t last = digits.find_last_not_of('0');
    const std::int64_t magnitude = bounded(static_cast<std::int64_t>(decimal.integerDigits.size()) -
                                           static_cast<std::int64_t>(first) + decimal.exponent);
    if (magnitude > largestMagnitude) {
        return std::nullopt;
    }
    if (magnitude < smallestMagnitude) {
        return 0.0f;
    }
    std::string text = "0.";
    text.append(digits, first, last - first + 1);
    text += 'e';
    text += std::to_string(magnitude);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (magnitude > 0) {
            return std::nullopt;
        }
        value = 0.0f;
    }
    return decimal.negative ? -value : value;
}

// After a CR: an LF right after it belongs to the same line end.
void useUpLineEnd(ByteSource& source) {
    if (!source.atEnd() && source.peek() == lineFeedCode) {
        source.take();
    }
}

// After an item that was followed by blanks (a quoted text, or a number ended by a blank): the
// blanks are skipped, then one comma, or one CR and an LF right after it, is used up.
void skipBlanksAndOneSeparator(ByteSource& source) {
    while (!source.atEnd() && source.peek() == blankCode) {
        source.take();
    }
    if (source.atEnd()) {
        return;
    }
    if (source.peek() == commaCode) {
        source.take();
    } else if (source.peek() == carriageReturnCode) {
        source.take();
        useUpLineEnd(source);
    }
}

enum class FieldKind { Number, Text };

// Reads an unquoted field up to its separator, which is used up. Inside the field an LF does not
// end it and a CR right after such an LF is dropped; a text field drops the LF too.
std::string readField(ByteSource& source, FieldKind kind) {
    std::string field;
    while (!source.atEnd()) {
        const std::uint8_t code = source.take();
        if (code == commaCode) {
            return field;
        }
        if (code == carriageReturnCode) {
            useUpLineEnd(source);
            return field;
        }
        if (code == blankCode && kind == FieldKind::Number) {
            skipBlanksAndOneSeparator(source);
            return field;
        }
        if (code == lineFeedCode) {
            if (!source.atEnd() && source.peek() == carriageReturnCode) {
                source.take();
            }
            if (kind == FieldKind::Text) {
                continue;
            }
        }
        field += static_cast<char>(code);
    }
    return field;
}

// Skips the blanks before an item; answers whether any data is left.
bool skipBlanks(ByteSource& source) {
    while (!source.atEnd() && source.peek() == blankCode) {
        source.take();
    }
    return !source.atEnd();
}

std::string readQuotedText(ByteSource& source) {
    source.take();  // the opening quote
    std::string text;
    while (!source.atEnd()) {
        const std::uint8_t code = source.take();
        if (code == quoteCode) {
            skipBlanksAndOneSeparator(source);
            return text;
        }
        text += static_cast<char>(code);
    }
    return text;  // the data ended inside the quotes
}

// A text field without the blanks, tabs and line feeds at its start and the blanks at its end.
std::string trimmedText(std::string field) {
    std::size_t start = 0;
    while (start < field.size() &&
           (field[start] == blankCode || field[start] == tabCode || field[start] == lineFeedCode)) {
        ++start;
    }
    std::size_t end = field.size();
    while (end > start && field[end - 1] == blankCode) {
        --end;
    }
    return field.substr(start, end - start);
}

}  // namespace

NumberField parseNumber(std::string_view field) {
    std::size_t start = 0;
    while (start < field.size() && isLeadingSpace(field[start])) {
        ++start;
    }
    const std::optional<DecimalText> decimal = scanDecimal(field, start);
    if (!decimal) {
        return {};
    }
    const std::optional<float> value = nearestFloat(*decimal);
    if (!value) {
        return {0.0f, decimal->end, true};
    }
    // A zero keeps no sign: "-0" reads as 0.
    return {*value == 0.0f ? 0.0f : *value, decimal->end, false};
}

NumberItem readNumberItem(ByteSource& source) {
    if (!skipBlanks(source)) {
        return {0.0f, ErrorMessage::InputPastEndOfFile};
    }
    const NumberField number = parseNumber(readField(source, FieldKind::Number));
    if (number.overflow) {
        return {0.0f, ErrorMessage::Overflow};
    }
    return {number.value, std::nullopt};
}

TextItem readTextItem(ByteSource& source) {
    if (!skipBlanks(source)) {
        return {{}, ErrorMessage::InputPastEndOfFile};
    }
    if (source.peek() == quoteCode) {
        return {readQuotedText(source), std::nullopt};
    }
    return {trimmedText(readField(source, FieldKind::Text)), std::nullopt};
}

}  // namespace pinwheel
