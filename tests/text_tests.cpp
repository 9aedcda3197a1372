// Text on the graphics screen: the cell grid, printing with its control codes, wrap and scroll,
// printing through templates, and text on the console before mode 13.

#include <array>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "machine_fixture.h"
#include "screen_text.h"

namespace pinwheel::testing {
namespace {

// Checks how printed text changes the 320 by 200 surface and the print position. The graphics
// tests start in mode 13, paint a known background, place the cursor, print, and then read the
// cells back through the font or compare raw pixels. Filling with a colour other than 0 first
// matters, because a printed blank paints its cell in colour 0 while an untouched cell keeps the
// fill. The console tests leave the machine in screen mode 0 and compare the text sent to the
// platform and the rendered console pixels instead.
constexpr std::uint8_t white = 255;
constexpr std::uint8_t heartColour = 216;
constexpr std::uint8_t backdrop = 9;
constexpr std::uint8_t heart = 3;
constexpr int cellPixels = 8;

// Rows run from 1 to 25 and columns from 1 to 40, and a cell is 8 by 8 pixels, so the cell at row
// 2, column 37 starts at x 288, y 8. The helpers take these one-based cell positions, except
// lineHolds, which takes a pixel line from 0 to 199.
class TextTest : public MachineTest {
  protected:
    // The order matters: before graphics mode, colours above 15 are refused, so setting 255 first
    // would stop the program.
    void SetUp() override {
        enterGraphicsMode();
        machine.setTextColour(white);
    }

    std::string cellsText(int row, int column, int count, std::uint8_t colour) const {
        return screenText(machine, row, column, count, colour);
    }

    // Whether every pixel of the cell holds `colour`.
    bool cellFilled(int row, int column, std::uint8_t colour) const {
        for (int y = 0; y < cellPixels; ++y) {
            for (int x = 0; x < cellPixels; ++x) {
                // Cell positions are one-based and pixels zero-based, hence the subtraction before
                // scaling.
                if (machine.pixel(8 * (column - 1) + x, 8 * (row - 1) + y) != colour) {
                    return false;
                }
            }
        }
        return true;
    }

    bool lineHolds(int y, int colour) const {
        for (int x = 0; x < surfaceWidth; ++x) {
            if (machine.pixel(x, y) != colour) {
                return false;
            }
        }
        return true;
    }

    // Both corners belong to the box, so this covers all 25 rows, including row 25, which
    // scrolling and the form feed leave alone.
    void fillScreen(std::uint8_t colour) { machine.fillBox({0, 0}, {319, 199}, colour); }

    // Each pixel line y in its own colour, so that any move of the pixels shows.
    void stripeScreen() {
        for (int y = 0; y < surfaceHeight; ++y) {
            // The colours run from 1 to 200, so none is 0 and a line emptied by a scroll can't be
            // mistaken for a stripe.
            machine.drawLine({0, y}, {319, y}, y + 1);
        }
    }

    // The items printed from row 1, column 1 of a cleared screen, read back from the cells.
    std::string formatted(std::string_view formatTemplate, std::initializer_list<Item> items) {
        machine.clearScreen();
        machine.setCursor(1, 1);
        machine.printFormatted(formatTemplate, items, LineEnd::No);
        EXPECT_EQ(machine.printRow(), 1) << formatTemplate;
        return cellsText(1, 1, machine.printColumn() - 1, white);
    }

