// The keyboard line entry: a line of up to 255 characters, edited in place on the screen from
// the print position with a cursor mark, then split into the items wanted; a refused line is
// typed again.

#include <algorithm>
#include <array>
#include <string>

#include "machine/machine.h"
#include "platform/key_codes.h"
#include "text/line_split.h"
#include "text/text_grid.h"

namespace pinwheel {

namespace {

constexpr std::size_t longestLine = 255;
constexpr std::size_t tabWidth = 8;
constexpr std::uint8_t blankCode = ' ';
constexpr std::string_view questionPrompt = "? ";
constexpr std::string_view redoMessage = "Redo from start";

// The cursor mark inverts the lower pixel lines of its cell: two in overwrite mode (an
// underline), the lower half in insert mode.
constexpr int overwriteMarkFirstLine = 6;
constexpr int insertMarkFirstLine = 4;

enum class EditMode { Overwrite, Insert };

// What a key does in the entry.
enum class LineKey {
    Character,  // goes into the line
    Enter,      // ends the entry
    Backspace,  // deletes before the cursor
    Delete,     // deletes under the cursor
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    DeleteToEnd,
    Erase,  // the whole line
    Tab,
    SwitchMode,  // overwrite or insert
    Break,       // stops the program
    Nothing,     // Ctrl+J: nothing but the end of insert mode
    Ignored,
    Bell,
};

// The keys with character codes 1..31: Ctrl+A..Ctrl+Z, Esc and Ctrl+\ ] ^ _. Ctrl+^ and Ctrl+_
// are the control forms of Up and Down, so they ring like them; Ctrl+T is ignored.
constexpr std::array<LineKey, 32> controlKeys = {
    LineKey::Ignored,      // 0: keys without a character, by scan code below
    LineKey::Character,    // Ctrl+A
    LineKey::WordLeft,     // Ctrl+B
    LineKey::Break,        // Ctrl+C
    LineKey::Character,    // Ctrl+D
    LineKey::DeleteToEnd,  // Ctrl+E
    LineKey::WordRight,    // Ctrl+F
    LineKey::Bell,         // Ctrl+G
    LineKey::Backspace,    // Ctrl+H, Backspace
    LineKey::Tab,          // Ctrl+I, Tab
    LineKey::Nothing,      // Ctrl+J
    LineKey::Home,         // Ctrl+K
    LineKey::Bell,         // Ctrl+L
    LineKey::Enter,        // Ctrl+M, Enter
    LineKey::End,          // Ctrl+N
    LineKey::Character,    // Ctrl+O
    LineKey::Character,    // Ctrl+P
    LineKey::Character,    // Ctrl+Q
    LineKey::SwitchMode,   // Ctrl+R
    LineKey::Character,    // Ctrl+S
    LineKey::Ignored,      // Ctrl+T
    LineKey::Erase,        // Ctrl+U
    LineKey::Character,    // Ctrl+V
    LineKey::Character,    // Ctrl+W
    LineKey::Character,    // Ctrl+X
    LineKey::Character,    // Ctrl+Y
    LineKey::Character,    // Ctrl+Z
    LineKey::Erase,        // Esc
    LineKey::Right,        // Ctrl+backslash
    LineKey::Left,         // Ctrl+]
    LineKey::Bell,         // Ctrl+^
    LineKey::Bell,         // Ctrl+_
};

namespace scan = keys::scan;

// Alt with a letter: the scan codes of the letter keys, Q..P, A..L and Z..M.
bool isAltLetter(std::uint8_t scanCode) {
    return (scanCode >= 16 && scanCode <= 25) || (scanCode >= 30 && scanCode <= 38) ||
           (scanCode >= 44 && scanCode <= 50);
}

LineKey classify(KeyPress key) {
    if (key.character >= controlKeys.size()) {
        return LineKey::Character;
    }
    if (key.character != 0) {
        return controlKeys[key.character];
    }
    switch (key.scanCode) {
        case scan::home:
            return LineKey::Home;
        case scan::end:
            return LineKey::End;
        case scan::left:
            return LineKey::Left;
        case scan::right:
            return LineKey::Right;
        case scan::insert:
            return LineKey::SwitchMode;
        case scan::del:
            return LineKey::Delete;
        case scan::ctrlLeft:
            return LineKey::WordLeft;
        case scan::ctrlRight:
            return LineKey::WordRight;
        case scan::ctrlEnd:
            return LineKey::DeleteToEnd;
        case scan::up:
        case scan::down:
        case scan::ctrlHome:
            return LineKey::Bell;
        default:
            return isAltLetter(key.scanCode) ? LineKey::Bell : LineKey::Ignored;
    }
}

bool endsInsertMode(LineKey key) {
    switch (key) {
        case LineKey::Enter:
        case LineKey::Home:
        case LineKey::WordLeft:
        case LineKey::WordRight:
        case LineKey::DeleteToEnd:
        case LineKey::Nothing:
            return true;
        default:
            return false;
    }
}

bool isWordCharacter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9');
}

}  // namespace

class Machine::LineEditor {
  public:
    explicit LineEditor(Machine& machine);

