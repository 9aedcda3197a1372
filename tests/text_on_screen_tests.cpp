// What text stands where on the graphics screen, and what the platform is told of it: the grid
// of character codes that printing, clearing and scrolling keep beside the pixels, the rows told
// with the frame that shows them, and the game's status line and high-score table as the
// headless platform hears them, told without an allocation while the game plays.

#include <functional>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "game_fixture.h"
#include "text/text_on_screen.h"

namespace pinwheel::testing {
namespace {

constexpr int columns = TextOnScreen::columns;
constexpr char heart = '\x03';

// A row of the grid as text, its codes as they are.
std::string rowText(const TextOnScreen& text, int row) {
    const TextOnScreen::Row& codes = text.row(row);
    return std::string(codes.begin(), codes.end());
}

// A row of 40 that holds `text` from `column` on, blanks elsewhere.
std::string rowWith(int column, std::string_view text) {
    std::string row(columns, ' ');
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

std::vector<int> toldRows(TextOnScreen& text) {
    std::vector<int> rows;
    text.tellChanges([&rows](int row, const TextOnScreen::Row&) { rows.push_back(row); });
    return rows;
}

// The grid alone: each case starts from "A" in row 1 and "B" in row 3 (told already), does
// something, and names the rows told then and what rows 1..4 read.
struct GridCase {
    const char* what;
    std::function<void(TextOnScreen&)> change;
    std::vector<int> told;
    std::vector<std::string> rows;  // rows 1..4, each a character and then blanks
};

std::string leading(char character) {
    return rowWith(1, std::string(1, character));
}

const std::string blankRow(columns, ' ');

const GridCase gridCases[] = {
    {"the same code again changes nothing",
     [](TextOnScreen& text) { text.put(1, 1, 'A'); },
     {},
     {leading('A'), blankRow, leading('B'), blankRow}},
    {"another code changes its row",
     [](TextOnScreen& text) { text.put(4, 1, 'C'); },
     {4},
     {leading('A'), blankRow, leading('B'), leading('C')}},
    {"a clear tells only the rows that held text",
     [](TextOnScreen& text) { text.clearRows(1, 4); },
     {1, 3},
     {blankRow, blankRow, blankRow, blankRow}},
    {"a scroll moves each row up one and blanks the bottom one",
     [](TextOnScreen& text) { text.scrollUp(3); },
     {1, 2, 3},
     {blankRow, leading('B'), blankRow, blankRow}},
    {"two changes of a row are told once, the top row first",
     [](TextOnScreen& text) {
         text.put(3, 1, 'X');
         text.put(1, 2, 'Y');
         text.put(3, 1, 'Z');
     },
     {1, 3},
     {rowWith(1, "AY"), blankRow, leading('Z'), blankRow}},
};

TEST(TextOnScreen, KeepsWhatStandsWhereAndTellsTheRowsThatChanged) {
    for (const GridCase& c : gridCases) {
        TextOnScreen text;
        text.put(1, 1, 'A');
        text.put(3, 1, 'B');
        toldRows(text);
        c.change(text);
        EXPECT_EQ(toldRows(text), c.told) << c.what;
        EXPECT_TRUE(toldRows(text).empty()) << c.what << ": told twice";
        for (int row = 1; row <= 4; ++row) {
            EXPECT_EQ(rowText(text, row), c.rows[static_cast<std::size_t>(row - 1)])
                << c.what << ", row " << row;
        }
    }
}

// The machine keeps the grid as it prints, and tells the platform at the present.

class TextOnScreenTest : public MachineTest {
  protected:
    void SetUp() override {
        enterGraphicsMode();
        machine.setTextColour(15);
    }

    // Until the next present has shown what was printed.
    void showFrame() {
        const Nanoseconds until = machine.emulatedTime() + platform.refreshInterval() + 2 * ms;
        while (machine.emulatedTime() < until) {
            machine.pollKey();
        }
    }

    std::string onScreen(int row) const { return rowText(machine.textOnScreen(), row); }
    std::string told(int row) { return std::string(headless::screenText(platform, row)); }

    static constexpr Nanoseconds ms = nanosecondsPerMillisecond;
};

TEST_F(TextOnScreenTest, PrintingPutsItsCodesWhereItsGlyphsGo) {
    machine.setCursor(2, 31);
    machine.printFormatted("###### ##", {1250, 2}, LineEnd::Yes);
    machine.setCursor(2, 37);
    machine.printText(machine.charText(3), LineEnd::Yes);
    EXPECT_EQ(onScreen(2), rowWith(31, std::string("  1250") + heart + " 2"));
    // A tab's blank up to column 41, and the wrap at the right edge that follows.
    machine.setCursor(5, 38);
    machine.printText("ab\tc", LineEnd::No);
    EXPECT_EQ(onScreen(5), rowWith(38, "ab "));
    EXPECT_EQ(onScreen(6), rowWith(1, "c"));
}

TEST_F(TextOnScreenTest, ClearsAndScrollsTakeTextAwayAsFromThePixels) {
    machine.setCursor(1, 1);
    machine.printText("TOP", LineEnd::No);
    machine.setCursor(25, 1);
    machine.printText("BOTTOM", LineEnd::No);
    machine.setCursor(24, 1);
    machine.printText("LAST", LineEnd::Yes);  // scrolls rows 2..24 up
    EXPECT_EQ(onScreen(1), blankRow);
    EXPECT_EQ(onScreen(23), rowWith(1, "LAST"));
    EXPECT_EQ(onScreen(24), blankRow);
    EXPECT_EQ(onScreen(25), rowWith(1, "BOTTOM"));
    machine.printText("\x0c", LineEnd::No);  // clears the text area, rows 1..24
    EXPECT_EQ(onScreen(23), blankRow);
    EXPECT_EQ(onScreen(25), rowWith(1, "BOTTOM"));
    machine.clearScreen();
    EXPECT_EQ(onScreen(25), blankRow);
    machine.setCursor(3, 3);
    machine.printText("MODE", LineEnd::No);
    machine.setScreenMode(0);
    machine.setScreenMode(13);
    EXPECT_EQ(onScreen(3), blankRow);
}

TEST_F(TextOnScreenTest, ATypedLineStandsThereAndItsCursorMarkDoesNot) {
    for (const char character : std::string("Ann\r")) {
        headless::scriptKey(platform, machine.emulatedTime() + 10 * ms,
                            {static_cast<std::uint8_t>(character), 0});
    }
    machine.setCursor(8, 17);
    std::vector<LineItem> name(1);
    machine.readLine("", QuestionMark::No, LineEnd::Yes, name);
    EXPECT_EQ(name[0].text, "Ann");
    EXPECT_EQ(onScreen(8), rowWith(17, "Ann"));
}

TEST_F(TextOnScreenTest, ThePlatformIsToldTheRowsThatChangedWithTheFrameThatShowsThem) {
    showFrame();
    machine.setCursor(2, 31);
    machine.printText("SCORE", LineEnd::No);
    EXPECT_EQ(headless::screenTextTellings(platform, 2), 0u) << "told before it was shown";
    showFrame();
    EXPECT_EQ(told(2), rowWith(31, "SCORE"));
    EXPECT_EQ(headless::screenTextTellings(platform, 2), 1u);
    EXPECT_EQ(headless::screenTextTellings(platform, 1), 0u);  // never changed
    machine.setCursor(2, 31);
    machine.printText("SCORE", LineEnd::No);  // the same text again
    showFrame();
    EXPECT_EQ(headless::screenTextTellings(platform, 2), 1u);
    machine.clearScreen();
    showFrame();
    EXPECT_EQ(told(2), blankRow);
    EXPECT_EQ(headless::screenTextTellings(platform, 2), 2u);
}

// The game's own text, as the headless platform is told it.

class GameTextTest : public GameTest {
  protected:
    void SetUp() override { prepareScreen(); }

    void showFrame() {
        const Nanoseconds until =
            machine.emulatedTime() + platform.refreshInterval() + 2 * nanosecondsPerMillisecond;
        while (machine.emulatedTime() < until) {
            machine.pollKey();
        }
    }

    std::string told(int row) { return std::string(headless::screenText(platform, row)); }
};

TEST_F(GameTextTest, TheStatusLineIsToldAsItIsPrinted) {
    const float nothing = 0;
    game.updateStatus(nothing);
    showFrame();
    EXPECT_EQ(told(2), rowWith(31, std::string("     0") + heart + " 0"));
    // A clear: a row of one kind, its star flight, its bonus and its tiles' awards.
    layBlock({"12342", "13423", "14234", "12342", "11111"});
    game.resolveTurn();
    showFrame();
    EXPECT_EQ(told(2), rowWith(31, std::string("   935") + heart + " 0"));
}

TEST_F(GameTextTest, TellingTheStatusLineAllocatesNothing) {
    const float award = 600;
    game.updateStatus(award);
    showFrame();
    const std::size_t tellings = headless::screenTextTellings(platform, 2);
    AllocationCounter allocations;
    game.updateStatus(award);
    showFrame();
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(headless::screenTextTellings(platform, 2), tellings + 1);
}

TEST_F(GameTextTest, TheHighScoreTableIsToldWithTheNewEntrysName) {
    writeFileBytes("hscore.sco",
                   "1,\"ANNA\",5000,9\r\n2,\"BERT\",4000,7\r\n3,\"CARL\",3000,5\r\n"
                   "4,\"DORA\",2000,3\r\n5,\"EMIL\",1000,1\r\n");
    state.score = 3'500;
    state.level = 4;
    // Enter takes the first picture, a name and Enter; then the window is closed while the
    // table waits for its last key, so that it stays on the screen.
    Nanoseconds at = machine.emulatedTime() + 300 * nanosecondsPerMillisecond;
    for (const char key : std::string("\rZoe\r")) {
        headless::scriptKey(platform, at, {static_cast<std::uint8_t>(key), 0});
        at += 100 * nanosecondsPerMillisecond;
    }
    headless::scriptWindowClose(platform, at + 500 * nanosecondsPerMillisecond);
    EXPECT_THROW(game.showHighScores(), ProgramEnd);
    EXPECT_EQ(told(2), rowWith(31, std::string("  3500") + heart + " 4"));
    const std::vector<std::pair<int, std::string>> ranks = {
        {3, "RANK 1   ANNA       5000  \x03 9"},  {8, "RANK 2   BERT       4000  \x03 7"},
        {13, "RANK 3   Zoe        3500  \x03 4"}, {18, "RANK 4   CARL       3000  \x03 5"},
        {23, "RANK 5   DORA       2000  \x03 3"},
    };
    for (const auto& [row, text] : ranks) {
        EXPECT_EQ(told(row), rowWith(8, text)) << "row " << row;
    }
}

}  // namespace
}  // namespace pinwheel::testing
