// Printing numbers and texts through a template of literal characters and fields: digit fields
// of n "#" and text fields of a backslash, k blanks and a backslash. Nothing here allocates: the
// characters go straight to the print routine, numbers through a buffer on the stack.

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr char digitMark = '#';
constexpr char textFieldEdge = '\\';
constexpr char blank = ' ';
constexpr char overflowMark = '%';
// A number up to this many positions wider than its field is printed whole after the "%";
// a wider one in exponent form.
constexpr std::size_t wholeOverflowPositions = 4;
// The exponent form: seven significant digits, as many as a single-precision number holds.
constexpr int exponentFormDecimals = 6;
// Room for the whole digits of any double (about 1.8e308) with its sign.
constexpr std::size_t numberTextCapacity = 320;
// Console text is handed on in pieces of this size.
constexpr std::size_t consolePieceSize = 64;

enum class FieldKind { Digits, Text };

struct Field {
    std::size_t start = 0;  // where it begins in the template
    std::size_t width = 0;  // template characters, which is also the positions it prints
    FieldKind kind = FieldKind::Digits;
};

// The first field that begins at or after `from`, if there is one. A backslash that is not
// closed by another after nothing but blanks is a literal character.
std::optional<Field> nextField(std::string_view formatTemplate, std::size_t from) {
    for (std::size_t at = from; at < formatTemplate.size(); ++at) {
        if (formatTemplate[at] == digitMark) {
            std::size_t end = at;
            while (end < formatTemplate.size() && formatTemplate[end] == digitMark) {
                ++end;
            }
            return Field{at, end - at, FieldKind::Digits};
        }
        if (formatTemplate[at] == textFieldEdge) {
            std::size_t end = at + 1;
            while (end < formatTemplate.size() && formatTemplate[end] == blank) {
                ++end;
            }
            if (end < formatTemplate.size() && formatTemplate[end] == textFieldEdge) {
                return Field{at, end + 1 - at, FieldKind::Text};
            }
        }
    }
    return std::nullopt;
}

// Walks the fields in the order the items fill them, starting again at the template's beginning
// when its fields are used up.
class FieldWalk {
  public:
    explicit FieldWalk(std::string_view formatTemplate) : template_(formatTemplate) {}

    // The field of the next item; the template must hold at least one field.
    Field next() {
        std::optional<Field> field = nextField(template_, position_);
        if (!field) {
            position_ = 0;
            field = nextField(template_, 0);
        }
        literalStart_ = position_;
        position_ = field->start + field->width;
        return *field;
    }

    // The literal characters just before the field `next` gave.
    std::string_view literalsBefore(const Field& field) const {
        return template_.substr(literalStart_, field.start - literalStart_);
    }

    // The literal characters after the last field given, up to the next field or the end; they
    // are used up.
    std::string_view takeLiteralsAfter() {
        const std::optional<Field> following = nextField(template_, position_);
        const std::size_t end = following ? following->start : template_.size();
        const std::string_view literals = template_.substr(position_, end - position_);
        position_ = end;
        return literals;
    }

  private:
    std::string_view template_;
    std::size_t position_ = 0;
    std::size_t literalStart_ = 0;
};

// Why the items cannot be printed through the template, if they cannot.
std::optional<ErrorMessage> templateFault(std::string_view formatTemplate,
                                          std::initializer_list<Item> items) {
    if (!nextField(formatTemplate, 0)) {
        return ErrorMessage::IllegalFunctionCall;
    }
    FieldWalk walk(formatTemplate);
    for (const Item& item : items) {
        const bool wantsNumber = walk.next().kind == FieldKind::Digits;
        if (wantsNumber != item.isNumber()) {
            return ErrorMessage::TypeMismatch;
        }
    }
    return std::nullopt;
}

// Prints characters through `put` and counts them.
template <typename Put>
class Output {
  public:
    explicit Output(Put& put) : put_(put) {}

