// Text in 8 × 8 character cells on the surface: the print position, the text colour, printing
// with its control codes and line ends, the scroll of the text area, and the screen clear. Before
// mode 13 the text goes to the text console instead.

#include <algorithm>

#include "machine/machine.h"
#include "text/text_grid.h"

namespace pinwheel {

namespace {

using text_grid::pastRightEdge;
using text_grid::textAreaBottom;
constexpr int gridColumns = text_grid::columns;
constexpr int gridRows = text_grid::rows;
constexpr int tabStop = 8;
constexpr int highestTextColour = 255;
constexpr int highestConsoleColour = 15;

// The codes printCharacter acts on instead of drawing. The others below 32, such as 1 or 27, fall
// through to its default case and appear as glyphs.
constexpr std::uint8_t bell = 7;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t lineFeed = 10;
constexpr std::uint8_t home = 11;
constexpr std::uint8_t formFeed = 12;
constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t cursorRight = 28;
constexpr std::uint8_t cursorLeft = 29;
constexpr std::uint8_t cursorUp = 30;
constexpr std::uint8_t cursorDown = 31;

constexpr int bellHz = 800;
constexpr float bellClockTicks = 2.0f;

}  // namespace

void Machine::clearScreen(Caller caller) {
    OperationScope scope(*this, Operation::ClearScreen, caller);
    // In text mode no units are charged here, and the print position and the graphics position
    // keep their values.
    if (surface_.mode == DisplayMode::Text) {
        console_.clear();
        surface_.changed = true;
        return;
    }
    chargeUnits(Operation::ClearScreen, surfaceBytes);
    surface_.pixels.fill(0);
    surface_.changed = true;
    // The record of characters is emptied together with the pixels, or it would still hold text
    // that is gone from the screen.
    textOnScreen_.clear();
    printRow_ = 1;
    printColumn_ = 1;
    lastX_ = surfaceWidth / 2;  // the graphics position goes to the middle of the screen
    lastY_ = surfaceHeight / 2;
}

// The limit follows the mode in force at the call: 200 is accepted in graphics mode and refused in
// text mode.
void Machine::setTextColour(int colour, Caller caller) {
    OperationScope scope(*this, Operation::SetTextColour, caller);
    const int highest =
        surface_.mode == DisplayMode::Graphics ? highestTextColour : highestConsoleColour;
    if (colour < 0 || colour > highest) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    textColour_ = colour;
}

// Row 25 may be chosen although it lies below the text area. Column 41 may not: it is reached only
// by printing in column 40.
void Machine::setCursor(int row, int column, Caller caller) {
    OperationScope scope(*this, Operation::SetCursor, caller);
    if (row < 1 || row > gridRows || column < 1 || column > gridColumns) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    printRow_ = row;
    printColumn_ = column;
}

void Machine::printText(std::string_view text, LineEnd lineEnd, Caller caller) {
    OperationScope scope(*this, Operation::PrintText, caller);
    // Units count the characters given, not the cells drawn: a tab counts as one even when it
    // prints eight blanks, and the line end adds nothing.
    chargeUnits(Operation::PrintText, static_cast<std::int64_t>(text.size()));
    if (surface_.mode == DisplayMode::Text) {
        writeToConsole(text);
        if (lineEnd == LineEnd::Yes) {
            writeToConsole("\n");
        }
        return;
    }
    for (const char character : text) {
        printCharacter(static_cast<std::uint8_t>(character));
    }
    if (lineEnd == LineEnd::Yes) {
        endLine();
    }
}

// Code 0 gives a string of length one, not an empty one. Codes above 127 may be negative as char;
// printText casts them back to 0..255 before printing.
std::string Machine::charText(int code, Caller caller) {
    OperationScope scope(*this, Operation::CharText, caller);
    if (code < 0 || code > 255) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    return std::string(1, static_cast<char>(code));
}

void Machine::ringBell() {
    playTone(bellHz, bellClockTicks);
}

// The machine's own console and the platform's get the same text and colour, so the two stay in
// step. The text can be empty: printFormatted flushes once more after a piece that was just
// filled.
void Machine::writeToConsole(std::string_view text) {
    console_.write(text, textColour_);
    platform_.writeConsole(text, textColour_);
    surface_.changed = true;
}

void Machine::printCharacter(std::uint8_t code) {
    switch (code) {
        case bell:
            ringBell();
            return;
        case tab:
            // A tab overwrites with blanks, at least one, up to the next of columns 9, 17, 25, 33
            // or 41. From column 9 it prints eight and stops at 17; from column 41 the first blank
            // wraps, and the tab ends in column 9 of the new line.
            do {
                printCharacter(' ');
            } while ((printColumn_ - 1) % tabStop != 0 && printColumn_ <= gridColumns);
            return;
        // Each of the two ends the line by itself, so a carriage return followed by a line feed
        // moves down two rows.
        case lineFeed:
        case carriageReturn:
            endLine();
            return;
        case home:
            printRow_ = 1;
            printColumn_ = 1;
            return;
        case formFeed:
            // Only rows 1 to 24 are cleared, in the pixels and in the record alike; row 25 keeps
            // its text, and the graphics position stays, unlike in clearScreen.
            std::fill_n(surface_.pixels.begin(), textAreaBottom * text_grid::cellRowBytes, 0);
            surface_.changed = true;
            textOnScreen_.clearRows(1, textAreaBottom);
            printRow_ = 1;
            printColumn_ = 1;
            return;
        // From column 40 or 41 the step goes to the start of the next row; in row 24 or 25 there
        // is none to go to, and the position stays.
        case cursorRight:
            if (printColumn_ < gridColumns) {
                ++printColumn_;
            } else if (printRow_ < textAreaBottom) {
                ++printRow_;
                printColumn_ = 1;
            }
            return;
        case cursorLeft:
            if (printColumn_ > 1) {
                // From column 41 this gives 40, the cell printed last.
                printColumn_ = std::min(printColumn_ - 1, gridColumns);
            } else if (printRow_ > 1) {
                --printRow_;
                printColumn_ = gridColumns;
            }
            return;
        case cursorUp:
            printRow_ = std::max(printRow_ - 1, 1);
            return;
        case cursorDown:
            if (printRow_ < textAreaBottom) {
                ++printRow_;  // row 25, below the text area, stays where it is
            }
            return;
        default:
            break;
    }
    // The wrap waits for the next glyph: forty characters from column 1 leave the position in
    // column 41 of the same row, so a line end after them moves down one row, not two.
    if (printColumn_ == pastRightEdge) {
        endLine();
    }
    text_grid::drawGlyph(surface_, textOnScreen_, printRow_, printColumn_, code,
                         static_cast<std::uint8_t>(textColour_));
    ++printColumn_;
}

void Machine::endLine() {
    printColumn_ = 1;
    if (printRow_ < textAreaBottom) {
        ++printRow_;
        return;
    }
    // From row 24, or from row 25 outside the text area: rows 2..24 move up one row.
    text_grid::scrollUp(surface_, textOnScreen_, textAreaBottom);
    // A line ended in row 25 therefore goes on in row 24, and row 25 is not scrolled.
    printRow_ = textAreaBottom;
}

void Machine::tellTextOnScreen() {
    textOnScreen_.tellChanges([this](int row, const TextOnScreen::Row& codes) {
        platform_.screenTextChanged(row, codes);
    });
}

}  // namespace pinwheel
