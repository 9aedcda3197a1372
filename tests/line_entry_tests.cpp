// The keyboard line entry: editing keys, insert mode, the length limit, the display of the line
// and its cursor mark, the split into items and the refusal of a line.

#include <string>
#include <variant>
#include <vector>

#include "machine_fixture.h"
#include "screen_text.h"
#include "text/line_split.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;
// The gap between scripted keys. It gives the entry time to take each key; the buffer holds only
// fifteen, so a text of 255 characters due all at once would lose most of its keys.
constexpr Nanoseconds keyInterval = 10 * ms;
constexpr std::uint8_t white = 255;
// Differs from the white of the text and from the 0 of a cleared screen, so a cell the entry never
// touched can be told from one it has lit or blanked.
constexpr std::uint8_t backdrop = 9;

// These four have a character code and scan code 0. The keys from "up" on have character 0 and are
// known by their scan code, and with Ctrl held the same key has a different one: Left is 75,
// Ctrl+Left is 115.
constexpr KeyPress enter{13, 0};
constexpr KeyPress esc{27, 0};
constexpr KeyPress backspace{8, 0};
constexpr KeyPress tab{9, 0};
constexpr KeyPress up{0, 72};
constexpr KeyPress down{0, 80};
constexpr KeyPress left{0, 75};
constexpr KeyPress right{0, 77};
constexpr KeyPress home{0, 71};
constexpr KeyPress end{0, 79};
constexpr KeyPress pageUp{0, 73};
constexpr KeyPress pageDown{0, 81};
constexpr KeyPress ins{0, 82};
constexpr KeyPress del{0, 83};
constexpr KeyPress f1{0, 59};
constexpr KeyPress f10{0, 68};
constexpr KeyPress f11{0, 133};
constexpr KeyPress f12{0, 134};
constexpr KeyPress ctrlLeft{0, 115};
constexpr KeyPress ctrlRight{0, 116};
constexpr KeyPress ctrlEnd{0, 117};
constexpr KeyPress ctrlHome{0, 119};
constexpr KeyPress altA{0, 30};
constexpr KeyPress altM{0, 50};

// Sets only the kind. readLine and splitLine look at the kind to decide how to read the item, then
// fill in its text or its number.
LineItem wantedItem(ItemKind kind) {
    LineItem item;
    item.kind = kind;
    return item;
}

// Takes a capital letter: 'A' gives 1 and 'Z' gives 26. Some of these are the same as other keys:
// ctrl('H') is 8, Backspace, and ctrl('I') is 9, Tab.
constexpr KeyPress ctrl(char letter) {
    return {static_cast<std::uint8_t>(letter - 'A' + 1), 0};
}

// A run of keys: texts typed character by character and single keys.
using KeyRun = std::vector<std::variant<std::string, KeyPress>>;

// Fixture for tests that type into readLine. The call does not return before the line is accepted,
// so a test first scripts every key it needs, Enter included, and only then starts the entry.
// Afterwards it looks at the item, the screen, the print position or the scheduled tones.
class LineEntryTest : public MachineTest {
  protected:
    void SetUp() override {
        enterGraphicsMode();
        machine.setTextColour(white);
        // Taken after the switch to graphics mode, so the first key is due later than any time
        // that switch has used.
        nextKeyAt_ = machine.emulatedTime() + keyInterval;
    }

    // Scripts the keys one after another, as a person types them.
    void press(KeyPress key) {
        headless::scriptKey(platform, nextKeyAt_, key);
        nextKeyAt_ += keyInterval;
    }
    void press(const KeyRun& keys) {
        for (const auto& key : keys) {
            // get_if gives null when the element is a single key, which then goes to the else
            // branch.
            if (const auto* text = std::get_if<std::string>(&key)) {
                for (const char character : *text) {
                    // The cast keeps character codes above 127 as they are where char is signed;
                    // "\x80" must arrive as 128.
                    press(KeyPress{static_cast<std::uint8_t>(character), 0});
                }
            } else {
                press(std::get<KeyPress>(key));
            }
        }
    }