    void expectPosition(int row, int column) const {
        EXPECT_EQ(machine.printRow(), row);
        EXPECT_EQ(machine.printColumn(), column);
    }
};

// The text tests read the screen back through the font, so the characters they print must look
// different from each other: printable ASCII, the heart and the others typed in line entries.
TEST_F(TextTest, TheFontTellsApartTheCharactersTheseTestsRead) {
    std::vector<int> codes = {1, 3, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26, 0x80, 0xe1, 0xfe};
    for (int code = ' '; code <= '~'; ++code) {
        codes.push_back(code);
    }
    // Compares each pair of codes once. Two codes with the same glyph would make a cell read back
    // ambiguous, and a wrong character could then pass.
    for (std::size_t first = 0; first < codes.size(); ++first) {
        for (std::size_t second = first + 1; second < codes.size(); ++second) {
            EXPECT_NE(glyph(static_cast<std::uint8_t>(codes[first])),
                      glyph(static_cast<std::uint8_t>(codes[second])))
                << "codes " << codes[first] << " and " << codes[second];
        }
    }
}

TEST_F(TextTest, ARankOfTheHighScoreTableFillsColumns8To36) {
    fillScreen(backdrop);
    machine.setTextColour(white);
    machine.setCursor(8, 8);
    machine.printFormatted("RANK #   \\      \\ ######   ##", {2, "XYZ", 4500, 7}, LineEnd::No);
    struct Span {
        int firstColumn;
        std::string text;
    };
    // The spans adjoin, so together they account for the whole template: 5 + 1 + 3 + 8 + 1 + 6 + 3
    // + 2 = 29 characters from column 8, which leaves the print position at column 37. Numbers
    // stand at the right of their fields, text at the left.
    const std::array<Span, 8> spans = {{
        {8, "RANK "},
        {13, "2"},
        {14, "   "},
        {17, "XYZ     "},
        {25, " "},
        {26, "  4500"},
        {32, "   "},
        {35, " 7"},
    }};
    for (const Span& span : spans) {
        EXPECT_EQ(cellsText(8, span.firstColumn, static_cast<int>(span.text.size()), white),
                  span.text)
            << "from column " << span.firstColumn;
    }
    // The neighbours on both sides still hold the fill, so nothing was printed outside columns 8
    // to 36.
    EXPECT_TRUE(cellFilled(8, 7, backdrop));
    EXPECT_TRUE(cellFilled(8, 37, backdrop));
    expectPosition(8, 37);
}

TEST_F(TextTest, TheStatusLineFillsColumns31To39AndItsLineEndGoesToRow3) {
    struct Case {
        float score;
        float level;
        const char* shown;
    };
    for (const Case& c :
         {Case{999990, 99, "999990 99"}, Case{0, 0, "     0  0"}, Case{1234, 5, "  1234  5"}}) {
        fillScreen(backdrop);
        machine.setCursor(2, 31);
        machine.printFormatted("###### ##", {c.score, c.level}, LineEnd::Yes);
        EXPECT_EQ(cellsText(2, 31, 9, white), c.shown);
        EXPECT_TRUE(cellFilled(2, 30, backdrop));
        EXPECT_TRUE(cellFilled(2, 40, backdrop));
        EXPECT_TRUE(cellFilled(3, 1, backdrop));  // no blank line printed
        // Printing stops at column 40 of row 2, still on the row, so the line end moves down
        // exactly once.
        expectPosition(3, 1);
    }
}

TEST_F(TextTest, DigitFieldsRoundHalvesAwayFromZeroAndMarkNumbersTooWide) {
    struct Case {
        const char* formatTemplate;
        double number;
        const char* shown;
    };
    // The width of a number includes its minus sign: -10 needs three positions and overflows "##".
    // 2.5 giving 3 tells rounding away from zero from rounding to even, which would give 2; 3.5
    // gives 4 under both. A number that rounds to zero loses its sign, so -0.4 shows as 0. An
    // overflowing number gets a leading % and is not cut; -123456 takes seven positions, five more
    // than "##" has, and so turns to exponent form.
    const std::vector<Case> cases = {
        {"#", 5, "5"},
        {"#", 10, "%10"},
        {"#", -1, "%-1"},
        {"###", 0, "  0"},
        {"###", 2.5, "  3"},
        {"###", -2.5, " -3"},
        {"###", 3.5, "  4"},
        {"###", 2.4999, "  2"},
        {"###", 0.4, "  0"},
        {"###", -0.4, "  0"},
        {"##", -5, "-5"},
        {"##", -10, "%-10"},
        {"######", 1234.5, "  1235"},
        {"##", 999999, "%999999"},         // four positions too wide: still whole
        {"##", 1234567, "%1.234567E+06"},  // five too wide: exponent form
        {"##", -123456, "%-1.234560E+05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.formatTemplate, {c.number}), c.shown)
            << c.formatTemplate << " with " << c.number;
    }
}

// The two backslashes count towards the width of a text field along with the blanks between them,
// so six blanks make a field of eight and an adjacent pair makes a field of two. Longer text loses
// its end, and empty text still fills the field with blanks.
TEST_F(TextTest, TextFieldsCutOrPadTheirText) {
    EXPECT_EQ(formatted("\\      \\", {"ABCDEFGHIJ"}), "ABCDEFGH");
    EXPECT_EQ(formatted("\\      \\", {""}), "        ");
    EXPECT_EQ(formatted("\\      \\", {"XYZ"}), "XYZ     ");
    EXPECT_EQ(formatted("\\\\", {"XYZ"}), "XY");
    EXPECT_EQ(formatted("<\\ \\>", {"A"}), "<A  >");
}

TEST_F(TextTest, TemplatesStartAgainWhenItemsRemainAndPrintTheirLiterals) {
    EXPECT_EQ(formatted("#,", {1, 2, 3}), "1,2,3,");
    EXPECT_EQ(formatted("<#>", {1, 2}), "<1><2>");
    // The template is used up after "X" and its closing literal, so it begins again with "a" for
    // 34. The kinds of field must match the items on this second pass too.
    EXPECT_EQ(formatted("a##b\\ \\c", {12, "X", 34, "YZW"}), "a12bX  ca34bYZWc");
    // After the last item the literals up to the next field are printed, and no more.
    EXPECT_EQ(formatted("###### ##", {7}), "     7 ");
    // A backslash that closes no text field is a literal.
    EXPECT_EQ(formatted("\\x #", {4}), "\\x 4");
}

// In some of these calls the first item fits its field and a later one doesn't. The surface and
// the print position must still be untouched at the end, so the whole item list has to be checked
// against the template before the first character is drawn.
TEST_F(TextTest, MismatchedItemsAndTemplatesWithoutFieldsStopTheProgramBeforePrinting) {
    EXPECT_FATAL(machine.printFormatted("###", {"A"}, LineEnd::No), ErrorMessage::TypeMismatch);
    EXPECT_FATAL(machine.printFormatted("\\ \\", {5}, LineEnd::No), ErrorMessage::TypeMismatch);
    EXPECT_FATAL(machine.printFormatted("# \\ \\", {1, 2}, LineEnd::No),
                 ErrorMessage::TypeMismatch);
    EXPECT_FATAL(machine.printFormatted("#", {1, "A"}, LineEnd::No), ErrorMessage::TypeMismatch);
    EXPECT_FATAL(machine.printFormatted("abc", {5}, LineEnd::No),
                 ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.printFormatted("", {5}, LineEnd::No), ErrorMessage::IllegalFunctionCall);
    // Something other than a blank between the backslashes means they form no field, which leaves
    // this template without one.
    EXPECT_FATAL(machine.printFormatted("\\ x\\", {"A"}, LineEnd::No),
                 ErrorMessage::IllegalFunctionCall);
    EXPECT_EQ(countPixels(0), surfaceBytes);
    expectPosition(1, 1);
}

TEST_F(TextTest, FormattedPrintingAllocatesNothing) {
    machine.setCursor(2, 31);
    machine.printFormatted("###### ##", {1, 1}, LineEnd::Yes);  // anything done once is done
    const float score = 123450;
    const float level = 12;
    // Counting starts here, after a first call has taken care of one-time work, so the expected
    // zero covers printing itself.
    AllocationCounter allocations;
    machine.setCursor(2, 31);
    machine.printFormatted("###### ##", {score, level}, LineEnd::Yes);
    machine.setCursor(8, 8);
    machine.printFormatted("RANK #   \\      \\ ######   ##", {2, "XYZ", 4500, 7}, LineEnd::Yes);
    // Far too wide for one position, so this takes the exponent form of a number as well as the
    // usual digits.
    machine.printFormatted("#", {1e30}, LineEnd::Yes);
    machine.setCursor(2, 37);
    machine.printText(machine.charText(heart), LineEnd::Yes);
    EXPECT_EQ(allocations.count(), 0u);
}

// Column 41 is a waiting state: after a character in column 40 the row doesn't change until
// something more is printed. If the wrap came at once, a full row followed by a line end would
// leave a blank row, and the last check here would find row 7 in place of 6.
TEST_F(TextTest, PrintingWrapsCharacterByCharacterAtTheRightEdge) {
    machine.setCursor(1, 38);
    machine.printText("ABCDE", LineEnd::No);
    EXPECT_EQ(cellsText(1, 38, 3, white), "ABC");
    EXPECT_EQ(cellsText(2, 1, 2, white), "DE");
    expectPosition(2, 3);

    machine.setCursor(5, 1);
    machine.printText(std::string(40, 'M'), LineEnd::No);
    expectPosition(5, 41);  // past the right edge until the next character
    machine.printText("", LineEnd::Yes);
    expectPosition(6, 1);  // exactly one line end
}

TEST_F(TextTest, ControlCodesMoveThePrintPositionAndDrawNothing) {
    struct Case {
        std::uint8_t code;
        int row;
        int column;
        int rowAfter;
        int columnAfter;
    };
    // Each entry is the code, the position before and the position after. Codes 28 and 29 step
    // right and left and carry over to the neighbouring row, so {29, 3, 1, 2, 40} goes from the
    // start of row 3 to the end of row 2. At the corners and at the bottom the position stays put:
    // 28 at column 40 of row 24 or 25 doesn't scroll, nor does 31 leave row 24. Tab and form feed
    // are absent because they change pixels.
    const std::vector<Case> cases = {
        {10, 3, 5, 4, 1},   {13, 3, 5, 4, 1},   {13, 3, 41, 4, 1},    {11, 7, 9, 1, 1},
        {28, 3, 5, 3, 6},   {28, 3, 40, 4, 1},  {28, 24, 40, 24, 40}, {28, 25, 40, 25, 40},
        {29, 3, 5, 3, 4},   {29, 3, 1, 2, 40},  {29, 1, 1, 1, 1},     {29, 3, 41, 3, 40},
        {30, 3, 5, 2, 5},   {30, 1, 5, 1, 5},   {30, 25, 5, 24, 5},   {31, 3, 5, 4, 5},
        {31, 24, 5, 24, 5}, {31, 25, 5, 25, 5}, {7, 6, 12, 6, 12},
    };
    for (const Case& c : cases) {
        fillScreen(backdrop);
        // setCursor refuses column 41, so that state is reached by printing a blank into column
        // 40.
        machine.setCursor(c.row, std::min(c.column, 40));
        if (c.column == 41) {
            machine.printText(" ", LineEnd::No);  // into column 40, which leaves column 41
            // The blank has painted its cell in colour 0, so the fill is renewed for the pixel
            // count below.
            fillScreen(backdrop);
        }
        machine.printText(std::string(1, static_cast<char>(c.code)), LineEnd::No);
        EXPECT_EQ(machine.printRow(), c.rowAfter)
            << "code " << int(c.code) << " at " << c.row << "," << c.column;
        EXPECT_EQ(machine.printColumn(), c.columnAfter)
            << "code " << int(c.code) << " at " << c.row << "," << c.column;
        EXPECT_EQ(countPixels(backdrop), surfaceBytes) << "code " << int(c.code);
    }
}

TEST_F(TextTest, TheBellSoundsATone) {
    // The count is compared with its earlier value, so the test doesn't depend on the schedule
    // starting empty.
    const std::size_t before = headless::scheduledTones(platform).size();
    machine.printText("\a", LineEnd::No);
    EXPECT_EQ(headless::scheduledTones(platform).size(), before + 1);
}

TEST_F(TextTest, TabPrintsBlanksUpToTheNextTabColumn) {
    struct Case {
        int column;
        int columnAfter;
    };
    // Tab columns lie 8 apart at 9, 17, 25 and 33, and a tab standing on one goes to the next.
    // From column 30 three blanks are printed, up to 33. From 33 or later the blanks run to the
    // right edge and leave column 41, without wrapping.
    for (const Case& c : {Case{1, 9}, Case{5, 9}, Case{8, 9}, Case{9, 17}, Case{30, 33},
                          Case{33, 41}, Case{40, 41}}) {
        fillScreen(backdrop);
        machine.setCursor(4, c.column);
        machine.printText("\t", LineEnd::No);
        expectPosition(4, c.columnAfter);
        EXPECT_EQ(cellsText(4, c.column, c.columnAfter - c.column, white),
                  std::string(c.columnAfter - c.column, ' '));
        // At column 1 there is no cell before the blanks, and at 41 none after them, so those
        // sides are skipped.
        EXPECT_TRUE(c.column == 1 || cellFilled(4, c.column - 1, backdrop));
        EXPECT_TRUE(c.columnAfter == 41 || cellFilled(4, c.columnAfter, backdrop));
    }
}

// Unlike clearScreen, which empties the whole surface, a form feed leaves the eight pixel lines of
// row 25 as they were. Both send the print position to row 1, column 1.
TEST_F(TextTest, FormFeedClearsTheTextAreaButNotRow25) {
    fillScreen(backdrop);
    machine.setCursor(10, 10);
    machine.printText("\f", LineEnd::No);
    expectPosition(1, 1);
    EXPECT_EQ(countPixels(0), 24 * 8 * surfaceWidth);
    EXPECT_EQ(countPixels(backdrop), 8 * surfaceWidth);
    EXPECT_TRUE(cellFilled(25, 1, backdrop));
}

TEST_F(TextTest, ALineEndOnRow24Or25ScrollsRows2To24UpAndClearsRow24) {
    for (const int row : {24, 25}) {
        // Painted afresh for both rows, because the scroll of the first pass has moved the
        // stripes.
        stripeScreen();
        machine.setCursor(row, 7);
        machine.printText("", LineEnd::Yes);
        expectPosition(24, 1);
        for (int y = 0; y < surfaceHeight; ++y) {
            // Stripe y + 1 stood on line y; rows 2..24 came up 8 lines, row 24 is empty.
            const int expected = y < 184 ? y + 8 + 1 : (y < 192 ? 0 : y + 1);
            ASSERT_TRUE(lineHolds(y, expected)) << "line " << y << " from row " << row;
        }
    }
}

// Row 23 is the last from which a line end simply moves down. With empty text nothing is drawn
// either, so any changed stripe would mean a scroll.
TEST_F(TextTest, ALineEndOnRows1To23NeverScrolls) {
    stripeScreen();
    for (int row = 1; row <= 23; ++row) {
        machine.setCursor(row, 40);
        machine.printText("", LineEnd::Yes);
        expectPosition(row + 1, 1);
    }
    for (int y = 0; y < surfaceHeight; ++y) {
        ASSERT_TRUE(lineHolds(y, y + 1)) << "line " << y;
    }
}

// "A" fills the last cell of row 24 and "B" forces the wrap. The scroll must come before "B" is
// drawn, so that "A" moves up to row 23 and "B" lands on the emptied row.
TEST_F(TextTest, WrappingOnRow24ScrollsTheTextAlreadyPrinted) {
    machine.setCursor(24, 40);
    machine.printText("AB", LineEnd::No);
    EXPECT_EQ(cellCharacter(machine, 23, 40, white), 'A');
    EXPECT_EQ(cellCharacter(machine, 24, 1, white), 'B');
    expectPosition(24, 2);
}

TEST_F(TextTest, TheHeartOverADigitLeavesOnlyHeartPixelsAndColour0) {
    machine.setCursor(2, 37);
    machine.printText("8", LineEnd::No);
    machine.setTextColour(heartColour);
    machine.setCursor(2, 37);
    machine.printText(machine.charText(heart), LineEnd::Yes);
    EXPECT_TRUE(cellShows(2, 37, heart, heartColour));
    int heartPixels = 0;
    for (int y = 8; y < 16; ++y) {
        // Column 37 covers x 288 to 295 and row 2 covers y 8 to 15.
        for (int x = 288; x < 296; ++x) {
            heartPixels += machine.pixel(x, y) == heartColour ? 1 : 0;
        }
    }
    EXPECT_GT(heartPixels, 0);
    // No white is left anywhere, so printing a character replaces the whole cell, background
    // included, and doesn't merely add the pixels of the new glyph.
    EXPECT_EQ(countPixels(white), 0);
    expectPosition(3, 1);
}

TEST_F(TextTest, EveryOtherCodeDrawsItsGlyphInTheTextColourOnColour0) {
    fillScreen(backdrop);
    machine.setTextColour(77);
    // The braces make a string of ten characters from these codes. Code 0 isn't among them, so it
    // is drawn like the others.
    const std::string controls = {7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
    for (int code = 0; code < 256; ++code) {
        if (controls.find(static_cast<char>(code)) != std::string::npos) {
            continue;
        }
        // The same cell is used for all the codes, so each glyph must also wipe out the one
        // before. Column 20 is well away from the right edge, and printing there on row 25 doesn't
        // scroll.
        machine.setCursor(25, 20);
        machine.printText(machine.charText(code), LineEnd::No);
        ASSERT_TRUE(cellShows(25, 20, static_cast<std::uint8_t>(code), 77)) << "code " << code;
        expectPosition(25, 21);
    }
}

TEST_F(TextTest, CharTextGivesOneCharacterOfEachCode) {
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(machine.charText(code), std::string(1, static_cast<char>(code)));
    }
    EXPECT_FATAL(machine.charText(-1), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.charText(256), ErrorMessage::IllegalFunctionCall);
}

TEST_F(TextTest, SetCursorAndSetTextColourRefuseValuesOutOfRange) {
    struct Place {
        int row;
        int column;
    };
    // One place just beyond each limit, and a negative row. Column 41 is refused here although
    // printing can leave the position there.
    for (const Place place : {Place{0, 1}, Place{26, 1}, Place{1, 0}, Place{1, 41}, Place{-1, 5}}) {
        EXPECT_FATAL(machine.setCursor(place.row, place.column), ErrorMessage::IllegalFunctionCall);
    }
    machine.setCursor(25, 40);
    expectPosition(25, 40);
    for (const int colour : {-1, 256, 1000}) {
        EXPECT_FATAL(machine.setTextColour(colour), ErrorMessage::IllegalFunctionCall);
    }
    machine.setTextColour(0);
    machine.setTextColour(255);
    EXPECT_EQ(machine.textColour(), 255);
}

TEST_F(TextTest, ClearScreenEmptiesTheSurfaceAndHomesThePrintPosition) {
    fillScreen(backdrop);
    machine.setCursor(17, 23);
    machine.clearScreen();
    EXPECT_EQ(countPixels(0), surfaceBytes);
    expectPosition(1, 1);
}

// Before mode 13 the text goes to the console.
class ConsoleTextTest : public MachineTest {};

TEST_F(ConsoleTextTest, PleaseWaitIsPrintedInYellowOnTheConsole) {
    // The fixture has no graphics setup of its own; this guards the premise that text goes to the
    // console.
    ASSERT_EQ(machine.screenMode(), 0);
    machine.setTextColour(14);
    machine.printText("Please wait...", LineEnd::Yes);
    EXPECT_EQ(headless::consoleOutput(platform), "Please wait...\n");
    std::array<char, TextConsole::columns> buffer;
    EXPECT_EQ(machine.console().rowText(0, buffer), "Please wait...");
    // The console counts rows and columns from 0, so after one line the cursor stands at row 1,
    // column 0.
    EXPECT_EQ(machine.console().cursorRow(), 1);
    EXPECT_EQ(machine.console().cursorColumn(), 0);

    std::array<std::uint8_t, TextConsole::pixelWidth * TextConsole::pixelHeight> pixels{};
    machine.console().render(pixels);
    const std::string_view text = "Please wait...";
    for (std::size_t column = 0; column < text.size(); ++column) {
        const GlyphRows& rows = glyph(static_cast<std::uint8_t>(text[column]));
        for (int line = 0; line < 8; ++line) {
            for (int bit = 0; bit < 8; ++bit) {
                const bool set = (rows[line] & (0x80 >> bit)) != 0;
                ASSERT_EQ(pixels[line * TextConsole::pixelWidth + 8 * column + bit], set ? 14 : 0)
                    << "column " << column;
            }
        }
    }
    EXPECT_EQ(countPixels(0), surfaceBytes);  // nothing on the graphics surface
}

TEST_F(ConsoleTextTest, FormattedPrintingGoesToTheConsoleToo) {
    machine.setTextColour(7);
    machine.printFormatted("Score ###### ##", {1234, 5}, LineEnd::Yes);
    // Two items for one field: the template runs twice, brackets included, first cutting the text
    // to four characters and then padding it to four.
    machine.printFormatted("[\\  \\]", {"ABCDEF", "G"}, LineEnd::No);
    EXPECT_EQ(headless::consoleOutput(platform), "Score   1234  5\n[ABCD][G   ]");
}

// The limit depends on the screen mode: 15 is the highest colour here, while graphics mode accepts
// up to 255.
TEST_F(ConsoleTextTest, ConsoleColoursStopAt15) {
    machine.setTextColour(15);
    EXPECT_FATAL(machine.setTextColour(16), ErrorMessage::IllegalFunctionCall);
}

}  // namespace
}  // namespace pinwheel::testing