    // Takes keys until Enter and answers the line. The mark is gone and the print position
    // stands after the line's last character.
    std::string edit();

  private:
    struct Cell {
        int row = 1;
        int column = 1;
    };

    KeyPress nextKey();
    // Answers whether the key ended the entry.
    bool apply(LineKey key, std::uint8_t character);
    // Puts one character in at the cursor; answers false when the line is full.
    bool type(std::uint8_t character);
    void moveWordLeft();
    void moveWordRight();
    void changedFrom(std::size_t index) { changedFrom_ = std::min(changedFrom_, index); }
    void bell() { machine_.ringBell(); }

    // The cell of the line's character `index`; the line scrolls up when it reaches below the
    // bottom row.
    Cell cellOf(std::size_t index);
    void redraw(std::size_t oldLength);
    void showMark();
    void hideMark();
    void placePrintPositionAfterLine();

    Machine& machine_;
    std::string line_;
    std::size_t cursor_ = 0;
    EditMode mode_ = EditMode::Overwrite;
    std::size_t changedFrom_ = std::string::npos;
    int startRow_;
    int startColumn_;
    // The lowest row the line may use: the text area's bottom, or row 25 for a line begun there,
    // where the rows up to 25 scroll with it.
    int bottomRow_;
    Cell markCell_;
    std::array<std::uint8_t, text_grid::cellSize * text_grid::cellSize> underMark_{};
};

Machine::LineEditor::LineEditor(Machine& machine) : machine_(machine) {
    if (machine_.printColumn_ == text_grid::pastRightEdge) {
        machine_.endLine();
    }
    startRow_ = machine_.printRow_;
    startColumn_ = machine_.printColumn_;
    bottomRow_ = std::max(startRow_, text_grid::textAreaBottom);
}

std::string Machine::LineEditor::edit() {
    showMark();
    for (;;) {
        const KeyPress key = nextKey();
        const LineKey action = classify(key);
        hideMark();
        if (action == LineKey::Break) {
            placePrintPositionAfterLine();
            machine_.endLine();
            machine_.fail(ErrorMessage::Break);
        }
        if (endsInsertMode(action)) {
            mode_ = EditMode::Overwrite;
        }
        const std::size_t oldLength = line_.size();
        changedFrom_ = std::string::npos;
        const bool entered = apply(action, key.character);
        redraw(oldLength);
        if (entered) {
            placePrintPositionAfterLine();
            return line_;
        }
        showMark();
    }
}

KeyPress Machine::LineEditor::nextKey() {
    KeyPress key;
    while (!machine_.keys_.pop(key)) {
        machine_.waitForKeyPressOrEnd();
    }
    return key;
}

bool Machine::LineEditor::apply(LineKey key, std::uint8_t character) {
    switch (key) {
        case LineKey::Character:
            type(character);
            break;
        case LineKey::Enter:
            return true;
        case LineKey::Backspace:
            if (cursor_ > 0) {
                --cursor_;
                line_.erase(cursor_, 1);
                changedFrom(cursor_);
            } else if (!line_.empty()) {
                line_.erase(0, 1);
                changedFrom(0);
            }
            break;
        case LineKey::Delete:
            if (cursor_ < line_.size()) {
                line_.erase(cursor_, 1);
                changedFrom(cursor_);
            }
            break;
        case LineKey::Left:
            if (cursor_ > 0) {
                --cursor_;
            }
            break;
        case LineKey::Right:
            if (cursor_ < line_.size()) {
                ++cursor_;
            } else if (line_.size() < longestLine) {
                line_ += static_cast<char>(blankCode);
                changedFrom(cursor_);
                ++cursor_;
            } else {
                bell();
            }
            break;
        case LineKey::Home:
            cursor_ = 0;
            break;
        case LineKey::End:
            cursor_ = line_.size();
            break;
        case LineKey::WordLeft:
            moveWordLeft();
            break;
        case LineKey::WordRight:
            moveWordRight();
            break;
        case LineKey::DeleteToEnd:
            if (cursor_ < line_.size()) {
                line_.erase(cursor_);
                changedFrom(cursor_);
            }
            break;
        case LineKey::Erase:
            line_.clear();
            cursor_ = 0;
            changedFrom(0);
            break;
        case LineKey::Tab:
            do {
                if (!type(blankCode)) {
                    break;
                }
            } while (cursor_ % tabWidth != 0);
            break;
        case LineKey::SwitchMode:
            mode_ = mode_ == EditMode::Overwrite ? EditMode::Insert : EditMode::Overwrite;
            break;
        case LineKey::Bell:
            bell();
            break;
        case LineKey::Break:
        case LineKey::Nothing:
        case LineKey::Ignored:
            break;
    }
    return false;
}

bool Machine::LineEditor::type(std::uint8_t character) {
    if (mode_ == EditMode::Overwrite && cursor_ < line_.size()) {
        line_[cursor_] = static_cast<char>(character);
    } else if (line_.size() == longestLine) {
        bell();
        return false;
    } else {
        line_.insert(cursor_, 1, static_cast<char>(character));
    }
    changedFrom(cursor_);
    ++cursor_;
    return true;
}

