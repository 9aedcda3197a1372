// The whole game through the headless runner, as a separate process in a copy of data/: how a
// run ends (Esc, the end of the high-score table, a missing file), what the screen shows after
// the first deal and as the block grows, a whole game with clears to a rewritten table, an exact
// replay, and the runner's refusal of a bad command line or key script.

#include "game_run_tests.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pinwheel::testing {
namespace {

constexpr int firstColumn = 2;
constexpr int lastColumn = 11;
constexpr int firstRow = 1;
constexpr int lastRow = 10;
constexpr int tileKinds = 4;
constexpr int cardCount = 5;
constexpr int cardHeight = 40;
constexpr int noTile = 0;
constexpr int unknownCell = -1;
constexpr std::string_view fileNotFound = "File not found";

// Start-up takes the calibration's one to two seconds; by this moment of a run started on a
// whole second the first deal has been drawn and the second turn runs.
constexpr int afterFirstDealMs = 2'900;

// The four cells the cursor covers when a game starts: its top-left cell is (9, 6).
const std::set<std::pair<int, int>> startCursorCells = {{9, 6}, {10, 6}, {9, 7}, {10, 7}};

// A game of Enter presses only. Its seed (from 12 o'clock and 0 seconds) deals no uniform line
// in the first block nor in any growth, so each of the six turns after the first deal ends at
// its Enter with nothing cleared: five grow the block from 5 × 5 to 10 × 10, the sixth ends the
// game. A Space at 9 s ends the high-score table.
constexpr std::string_view enterGameClock = "12:00:00.00";
constexpr int enterGameFirstEnterMs = 3'000;
constexpr int enterGameTurns = 6;
constexpr int enterGameTableKeyMs = 9'000;

std::string enterGameScript(std::string_view afterGameOver = "9000 Space\n") {
    std::string script;
    for (int turn = 0; turn < enterGameTurns; ++turn) {
        script += std::to_string(enterGameFirstEnterMs + 1'000 * turn) + " Enter\n";
    }
    return script + std::string(afterGameOver);
}

// A whole game with two clears. The seed of 0 hours and 30 seconds deals a block whose row 9
// holds five tiles of one kind: the second turn's Enter clears it at chain stage 1 (200 + 5 × 15).
// In the third turn the cursor goes to (4, 7) and turns that group once, which makes column 5 of
// the four rows left uniform: the Enter clears it at chain stage 1 (200 + 4 × 15). Seven more
// Enter turns grow the 4 × 4 block six times to 10 × 10 and end the game. The result, 535 at
// level 0, enters the table below at rank 3; its picture is chosen with the arrows (1, 2, 3, 2,
// 3, 4), its name typed.
constexpr std::string_view wholeGameClock = "00:00:30.00";
constexpr std::string_view wholeGameScript =
    "3000 Enter\n"
    "4000 Left Left Left Left Left Down Space\n"
    "5000 Enter\n"
    "6000 Enter\n7000 Enter\n8000 Enter\n9000 Enter\n10000 Enter\n11000 Enter\n12000 Enter\n"
    "13000 Down Down Up Right Right Enter\n"
    "14000 \"ANNA\" Enter\n"
    "15000 Space\n";
constexpr int wholeGameEndMs = 15'000;
constexpr int wholeGameScore = (200 + 5 * 15) + (200 + 4 * 15);
const std::vector<ScoreRecord> wholeGameTable = {
    {1, "ALPHA", 9000, 5}, {2, "BRAVO", 4000, 3}, {3, "CHARLIE", 500, 2},
    {4, "DELTA", 300, 1},  {5, "ECHO", 100, 0},
};

constexpr int starFlightTones = 22;
constexpr int firstTurnToneHz = 100;
constexpr int secondTurnToneHz = 150;

// The pictures the screen is made of, read from the data files.
struct ScreenPictures {
    std::vector<Picture> tiles;  // kind k at k − 1
    std::vector<Picture> cards;  // card n at n − 1, from y = 40 (n − 1) down

    ScreenPictures() {
        for (int kind = 1; kind <= tileKinds; ++kind) {
            tiles.push_back(readPicture(dataPath / ("tile" + std::to_string(kind) + ".spr")));
        }
        for (int card = 1; card <= cardCount; ++card) {
            cards.push_back(readPicture(dataPath / ("card" + std::to_string(card) + ".spr")));
        }
    }

    std::uint8_t backdrop(int x, int y) const {
        return cards[y / cardHeight].at(x, y % cardHeight);
    }
};

const ScreenPictures& pictures() {
    static const ScreenPictures loaded;
    return loaded;
}

// Whether the cell's pixels match `picture` (its pixel (i, j) at the cell's (i, j)); with
// `inside`, only the 14 × 14 pixels within the cell's outline, where a cursor box does not reach.
template <typename PictureAt>
bool cellMatches(const Dump& dump, int x, int y, bool inside, PictureAt picture) {
    const int margin = inside ? 1 : 0;
    for (int j = margin; j < cellPixels - margin; ++j) {
        for (int i = margin; i < cellPixels - margin; ++i) {
            if (dump.at(cellPixels * x + i, cellPixels * y + j) != picture(i, j)) {
                return false;
            }
        }
    }
    return true;
}

// What a cell shows: a tile kind 1..4, noTile for its own piece of the backdrop, or unknownCell.
int cellContent(const Dump& dump, int x, int y, bool inside) {
    for (int kind = 1; kind <= tileKinds; ++kind) {
        const Picture& tile = pictures().tiles[static_cast<std::size_t>(kind - 1)];
        if (cellMatches(dump, x, y, inside, [&](int i, int j) { return tile.at(i, j); })) {
            return kind;
        }
    }
    const auto backdrop = [&](int i, int j) {
        return pictures().backdrop(cellPixels * x + i, cellPixels * y + j);
    };
    return cellMatches(dump, x, y, inside, backdrop) ? noTile : unknownCell;
}

// The playfield as rows 1..10 of characters: '1'..'4' a tile, '.' the backdrop, '?' neither.
// Cells under the cursor are read within their outline.
std::vector<std::string> playfieldOf(const Dump& dump,
                                     const std::set<std::pair<int, int>>& cursorCells) {
    std::vector<std::string> rows;
    for (int y = firstRow; y <= lastRow; ++y) {
        std::string row;
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const int content = cellContent(dump, x, y, cursorCells.contains({x, y}));
            row += content == unknownCell ? '?' : content == noTile ? '.' : char('0' + content);
        }
        rows.push_back(row);
    }
    return rows;
}

// Whether the playfield holds a full block of tiles over columns 2..right and rows top..10 and
// nothing else.
::testing::AssertionResult holdsBlock(const std::vector<std::string>& playfield, int top,
                                      int right) {
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const char cell = playfield[static_cast<std::size_t>(y - firstRow)]
                                       [static_cast<std::size_t>(x - firstColumn)];
            const bool inBlock = y >= top && x <= right;
            if (inBlock ? (cell < '1' || cell > '4') : cell != '.') {
                std::string shown;
                for (const std::string& row : playfield) {
                    shown += "\n  " + row;
                }
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") is '" << cell << "'; want a block over "
                       << "columns 2.." << right << ", rows " << top << "..10:" << shown;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

bool lineIsUniform(const std::string& line) {
    return line.find_first_not_of(line.front()) == std::string::npos;
}

// The uniform rows and columns of the block over columns 2..right and rows top..10, as
// "row Y" and "column X".
std::vector<std::string> uniformLines(const std::vector<std::string>& playfield, int top,
                                      int right) {
    std::vector<std::string> lines;
    const auto width = static_cast<std::size_t>(right - firstColumn + 1);
    for (int x = firstColumn; x <= right; ++x) {
        std::string column;
        for (int y = top; y <= lastRow; ++y) {
            column += playfield[static_cast<std::size_t>(y - firstRow)]
                               [static_cast<std::size_t>(x - firstColumn)];
        }
        if (lineIsUniform(column)) {
            lines.push_back("column " + std::to_string(x));
        }
    }
    for (int y = top; y <= lastRow; ++y) {
        if (lineIsUniform(playfield[static_cast<std::size_t>(y - firstRow)].substr(0, width))) {
            lines.push_back("row " + std::to_string(y));
        }
    }
    return lines;
}

std::string dumpOption(int ms, const std::string& file) {
    return std::to_string(ms) + ":" + file;
}

class GameRunTest : public ::testing::Test {
  protected:
    RunDirectory directory;

    // Runs the game (no logo program) from `clock` with `script`, writing the report and the
    // tone list; answers the runner's result.
    RunResult runGame(std::string_view clock, std::string_view script,
                      std::vector<std::string> extra = {}) {
        writeFileBytes("keys.txt", script);
        std::vector<std::string> arguments = {
            "game",     "--no-prelude", "--clock",     std::string(clock), "--keys",
            "keys.txt", "--report",     "report.json", "--tones",          "tones.txt"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runRunner(arguments);
    }
};

// --- How a run ends -------------------------------------------------------------------------

struct EscCase {
    const char* name;
    int escMs;
    bool dealt;  // whether the first block was on the board when Esc ended the program

    friend void PrintTo(const EscCase& esc, std::ostream* out) { *out << esc.name; }
};

class EscEndsTheProgram : public GameRunTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscEndsTheProgram, AtOnceWithStatusZeroAndNoTable) {
    const EscCase& esc = GetParam();
    const RunResult result =
        runGame(enterGameClock, std::to_string(esc.escMs) + " Esc\n", {"--dump", "end:end.raw"});
    EXPECT_EQ(result.status, 0) << result.errors;
    const Report report = readReport("report.json");
    EXPECT_EQ(report.exitStatus, 0);
    // Esc is read in the first pass after it: the program ends well within a second of it.
    expectOwnEndBetween(report, esc.escMs, std::max(esc.escMs, afterFirstDealMs) + 100);
    // The table never opened: only the palette was read as a text file, and only the five
    // cards and four tiles as pictures.
    EXPECT_EQ(report.calls("openTextFile"), 1);
    EXPECT_EQ(report.calls("loadPicture"), cardCount + tileKinds);
    EXPECT_EQ(readScoreTable("hscore.sco"), readScoreTable(dataPath / "hscore.sco"));
    const std::vector<std::string> playfield = playfieldOf(readDump("end.raw"), startCursorCells);
    EXPECT_TRUE(esc.dealt ? holdsBlock(playfield, 6, 6) : holdsBlock(playfield, 11, 1));
}

INSTANTIATE_TEST_SUITE_P(GameRun, EscEndsTheProgram,
                         ::testing::Values(EscCase{"WaitingBeforeTheFirstTurn", 0, false},
                                           EscCase{"InTheSecondTurn", 5'000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --until ends the whole run, also while the logo program runs inside the game's run: the logo
// ends, and the game after it, at once.
TEST_F(GameRunTest, UntilEndsTheWholeRunWhileTheLogoProgramRuns) {
    writeFileBytes("keys.txt", "100 Enter\n");
    const RunResult result =
        runRunner({"game", "--keys", "keys.txt", "--until", "5000", "--report", "report.json"});
    EXPECT_EQ(result.status, 0) << result.errors;
    const Report report = readReport("report.json");
    EXPECT_TRUE(report.cutOff);
    EXPECT_EQ(report.virtualMilliseconds, 5'000);
    EXPECT_NE(report.text.find("\"program\": \"prelude\""), std::string::npos);
    EXPECT_EQ(report.calls("setScreenMode"), 1);  // the game went on after the logo, and ended
}

TEST_F(GameRunTest, EnterTurnsGrowTheBlockToItsEndAndTheGameEndsThroughTheTable) {
    std::vector<std::string> dumps;
    for (int turn = 0; turn < enterGameTurns; ++turn) {
        dumps.push_back("--dump");
        dumps.push_back(dumpOption(enterGameFirstEnterMs + 1'000 * turn - 100,
                                   "turn" + std::to_string(turn) + ".raw"));
    }
    dumps.insert(dumps.end(), {"--dump", dumpOption(enterGameTableKeyMs - 100, "table.raw")});
    const RunResult result = runGame(enterGameClock, enterGameScript(), dumps);
    EXPECT_EQ(result.status, 0) << result.errors;
    const Report report = readReport("report.json");
    // The table's last key ends the program.
    expectOwnEndBetween(report, enterGameTableKeyMs, enterGameTableKeyMs + 100);

    // Before each Enter: the block dealt as 5 × 5, then one column and one row larger per turn.
    for (int turn = 0; turn < enterGameTurns; ++turn) {
        const std::vector<std::string> playfield =
            playfieldOf(readDump("turn" + std::to_string(turn) + ".raw"), startCursorCells);
        EXPECT_TRUE(holdsBlock(playfield, 6 - turn, 6 + turn)) << "before Enter " << turn + 1;
    }
    // Nothing was ever cleared: no star was loaded and no tone sounded (every removal flies a
    // star with its tones), and the score of 0 does not enter the shipped table, which stays as
    // it was. The table read its five records and showed their five pictures.
    EXPECT_TRUE(readTones("tones.txt").empty());
    EXPECT_EQ(report.calls("loadPicture"), cardCount + tileKinds + 5);
    EXPECT_EQ(report.calls("readString"), 5);
    EXPECT_EQ(report.calls("writeRecord"), 0);
    EXPECT_EQ(readFileBytes("hscore.sco"), readFileBytes(dataPath / "hscore.sco"));
    // The table has replaced the playfield on the screen: no cell shows a tile or the backdrop.
    for (const std::string& row : playfieldOf(readDump("table.raw"), {})) {
        EXPECT_EQ(row, std::string(10, '?'));
    }
}

TEST_F(GameRunTest, AScoreOfZeroEntersATableWhoseLastScoreIsZero) {
    const std::vector<ScoreRecord> table = {
        {1, "ALPHA", 9000, 5}, {2, "BRAVO", 4000, 3}, {3, "CHARLIE", 500, 2},
        {4, "DELTA", 300, 1},  {5, "NOUGHT", 0, 0},
    };
    writeFileBytes("hscore.sco", scoreTableText(table));
    const RunResult result =
        runGame(enterGameClock, enterGameScript("9000 Enter\n9500 \"ZERO\" Enter\n10000 Space\n"));
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<ScoreRecord> expected(table.begin(), table.end() - 1);
    expected.push_back({1, "ZERO", 0, 0});  // an equal score enters above; the old fifth goes
    EXPECT_EQ(readScoreTable("hscore.sco"), expected);
}

struct MissingFileCase {
    const char* file;

    friend void PrintTo(const MissingFileCase& missing, std::ostream* out) { *out << missing.file; }
};

class MissingFileStopsTheGame : public GameRunTest,
                                public ::testing::WithParamInterface<MissingFileCase> {};

TEST_P(MissingFileStopsTheGame, WithFileNotFoundAndAFailureStatus) {
    std::filesystem::remove(GetParam().file);
    const RunResult result = runGame(enterGameClock, "", {"--until", "10000"});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.status, 2) << "2 is the runner's own refusal";
    const Report report = readReport("report.json");
    EXPECT_EQ(report.exitStatus, result.status);
    EXPECT_EQ(report.fatal, std::string(fileNotFound));
}

INSTANTIATE_TEST_SUITE_P(GameRun, MissingFileStopsTheGame,
                         ::testing::Values(MissingFileCase{"palette.pal"},
                                           MissingFileCase{"card1.spr"},
                                           MissingFileCase{"card3.spr"},
                                           MissingFileCase{"tile2.spr"},
                                           MissingFileCase{"tile4.spr"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(GameRunTest, AMissingHighScoreFileStopsTheGameAtGameOver) {
    std::filesystem::remove("hscore.sco");
    const RunResult result = runGame(enterGameClock, enterGameScript());
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.status, 2);
    const Report report = readReport("report.json");
    EXPECT_EQ(report.fatal, std::string(fileNotFound));
    // It stopped at the table, after the last turn's Enter, and its report took the last key.
    EXPECT_GT(report.virtualMilliseconds, enterGameFirstEnterMs + 1'000 * (enterGameTurns - 1));
    EXPECT_FALSE(report.cutOff);
    EXPECT_FALSE(std::filesystem::exists("hscore.sco"));
}

// --- The screen after the first deal --------------------------------------------------------

TEST_F(GameRunTest, FirstDealShowsTilePicturesOnTheCapturedBackdrop) {
    const RunResult result =
        runGame(enterGameClock, "",
                {"--until", "3000", "--dump", dumpOption(afterFirstDealMs, "deal.raw")});
    ASSERT_EQ(result.status, 0) << result.errors;
    const Dump dump = readDump("deal.raw");
    ASSERT_FALSE(dump.pixels.empty());
    EXPECT_EQ(dump.palette, readPaletteText(dataPath / "palette.pal"));

    std::set<int> kindsSeen;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            SCOPED_TRACE("cell (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            const bool dealt = x <= 6 && y >= 6;
            const bool underCursor = startCursorCells.contains({x, y});
            const int content = cellContent(dump, x, y, underCursor);
            if (dealt) {
                EXPECT_GE(content, 1);
                kindsSeen.insert(content);
            } else {
                EXPECT_EQ(content, noTile);
            }
            if (underCursor) {
                // Each of the cursor's four boxes is drawn in one colour of 1..255.
                const std::uint8_t colour = dump.at(cellPixels * x, cellPixels * y);
                EXPECT_NE(colour, 0);
                for (int i = 0; i < cellPixels; ++i) {
                    for (const auto& [px, py] : {std::pair{i, 0}, {i, 15}, {0, i}, {15, i}}) {
                        EXPECT_EQ(dump.at(cellPixels * x + px, cellPixels * y + py), colour);
                    }
                }
            }
        }
    }
    // 25 random tiles of four kinds: every kind shows (this seed's deal holds all four).
    EXPECT_EQ(kindsSeen.size(), static_cast<std::size_t>(tileKinds));
}

// --- A whole game -------------------------------------------------------------------------

class WholeGameTest : public GameRunTest {
  protected:
    void SetUp() override { writeFileBytes("hscore.sco", scoreTableText(wholeGameTable)); }
};

TEST_F(WholeGameTest, ClearsLinesAndEntersItsResultInTheTable) {
    const RunResult result = runGame(
        wholeGameClock, wholeGameScript,
        {"--dump", dumpOption(2'900, "deal.raw"), "--dump", dumpOption(3'900, "clear1.raw"),
         "--dump", dumpOption(5'900, "clear2.raw"), "--dump", dumpOption(12'900, "table.raw")});
    EXPECT_EQ(result.status, 0) << result.errors;
    const Report report = readReport("report.json");
    expectOwnEndBetween(report, wholeGameEndMs, wholeGameEndMs + 100);

    // The deal holds one uniform line, row 9; its clear leaves four rows; the turned group makes
    // column 5 uniform, whose clear leaves four columns.
    const std::vector<std::string> deal = playfieldOf(readDump("deal.raw"), startCursorCells);
    ASSERT_TRUE(holdsBlock(deal, 6, 6));
    EXPECT_EQ(uniformLines(deal, 6, 6), std::vector<std::string>{"row 9"});
    const std::vector<std::string> afterFirst =
        playfieldOf(readDump("clear1.raw"), startCursorCells);
    EXPECT_TRUE(holdsBlock(afterFirst, 7, 6));
    EXPECT_EQ(afterFirst[6].substr(0, 5), deal[5].substr(0, 5)) << "rows 6..8 moved down a row";
    EXPECT_EQ(afterFirst[9].substr(0, 5), deal[9].substr(0, 5)) << "row 10 stays";
    const std::set<std::pair<int, int>> movedCursor = {{4, 7}, {5, 7}, {4, 8}, {5, 8}};
    EXPECT_TRUE(holdsBlock(playfieldOf(readDump("clear2.raw"), movedCursor), 7, 5));

    // Two star flights of 22 tones each, and between them the two tones of the group's turn.
    const std::vector<ListedTone> tones = readTones("tones.txt");
    ASSERT_EQ(tones.size(), static_cast<std::size_t>(2 * starFlightTones + 2));
    const auto toneStartMs = [&](std::size_t index) {
        return tones[index].startMicroseconds / 1000;
    };
    EXPECT_GE(toneStartMs(0), 3'000);
    EXPECT_LT(toneStartMs(starFlightTones - 1), 4'000);
    EXPECT_EQ(tones[starFlightTones].hz, firstTurnToneHz);
    EXPECT_EQ(tones[starFlightTones + 1].hz, secondTurnToneHz);
    EXPECT_GE(toneStartMs(starFlightTones), 4'000);
    EXPECT_GE(toneStartMs(starFlightTones + 2), 5'000);
    EXPECT_LT(toneStartMs(tones.size() - 1), 6'000);

    // Two stars loaded with their masks, and the table's pictures: the four old ranks still in
    // it, and one for each of the five arrow presses (the new rank has none before the first).
    EXPECT_EQ(report.calls("loadPicture"), cardCount + tileKinds + 2 * 2 + 4 + 5);

    // The table: ranks 1 and 2 as they were, the new result third with the picture the arrows
    // chose and the name typed, the old third and fourth a rank lower, the old fifth gone.
    const std::vector<ScoreRecord> expected = {
        wholeGameTable[0], wholeGameTable[1], {4, "ANNA", wholeGameScore, 0},
        wholeGameTable[2], wholeGameTable[3],
    };
    const std::vector<ScoreRecord> written = readScoreTable("hscore.sco");
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t rank = 0; rank < expected.size(); ++rank) {
        SCOPED_TRACE("rank " + std::to_string(rank + 1));
        EXPECT_EQ(written[rank].picture, expected[rank].picture);
        EXPECT_EQ(written[rank].name, expected[rank].name);
        EXPECT_EQ(written[rank].score, expected[rank].score);
        EXPECT_EQ(written[rank].level, expected[rank].level);
    }
    EXPECT_GT(written[2].score, 0);
}

TEST_F(WholeGameTest, ReplaysExactly) {
    constexpr int dumpEveryMs = 250;
    std::vector<std::string> dumps;
    for (int ms = 0; ms <= wholeGameEndMs; ms += dumpEveryMs) {
        dumps.insert(dumps.end(),
                     {"--dump", dumpOption(ms, "frame" + std::to_string(ms) + ".raw")});
    }
    dumps.insert(dumps.end(), {"--dump", "end:frame-end.raw"});
    const RunResult first = runGame(wholeGameClock, wholeGameScript, dumps);
    ASSERT_EQ(first.status, 0) << first.errors;

    RunDirectory again;
    writeFileBytes(again.path() / "hscore.sco", scoreTableText(wholeGameTable));
    std::filesystem::current_path(again.path());
    const RunResult second = runGame(wholeGameClock, wholeGameScript, dumps);
    std::filesystem::current_path(directory.path());
    ASSERT_EQ(second.status, 0) << second.errors;

    const auto same = [&](const std::string& file) {
        const std::string one = readFileBytes(directory.path() / file);
        EXPECT_FALSE(one.empty()) << file;
        EXPECT_TRUE(one == readFileBytes(again.path() / file)) << file << " differs";
    };
    for (int ms = 0; ms <= wholeGameEndMs; ms += dumpEveryMs) {
        same("frame" + std::to_string(ms) + ".raw");
    }
    same("frame-end.raw");
    same("tones.txt");
    same("hscore.sco");
    EXPECT_EQ(readReport(directory.path() / "report.json").text,
              readReport(again.path() / "report.json").text);
}

// --- The runner's refusals ------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string script;   // written to keys.txt when not empty
    std::string message;  // what the line after "headless: " says

    friend void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }
};

class RunnerRefuses : public ::testing::TestWithParam<RefusalCase> {
  protected:
    RunDirectory directory;
};

TEST_P(RunnerRefuses, WithStatusTwoAndOneLineNamingTheFault) {
    const RefusalCase& refusal = GetParam();
    if (!refusal.script.empty()) {
        writeFileBytes("keys.txt", refusal.script);
    }
    const std::vector<std::string> before = namesIn(directory.path());
    const RunResult result = runRunner(refusal.arguments);
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> lines = linesOf(result.errors);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "headless: " + refusal.message + " (headless --help tells the options)");
    // Nothing ran: the directory holds only what it held and the runner's two outputs.
    std::vector<std::string> after = namesIn(directory.path());
    std::erase_if(after, [](const std::string& name) {
        return name == "runner.out" || name == "runner.err";
    });
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    GameRun, RunnerRefuses,
    ::testing::Values(
        RefusalCase{"NoProgram", {}, "", "no program named (game or prelude)"},
        RefusalCase{
            "UnknownProgram", {"tetris"}, "", "unknown program \"tetris\" (game or prelude)"},
        RefusalCase{"UnknownOption", {"game", "--speed", "2"}, "", "unknown option \"--speed\""},
        RefusalCase{"OptionWithoutItsValue", {"game", "--until"}, "", "--until needs a value"},
        RefusalCase{"BadClock",
                    {"game", "--clock", "24:00:00"},
                    "",
                    "--clock: \"24:00:00\" is not HH:MM:SS.cc"},
        RefusalCase{
            "BadShot", {"game", "--shot", "later.png"}, "", "--shot: \"later.png\" is not MS:FILE"},
        RefusalCase{"NoPreludeForThePrelude",
                    {"prelude", "--no-prelude"},
                    "",
                    "--no-prelude is for the game only"},
        RefusalCase{"MissingKeyScript",
                    {"game", "--keys", "absent.txt"},
                    "",
                    "--keys: cannot read \"absent.txt\""},
        RefusalCase{"UnknownKey",
                    {"game", "--keys", "keys.txt"},
                    "100 Enter\n200 Jump\n",
                    "--keys keys.txt: line 2: unknown key \"Jump\""},
        RefusalCase{"KeyScriptLineWithoutTime",
                    {"game", "--keys", "keys.txt"},
                    "# a comment\nsoon Enter\n",
                    "--keys keys.txt: line 2: the line does not start with a time in "
                    "milliseconds"},
        RefusalCase{"UnclosedText",
                    {"game", "--keys", "keys.txt"},
                    "100 \"ANNA\n",
                    "--keys keys.txt: line 1: a text without its closing double quote"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pinwheel::testing