    // The one text item of a line typed with `keys` and Enter.
    std::string enteredText(const KeyRun& keys, LineEnd lineEnd = LineEnd::Yes) {
        // Adds the Enter itself, so callers leave it out. The keys must not form a line with a
        // bare comma: that is refused for a single text item, and the new entry would find no keys
        // left and end the program.
        press(keys);
        press(enter);
        LineItem item = wantedItem(ItemKind::Text);
        machine.readLine("", QuestionMark::No, lineEnd, {&item, 1});
        return item.text;
    }

    // The line typed from row 5, column 1 with `keys` and Enter, as the screen shows it; the
    // print position after it gives its length.
    std::string enteredLine(const KeyRun& keys) {
        // Reads the line back from the screen and not from the item, because the split drops
        // blanks around an unquoted text and cases such as "ab-.Xd  " end in blanks that matter.
        machine.clearScreen();
        machine.setCursor(5, 1);
        press(keys);
        press(enter);
        LineItem item = wantedItem(ItemKind::Text);
        // Without a line end the print position stays right behind the last character: column 4
        // after "abc", so the length is 4 - 1 = 3.
        machine.readLine("", QuestionMark::No, LineEnd::No, {&item, 1});
        // The length is taken from the column alone, so it is right only while the line stays on
        // row 5. Lines for this helper must be shorter than the 40 columns.
        EXPECT_EQ(machine.printRow(), 5);
        return screenText(machine, 5, 1, machine.printColumn() - 1, white);
    }

    // Counts all tones scheduled since the platform was made, so tests take the count before and
    // compare the difference.
    std::size_t toneCount() { return headless::scheduledTones(platform).size(); }

    void fillScreen(std::uint8_t colour) { machine.fillBox({0, 0}, {319, 199}, colour); }

    // Rows and columns count from 1 and a cell is 8 by 8 pixels: row 8, column 17 covers x 128 to
    // 135 and y 56 to 63. All 64 pixels must have the colour.
    bool cellFilled(int row, int column, std::uint8_t colour) const {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (machine.pixel(8 * (column - 1) + x, 8 * (row - 1) + y) != colour) {
                    return false;
                }
            }
        }
        return true;
    }

    void expectPosition(int row, int column) const {
        EXPECT_EQ(machine.printRow(), row);
        EXPECT_EQ(machine.printColumn(), column);
    }

    // The emulated time at which the next scripted key is due. Each press moves it on by
    // keyInterval, and a test may add to it to leave a longer gap.
    Nanoseconds nextKeyAt_ = 0;
};

// Keys to type, without the final Enter, and the whole line the screen must then show, blanks
// included.
struct EditCase {
    const char* name;
    KeyRun keys;
    std::string line;
};

