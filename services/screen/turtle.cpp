// The turtle: a pen that starts at the last point and moves by letter commands, drawing a line
// for every move in the pen colour.

#include <cstdlib>

#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr int largestDigitCount = 4;
constexpr int numberLeftOut = 1;

struct Move {
    int dx, dy;
};

// The direction a moving command takes the pen, one pixel per unit; none for another letter.
std::optional<Move> moveOf(char letter) {
    switch (letter) {
        case 'R':
            return Move{1, 0};
        case 'L':
            return Move{-1, 0};
        case 'D':
            return Move{0, 1};
        case 'U':
            return Move{0, -1};
        case 'E':
            return Move{1, -1};
        case 'F':
            return Move{1, 1};
        case 'G':
            return Move{-1, 1};
        case 'H':
            return Move{-1, -1};
        default:
            return std::nullopt;
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the commands of a turtle string one at a time, blanks and tabs skipped everywhere.
class CommandReader {
  public:
    explicit CommandReader(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipBlanks();
        return position_ == text_.size();
    }

    char letter() { return upper(text_[position_++]); }

    // The number after a letter: an optional sign and up to four digits, or 1 when there is
    // none. None at all when the number is malformed (a sign with no digits, five digits).
    std::optional<int> number() {
        skipBlanks();
        int sign = 1;
        const bool hasSign = position_ < text_.size() && (peek() == '+' || peek() == '-');
        if (hasSign) {
            sign = peek() == '-' ? -1 : 1;
            ++position_;
            skipBlanks();
        }
        int value = 0;
        int digits = 0;
        while (position_ < text_.size() && isDigit(peek())) {
            if (++digits > largestDigitCount) {
                return std::nullopt;
            }
            value = 10 * value + (peek() - '0');
            ++position_;
            skipBlanks();
        }
        if (digits == 0) {
            return hasSign ? std::nullopt : std::optional<int>(numberLeftOut);
        }
        return sign * value;
    }

  private:
    char peek() const { return text_[position_]; }
    void skipBlanks() {
        while (position_ < text_.size() && isBlank(text_[position_])) {
            ++position_;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

void Machine::turtleDraw(std::string_view commands, Caller caller) {
    OperationScope scope(*this, Operation::TurtleDraw, caller);
    requireGraphicsMode();
    chargeUnits(Operation::TurtleDraw, static_cast<std::int64_t>(commands.size()));
    CommandReader reader(commands);
    while (!reader.atEnd()) {
        const char letter = reader.letter();
        const std::optional<Move> move = moveOf(letter);
        if (letter != 'C' && !move) {
            fail(ErrorMessage::IllegalFunctionCall);
        }
        const std::optional<int> number = reader.number();
        if (!number) {
            fail(ErrorMessage::IllegalFunctionCall);
        }
        if (letter == 'C') {
            penColour_ = static_cast<std::uint8_t>(*number & 0xFF);
            continue;
        }
        // The line runs to the unclipped end; the pen then keeps signed 16-bit coordinates like
        // every other point.
        const int toX = lastX_ + move->dx * *number;
        const int toY = lastY_ + move->dy * *number;
        const std::int64_t drawn = lineWithoutCharge(lastX_, lastY_, toX, toY, penColour_);
        charge(costOf(Operation::DrawLine).perCall);
        chargeUnits(Operation::DrawLine, drawn);
        lastX_ = lowSigned16(toX);
        lastY_ = lowSigned16(toY);
    }
}

}  // namespace pinwheel