// To the start of the word before the cursor, or of the word the cursor is in; with no word
// before it the cursor stays.
void Machine::LineEditor::moveWordLeft() {
    std::size_t at = cursor_;
    while (at > 0 && !isWordCharacter(line_[at - 1])) {
        --at;
    }
    if (at == 0) {
        return;
    }
    while (at > 0 && isWordCharacter(line_[at - 1])) {
        --at;
    }
    cursor_ = at;
}

// To the start of the next word; with no word after the cursor's it stays.
void Machine::LineEditor::moveWordRight() {
    std::size_t at = cursor_;
    while (at < line_.size() && isWordCharacter(line_[at])) {
        ++at;
    }
    while (at < line_.size() && !isWordCharacter(line_[at])) {
        ++at;
    }
    if (at < line_.size()) {
        cursor_ = at;
    }
}

Machine::LineEditor::Cell Machine::LineEditor::cellOf(std::size_t index) {
    const auto offset = static_cast<int>(index) + startColumn_ - 1;
    while (startRow_ + offset / text_grid::columns > bottomRow_) {
        text_grid::scrollUp(machine_.surface_, machine_.textOnScreen_, bottomRow_);
        --startRow_;
    }
    return {startRow_ + offset / text_grid::columns, offset % text_grid::columns + 1};
}

// The line again from the first changed character to its end, and blanks over the cells it no
// longer covers.
void Machine::LineEditor::redraw(std::size_t oldLength) {
    if (changedFrom_ == std::string::npos) {
        return;
    }
    const auto colour = static_cast<std::uint8_t>(machine_.textColour_);
    const std::size_t end = std::max(line_.size(), oldLength);
    for (std::size_t index = changedFrom_; index < end; ++index) {
        const Cell cell = cellOf(index);
        const auto code =
            index < line_.size() ? static_cast<std::uint8_t>(line_[index]) : blankCode;
        text_grid::drawGlyph(machine_.surface_, machine_.textOnScreen_, cell.row, cell.column, code,
                             colour);
    }
    machine_.chargeUnits(Operation::ReadLine, static_cast<std::int64_t>(end - changedFrom_));
}

// The mark inverts the lower lines of the cursor's cell; what it covers is kept and put back.
void Machine::LineEditor::showMark() {
    markCell_ = cellOf(cursor_);
    const int firstLine =
        mode_ == EditMode::Overwrite ? overwriteMarkFirstLine : insertMarkFirstLine;
    const auto colour = static_cast<std::uint8_t>(machine_.textColour_);
    std::uint8_t* cell = text_grid::cellPixels(machine_.surface_, markCell_.row, markCell_.column);
    for (int line = 0; line < text_grid::cellSize; ++line) {
        std::uint8_t* pixels = cell + line * surfaceWidth;
        std::copy_n(pixels, text_grid::cellSize, &underMark_[line * text_grid::cellSize]);
        if (line >= firstLine) {
            for (int bit = 0; bit < text_grid::cellSize; ++bit) {
                pixels[bit] = pixels[bit] == 0 ? colour : 0;
            }
        }
    }
    machine_.surface_.changed = true;
}

void Machine::LineEditor::hideMark() {
    std::uint8_t* cell = text_grid::cellPixels(machine_.surface_, markCell_.row, markCell_.column);
    for (int line = 0; line < text_grid::cellSize; ++line) {
        std::copy_n(&underMark_[line * text_grid::cellSize], text_grid::cellSize,
                    cell + line * surfaceWidth);
    }
    machine_.surface_.changed = true;
}

// Just after the last character, as printing the line would leave it: column 41 when that
// character stands in column 40.
void Machine::LineEditor::placePrintPositionAfterLine() {
    if (line_.empty()) {
        machine_.printRow_ = startRow_;
        machine_.printColumn_ = startColumn_;
        return;
    }
    const Cell last = cellOf(line_.size() - 1);
    machine_.printRow_ = last.row;
    machine_.printColumn_ = last.column + 1;
}

void Machine::readLine(std::string_view prompt, QuestionMark questionMark, LineEnd lineEnd,
                       std::span<LineItem> items, Caller caller) {
    OperationScope scope(*this, Operation::ReadLine, caller);
    requireGraphicsMode();
    if (items.empty()) {
        fail(ErrorMessage::IllegalFunctionCall);  // every line holds at least one item
    }
    tellWait(ProgramWait::Line);
    auto print = [this](std::string_view text) {
        for (const char character : text) {
            printCharacter(static_cast<std::uint8_t>(character));
        }
        chargeUnits(Operation::ReadLine, static_cast<std::int64_t>(text.size()));
    };
    for (;;) {
        print(prompt);
        if (questionMark == QuestionMark::Yes) {
            print(questionPrompt);
        }
        const std::string line = LineEditor(*this).edit();
        if (lineEnd == LineEnd::Yes) {
            endLine();
        }
        if (splitLine(line, items) == LineSplit::Accepted) {
            return;
        }
        endLine();
        print(redoMessage);
        endLine();
    }
}

}  // namespace pinwheel