TEST_F(LineEntryTest, EditingKeysChangeTheLineAsTheyShould) {
    // Most cases end by typing "X", whose place shows where the cursor stood. It also shows the
    // mode: typing overwrites unless insert mode is on. For "Home ends insert", the X replaces the
    // a and gives "Xbc"; had insert stayed on, the line would be "Xabc". Word jumps go to the
    // first letter or digit of a word, so from the end of "ab-.cd  " Ctrl+Left passes the blanks
    // and lands on the c. Tab fills up to the next multiple of 8: after "abc" it adds five blanks.
    const std::vector<EditCase> cases = {
        {"typing", {"abc"}, "abc"},
        {"overwrite at start", {"abc", left, left, "X"}, "aXc"},
        {"insert mode", {"abc", left, left, ins, "X"}, "aXbc"},
        {"Ctrl+R switches too", {"abc", left, left, ctrl('R'), "XY"}, "aXYbc"},
        {"Ins twice", {"abc", left, left, ins, ins, "X"}, "aXc"},
        {"Home ends insert", {"abc", left, ins, home, "X"}, "Xbc"},
        {"End keeps insert", {"abc", home, ins, end, left, "X"}, "abXc"},
        {"Ctrl+Left ends insert", {"ab cd", ins, ctrlLeft, "X"}, "ab Xd"},
        {"Ctrl+Right ends insert", {"ab cd", home, ins, ctrlRight, "X"}, "ab Xd"},
        {"Ctrl+J ends insert", {"abc", left, left, ins, ctrl('J'), "X"}, "aXc"},
        {"Ctrl+End ends insert", {"abcd", home, ins, right, right, ctrlEnd, left, "X"}, "aX"},
        {"Esc keeps insert", {"abc", ins, esc, "de", left, "X"}, "dXe"},
        {"Backspace", {"abc", backspace}, "ab"},
        {"Backspace inside", {"abc", left, backspace}, "ac"},
        {"Backspace at start", {"abc", home, backspace}, "bc"},
        {"Backspace on empty", {backspace, "a"}, "a"},
        {"Ctrl+H", {"abc", ctrl('H'), ctrl('H')}, "a"},
        {"Del", {"abc", home, del}, "bc"},
        {"Del at end", {"abc", del}, "abc"},
        {"Right at end adds a blank", {"ab", right, right, "c"}, "ab  c"},
        {"Right inside moves", {"abc", home, right, "X"}, "aXc"},
        {"Ctrl+backslash is Right", {"abc", home, KeyPress{28, 0}, "X"}, "aXc"},
        {"Ctrl+] is Left", {"abc", KeyPress{29, 0}, "X"}, "abX"},
        {"Left at start", {"abc", home, left, "X"}, "Xbc"},
        {"Home", {"abc", home, "X"}, "Xbc"},
        {"End", {"abc", home, end, "X"}, "abcX"},
        {"Ctrl+K and Ctrl+N", {"abc", ctrl('K'), "X", ctrl('N'), "Y"}, "XbcY"},
        {"Ctrl+Left into the word", {"one two", ctrlLeft, "X"}, "one Xwo"},
        {"Ctrl+Left twice", {"one two", ctrlLeft, ctrlLeft, "X"}, "Xne two"},
        {"Ctrl+Left over marks", {"ab-.cd  ", ctrlLeft, "X"}, "ab-.Xd  "},
        {"Ctrl+Left without a word", {"  ab", home, right, ctrlLeft, "X"}, " Xab"},
        {"Ctrl+B", {"one two", ctrl('B'), "X"}, "one Xwo"},
        {"Ctrl+Right", {"one two", home, ctrlRight, "X"}, "one Xwo"},
        {"Ctrl+Right from blanks", {"a  b", home, right, ctrlRight, "X"}, "a  X"},
        {"Ctrl+Right at the last word", {"one two", home, ctrlRight, ctrlRight, "X"}, "one Xwo"},
        {"Ctrl+F", {"1a 2b", home, ctrl('F'), "X"}, "1a Xb"},
        {"Ctrl+End", {"abcdef", home, right, right, ctrlEnd}, "ab"},
        {"Ctrl+E", {"abcdef", left, left, ctrl('E')}, "abcd"},
        {"Esc erases", {"abc", esc, "d"}, "d"},
        {"Ctrl+U erases", {"abc", ctrl('U')}, ""},
        {"Tab from the start", {tab, "x"}, "        x"},
        {"Tab to the next multiple of 8", {"abc", tab, "x"}, "abc     x"},
        {"Tab at a multiple of 8", {"abcdefgh", ctrl('I'), "x"}, "abcdefgh        x"},
        {"Tab overwrites", {"abcdefghij", home, tab}, "        ij"},
        {"Tab inserts", {"ab", home, ins, tab}, "        ab"},
        {"control characters go in",
         {ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'), ctrl('W'),
          ctrl('X'), ctrl('Y'), ctrl('Z')},
         "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
        {"characters above 127", {std::string("\x80\xe1\xfe")}, "\x80\xe1\xfe"},
        {"ignored keys", {"a", f1, f10, f11, f12, pageUp, pageDown, ctrl('T'), "b"}, "ab"},
        {"bell keys change nothing",
         {"ab", up, down, ctrlHome, ctrl('G'), ctrl('L'), altA, altM, "c"},
         "abc"},
        {"Ctrl+J", {"a", ctrl('J'), "b"}, "ab"},
        {"Esc then Enter", {"abc", esc}, ""},
        {"nothing", {}, ""},
    };
    for (const EditCase& c : cases) {
        // All cases share one machine. enteredLine clears the screen each time, and every case
        // counts on a new entry starting in overwrite mode, whatever the one before it left on.
        EXPECT_EQ(enteredLine(c.keys), c.line) << c.name;
    }
}

TEST_F(LineEntryTest, BellKeysRingAndIgnoredKeysDoNot) {
    const std::size_t before = toneCount();
    enteredText({up, down, ctrlHome, ctrl('G'), ctrl('L'), altA, f1, f12, pageUp, ctrl('T')});
    // The six are Up, Down, Ctrl+Home, Ctrl+G, Ctrl+L and Alt+A. F1, F12, PgUp and Ctrl+T are
    // ignored without a sound.
    EXPECT_EQ(toneCount(), before + 6);
}

TEST_F(LineEntryTest, TheLineHoldsAtMost255CharactersAndTheBellRingsForMore) {
    const std::string full(255, 'a');
    machine.setCursor(3, 1);
    const std::size_t before = toneCount();
    EXPECT_EQ(enteredText({full, "bc"}), full);
    // One tone for each character refused, here the "b" and the "c".
    EXPECT_EQ(toneCount(), before + 2);

    // Overwriting a full line still works; inserting, adding a blank or a tab does not.
    machine.setCursor(3, 1);
    // X replaces the first character, which needs no room. The Y in insert mode, Right at the end
    // and Tab would each lengthen the line, so each rings once: three more tones, five in all.
    EXPECT_EQ(enteredText({full, home, "X", ins, "Y", end, right, tab}), "X" + full.substr(1));
    EXPECT_EQ(toneCount(), before + 5);
}

TEST_F(LineEntryTest, TheLineIsShownFromThePrintPositionAndLeavesTheMarkNowhere) {
    fillScreen(backdrop);
    machine.setCursor(8, 17);
    EXPECT_EQ(enteredText({"ABC"}, LineEnd::No), "ABC");
    EXPECT_TRUE(rowShows(8, 17, "ABC", white));
    EXPECT_TRUE(cellFilled(8, 16, backdrop));
    EXPECT_TRUE(cellFilled(8, 20, backdrop));  // the mark stood here last
    expectPosition(8, 20);
    // Only the three cells of "ABC", 64 pixels each, may differ from the backdrop. This catches
    // any trace the cursor mark leaves anywhere on the screen.
    EXPECT_EQ(countPixels(backdrop), surfaceBytes - 3 * 64);
}

TEST_F(LineEntryTest, DeletingBlanksTheCellsTheLineNoLongerCovers) {
    fillScreen(backdrop);
    machine.setCursor(5, 1);
    EXPECT_EQ(enteredText({"ABCDE", home, del, del}, LineEnd::No), "CDE");
    // The two deletions shorten the line from five cells to three. Columns 4 and 5 are blanked,
    // while column 6, which the line never covered, has its backdrop back after the mark stood
    // there.
    EXPECT_TRUE(rowShows(5, 1, "CDE  ", white));
    EXPECT_TRUE(cellFilled(5, 6, backdrop));
    expectPosition(5, 4);
}

TEST_F(LineEntryTest, TheCursorMarkShowsWhileTyping) {
    machine.setCursor(8, 17);
    press({"A"});
    // The time just after "A" is typed. Ins then comes 200 ms later and Enter 210 ms after that,
    // so the frames asked for at 100 and 300 ms fall one on each side of Ins.
    const Nanoseconds typed = nextKeyAt_;
    nextKeyAt_ += 200 * ms;
    press(ins);
    nextKeyAt_ += 200 * ms;
    press(enter);
    // Frames have to be requested before readLine starts, because all the emulated time they lie
    // in passes inside that one call.
    headless::requestFrameAt(platform, typed + 100 * ms);
    headless::requestFrameAt(platform, typed + 300 * ms);
    LineItem item = wantedItem(ItemKind::Text);
    machine.readLine("", QuestionMark::No, LineEnd::Yes, {&item, 1});
    headless::finishRequests(platform);
    const auto frames = headless::requestedFrames(platform);
    ASSERT_EQ(frames.size(), 2u);
    // Lit pixels of the cell after the "A", line by line.
    auto litLines = [](const headless::PresentedFrame& frame) {
        // The cell is row 8, column 18: x 136 to 143 and y 56 to 63. Counting lit pixels for each
        // line shows the height of the mark as well as its full width.
        std::vector<int> lines;
        for (int line = 0; line < 8; ++line) {
            int lit = 0;
            for (int x = 136; x < 144; ++x) {
                lit += frame.pixels[(56 + line) * surfaceWidth + x] == white ? 1 : 0;
            }
            lines.push_back(lit);
        }
        return lines;
    };
    // In overwrite mode the mark fills the bottom two lines of the cell, in insert mode the bottom
    // four.
    EXPECT_EQ(litLines(frames[0]), (std::vector<int>{0, 0, 0, 0, 0, 0, 8, 8}));
    EXPECT_EQ(litLines(frames[1]), (std::vector<int>{0, 0, 0, 0, 8, 8, 8, 8}));  // insert mode
    EXPECT_TRUE(cellFilled(8, 18, 0));
}

TEST_F(LineEntryTest, ALongLineWrapsAtTheRightEdge) {
    machine.setCursor(3, 38);
    EXPECT_EQ(enteredText({"ABCDE"}, LineEnd::No), "ABCDE");
    // Columns 38 to 40 take three characters and the other two go to row 4, which leaves the print
    // position at column 3.
    EXPECT_TRUE(rowShows(3, 38, "ABC", white));
    EXPECT_TRUE(rowShows(4, 1, "DE", white));
    expectPosition(4, 3);
}

TEST_F(LineEntryTest, ALineOf40CharactersEndsWithOneLineEnd) {
    machine.setCursor(5, 1);
    const std::string line(40, 'M');
    EXPECT_EQ(enteredText({line}, LineEnd::Yes), line);
    EXPECT_TRUE(rowShows(5, 1, line, white));
    // Forty characters fill row 5 completely. The line end must lead to row 6 and not row 7:
    // filling the last column may not count as a line end of its own.
    expectPosition(6, 1);
    EXPECT_TRUE(cellFilled(6, 1, 0));
}

TEST_F(LineEntryTest, ALineReachingBelowRow24ScrollsTheTextArea) {
    machine.setCursor(10, 1);
    machine.printText("M", LineEnd::No);
    machine.setCursor(24, 35);
    EXPECT_EQ(enteredText({"0123456789"}, LineEnd::No), "0123456789");
    // From column 35 six characters fit on row 24 and four are left over. The scroll moves
    // everything up by one, so the "M" goes from row 10 to 9 and the start of the line from row 24
    // to 23.
    EXPECT_TRUE(rowShows(9, 1, "M", white));
    EXPECT_TRUE(rowShows(23, 35, "012345", white));
    EXPECT_TRUE(rowShows(24, 1, "6789", white));
    expectPosition(24, 5);
}

TEST_F(LineEntryTest, ThePromptAndTheQuestionMarkComeFirst) {
    machine.setCursor(5, 1);
    press({"Joe", enter});
    LineItem item = wantedItem(ItemKind::Text);
    machine.readLine("Name", QuestionMark::Yes, LineEnd::Yes, {&item, 1});
    EXPECT_EQ(item.text, "Joe");
    // The question mark brings a blank with it, so "Name? " takes six columns and the typing
    // starts in column 7.
    EXPECT_TRUE(rowShows(5, 1, "Name? Joe", white));
    expectPosition(6, 1);
}

TEST_F(LineEntryTest, ACommaInALineForOneTextIsRefusedAndTheEntryStartsAgainLower) {
    machine.setCursor(8, 17);
    press({"A,B", enter, "C", enter});
    LineItem item = wantedItem(ItemKind::Text);
    machine.readLine("", QuestionMark::No, LineEnd::Yes, {&item, 1});
    EXPECT_EQ(item.text, "C");
    EXPECT_TRUE(rowShows(8, 17, "A,B", white));
    // The entry's own line end, then a line end, the message and another line end.
    EXPECT_TRUE(rowShows(10, 1, "Redo from start", white));
    // The second entry begins in column 1 and not in column 17, where the first one began. The
    // refused "A,B" stays on the screen.
    EXPECT_TRUE(rowShows(11, 1, "C", white));
    expectPosition(12, 1);
}

TEST_F(LineEntryTest, ARefusedLineAsksAgainWithThePrompt) {
    machine.setCursor(2, 1);
    // Three ways to be refused when two numbers are wanted: too few items, one that is not a
    // number, and too many. The fourth line is accepted, with a blank after its comma.
    press({"1", enter, "x,2", enter, "1,2,3", enter, "4, 5", enter});
    std::array<LineItem, 2> items = {wantedItem(ItemKind::Number), wantedItem(ItemKind::Number)};
    machine.readLine("N", QuestionMark::Yes, LineEnd::Yes, items);
    EXPECT_EQ(items[0].number, 4.0f);
    EXPECT_EQ(items[1].number, 5.0f);
    // Each refused line takes three rows: the prompt with the answer, an empty row and the
    // message. So the prompts are on rows 2, 5, 8 and 11 and the messages two rows below the first
    // three.
    for (const int row : {2, 5, 8, 11}) {
        EXPECT_TRUE(rowShows(row, 1, "N? ", white)) << "row " << row;
    }
    for (const int row : {4, 7, 10}) {
        EXPECT_TRUE(rowShows(row, 1, "Redo from start", white)) << "row " << row;
    }
}

TEST_F(LineEntryTest, QuotedTextKeepsItsCommasAndNumbersAreRead) {
    machine.setCursor(5, 1);
    // The comma inside the quotes belongs to the text. Blanks around the items are dropped, and
    // 12.5E1 is read as 125.
    press({"  \"Smith, J\" , 12.5E1,  -7 , tail  ", enter});
    std::array<LineItem, 4> items = {wantedItem(ItemKind::Text), wantedItem(ItemKind::Number),
                                     wantedItem(ItemKind::Number), wantedItem(ItemKind::Text)};
    machine.readLine("", QuestionMark::No, LineEnd::Yes, items);
    EXPECT_EQ(items[0].text, "Smith, J");
    EXPECT_EQ(items[1].number, 125.0f);
    EXPECT_EQ(items[2].number, -7.0f);
    EXPECT_EQ(items[3].text, "tail");
}

TEST_F(LineEntryTest, CtrlCStopsTheProgramWithBreak) {
    machine.setCursor(5, 1);
    press({"abc", ctrl('C')});
    LineItem item = wantedItem(ItemKind::Text);
    // Ctrl+C does not hand over a partly typed line: readLine ends with a fatal error. Before that
    // it removes the cursor mark and moves to a new row.
    EXPECT_FATAL(machine.readLine("", QuestionMark::No, LineEnd::Yes, {&item, 1}),
                 ErrorMessage::Break);
    EXPECT_EQ(messageText(ErrorMessage::Break), "*Break*");
    EXPECT_TRUE(rowShows(5, 1, "abc", white));
    EXPECT_TRUE(cellFilled(5, 4, 0));  // the mark is gone
    expectPosition(6, 1);              // the report goes on the next row
}

TEST_F(LineEntryTest, TheEntryNeedsGraphicsModeAndAnItem) {
    LineItem item = wantedItem(ItemKind::Text);
    // Tried first, while graphics mode is still on, so the empty list of items is the only
    // possible cause of the error. The second check has an item and lacks only the mode.
    EXPECT_FATAL(machine.readLine("", QuestionMark::No, LineEnd::Yes, {}),
                 ErrorMessage::IllegalFunctionCall);
    machine.setScreenMode(0);
    EXPECT_FATAL(machine.readLine("", QuestionMark::No, LineEnd::Yes, {&item, 1}),
                 ErrorMessage::IllegalFunctionCall);
}

TEST_F(LineEntryTest, WithNoKeyToComeTheEntryEndsTheProgram) {
    // No Enter is scripted, so after "ab" the entry would wait forever. As with the wait for a
    // key, the program ends by an exception.
    press({"ab"});
    LineItem item = wantedItem(ItemKind::Text);
    EXPECT_THROW(machine.readLine("", QuestionMark::No, LineEnd::Yes, {&item, 1}), ProgramEnd);
}

TEST_F(LineEntryTest, TheEntryWaitsForKeysWhileTheClockGoesOn) {
    nextKeyAt_ += 5 * nanosecondsPerSecond;
    EXPECT_EQ(enteredText({"x"}), "x");
    // enteredText scripts "x" and then Enter, and each moves nextKeyAt_ on by one interval. One
    // interval back is therefore the moment Enter was due, and the entry cannot have ended before
    // it.
    EXPECT_GE(machine.emulatedTime(), nextKeyAt_ - keyInterval);
}

// The split of a typed line, item by item.
struct Wanted {
    // Tells which alternative of the value is in use: Text goes with the string and Number with
    // the float. The two helper functions below keep them in step.
    ItemKind kind;
    std::variant<float, std::string> value;
};

// For a refused line only the kinds and the number of items matter. Their values are never
// compared, so they are mere fillers.
struct SplitCase {
    std::string line;
    std::vector<Wanted> items;
    LineSplit result;
};

Wanted text(std::string value) {
    return {ItemKind::Text, std::move(value)};
}
Wanted number(float value) {
    return {ItemKind::Number, value};
}

TEST(LineSplitTest, SplitsTheLineIntoTheItemsWantedOrRefusesIt) {
    // Leading blanks and tabs are skipped, but only blanks are dropped at the end of an unquoted
    // text, so "abc\t" keeps its tab. After a closing quote nothing but blanks may come before the
    // comma or the end. A quote left open takes the rest of the line, commas included, and a quote
    // inside a text is an ordinary character. An empty number counts as 0. 1E39 is refused, being
    // beyond the range of a float, about 3.4E38. The number of items must match exactly, both
    // ways.
    const std::vector<SplitCase> cases = {
        {"", {text("")}, LineSplit::Accepted},
        {"  abc  ", {text("abc")}, LineSplit::Accepted},
        {"\t abc", {text("abc")}, LineSplit::Accepted},
        {"abc\t", {text("abc\t")}, LineSplit::Accepted},
        {"a b", {text("a b")}, LineSplit::Accepted},
        {"a,b", {text("")}, LineSplit::Refused},
        {"a,b", {text("a"), text("b")}, LineSplit::Accepted},
        {",", {text(""), text("")}, LineSplit::Accepted},
        {"a", {text("a"), text("")}, LineSplit::Refused},
        {"a,b,c", {text("a"), text("b")}, LineSplit::Refused},
        {"\"a,b\"", {text("a,b")}, LineSplit::Accepted},
        {"  \"a,b\"   ", {text("a,b")}, LineSplit::Accepted},
        {"\" a \",x", {text(" a "), text("x")}, LineSplit::Accepted},
        {"\"a\"x", {text("")}, LineSplit::Refused},
        {"\"a\"\t", {text("")}, LineSplit::Refused},
        {"\"abc", {text("abc")}, LineSplit::Accepted},
        {"\"ab,c", {text("ab,c")}, LineSplit::Accepted},
        {"ab\"c", {text("ab\"c")}, LineSplit::Accepted},
        {"12", {number(12)}, LineSplit::Accepted},
        {" \t12  ", {number(12)}, LineSplit::Accepted},
        {"", {number(0)}, LineSplit::Accepted},
        {"   ", {number(0)}, LineSplit::Accepted},
        {"\t", {number(0)}, LineSplit::Accepted},
        {"12x", {number(0)}, LineSplit::Refused},
        {"x", {number(0)}, LineSplit::Refused},
        {"1 2", {number(0)}, LineSplit::Refused},
        {"\"12\"", {number(0)}, LineSplit::Refused},
        {"1.5E2, -0.25", {number(150), number(-0.25f)}, LineSplit::Accepted},
        {"1E39", {number(0)}, LineSplit::Refused},
        {"3,\"XYZ\",12345,7",
         {number(3), text("XYZ"), number(12345), number(7)},
         LineSplit::Accepted},
        {"3,XYZ ,12345 ,7",
         {number(3), text("XYZ"), number(12345), number(7)},
         LineSplit::Accepted},
        {"1", {}, LineSplit::Refused},
    };
    for (const SplitCase& c : cases) {
        std::vector<LineItem> items;
        for (const Wanted& wanted : c.items) {
            // The list is built from the kinds alone, so the text and number found afterwards can
            // only come from splitLine.
            items.push_back(wantedItem(wanted.kind));
        }
        ASSERT_EQ(splitLine(c.line, items), c.result) << "line [" << c.line << "]";
        // Nothing is checked about the items of a refused line, so callers should not rely on what
        // they hold then.
        if (c.result == LineSplit::Refused) {
            continue;
        }
        for (std::size_t index = 0; index < items.size(); ++index) {
            // The kind chooses which alternative to read. Asking std::get for the other one would
            // throw std::bad_variant_access.
            if (c.items[index].kind == ItemKind::Text) {
                EXPECT_EQ(items[index].text, std::get<std::string>(c.items[index].value))
                    << "line [" << c.line << "] item " << index;
            } else {
                EXPECT_EQ(items[index].number, std::get<float>(c.items[index].value))
                    << "line [" << c.line << "] item " << index;
            }
        }
    }
}

}  // namespace
}  // namespace pinwheel::testing