    void character(char value) {
        put_(value);
        ++count_;
    }
    void text(std::string_view value) {
        for (const char character : value) {
            this->character(character);
        }
    }
    void blanks(std::size_t count) {
        for (std::size_t index = 0; index < count; ++index) {
            character(blank);
        }
    }
    std::int64_t count() const { return count_; }

  private:
    Put& put_;
    std::int64_t count_ = 0;
};

// The number in exponent form: "1.234568E+06".
std::string_view exponentText(double value, std::array<char, numberTextCapacity>& buffer) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, exponentFormDecimals);
    for (char* at = buffer.data(); at != result.ptr; ++at) {
        if (*at == 'e') {
            *at = 'E';
        }
    }
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

template <typename Put>
void printDigitField(Output<Put>& out, double number, std::size_t width) {
    double whole = roundHalfAwayFromZero(number);
    if (whole == 0.0) {
        whole = 0.0;  // -0.4 rounds to -0, which prints as 0
    }
    std::array<char, numberTextCapacity> buffer;
    if (!std::isfinite(whole)) {
        out.character(overflowMark);
        out.text(exponentText(whole, buffer));
        return;
    }
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole,
                                      std::chars_format::fixed, 0);
    const std::string_view digits(buffer.data(),
                                  static_cast<std::size_t>(result.ptr - buffer.data()));
    if (digits.size() <= width) {
        out.blanks(width - digits.size());
        out.text(digits);
        return;
    }
    out.character(overflowMark);
    if (digits.size() <= width + wholeOverflowPositions) {
        out.text(digits);
    } else {
        out.text(exponentText(whole, buffer));
    }
}

template <typename Put>
void printTextField(Output<Put>& out, std::string_view text, std::size_t width) {
    const std::string_view shown = text.substr(0, width);
    out.text(shown);
    out.blanks(width - shown.size());
}

// Prints the items through the template; answers the characters printed. The items have
// passed templateFault.
template <typename Put>
std::int64_t printThroughTemplate(std::string_view formatTemplate,
                                  std::initializer_list<Item> items, Put& put) {
    Output<Put> out(put);
    FieldWalk walk(formatTemplate);
    for (const Item& item : items) {
        const Field field = walk.next();
        out.text(walk.literalsBefore(field));
        if (field.kind == FieldKind::Digits) {
            printDigitField(out, item.number(), field.width);
        } else {
            printTextField(out, item.text(), field.width);
        }
        out.text(walk.takeLiteralsAfter());
    }
    return out.count();
}

}  // namespace

void Machine::printFormatted(std::string_view formatTemplate, std::initializer_list<Item> items,
                             LineEnd lineEnd, Caller caller) {
    OperationScope scope(*this, Operation::PrintFormatted, caller);
    if (const std::optional<ErrorMessage> fault = templateFault(formatTemplate, items)) {
        fail(*fault);
    }
    std::int64_t printed = 0;
    if (surface_.mode == DisplayMode::Graphics) {
        auto put = [this](char character) { printCharacter(static_cast<std::uint8_t>(character)); };
        printed = printThroughTemplate(formatTemplate, items, put);
        if (lineEnd == LineEnd::Yes) {
            endLine();
        }
    } else {
        // Before mode 13 the text goes to the console at its own position, as printText's does.
        std::array<char, consolePieceSize> piece;
        std::size_t pieceLength = 0;
        auto flush = [&] {
            const std::string_view text(piece.data(), pieceLength);
            writeToConsole(text);
            pieceLength = 0;
        };
        auto put = [&](char character) {
            piece[pieceLength++] = character;
            if (pieceLength == piece.size()) {
                flush();
            }
        };
        printed = printThroughTemplate(formatTemplate, items, put);
        if (lineEnd == LineEnd::Yes) {
            put('\n');
        }
        flush();
    }
    chargeUnits(Operation::PrintFormatted, printed);
}

}  // namespace pinwheel
