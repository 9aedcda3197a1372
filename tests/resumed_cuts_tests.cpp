// Recordings cut after each of their lines, as a kill leaves them (a recording is written a
// line at a time), gone on with through the headless runner (--resume): every cut that holds
// the game's start goes on live and plays to the game's end in order, and the recording the
// resumed run writes holds the cut's lines and then the new ones, and replays whole to the same
// table. A cut inside the logo program goes on live from the logo's start, as a cut at its
// begin line does. A cut before the game began, or a game that ended by itself, is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_run_tests.h"

namespace pinwheel::testing {
namespace {

constexpr int refusedStatus = 2;

// The games cut: the logo passed by keys in "Please wait..." and at the title picture, then
// turns ended by Enter until the block cannot grow, and the table's picture and name
// (wholeGameWithLogoScript), and others below.
// 00:00:30 deals a first block whose row 9 is of one kind: the first turn clears it, and the
// group turned then clears column 5, each with its star's flight and tones.
constexpr std::string_view clearingGameScript =
    "500 Space\n"
    "14000 Space\n"
    "17000 Enter\n"
    "18500 Left Left Left Left Left Down Space\n"
    "19500 Enter\n"
    "21000 Enter\n22000 Enter\n23000 Enter\n24000 Enter\n25000 Enter\n26000 Enter\n27000 Enter\n"
    "30000 Down Enter\n"
    "31000 \"ANNA\" Enter\n"
    "32000 Space\n";

struct RecordedGame {
    const char* testName;
    const char* clock;
    std::string_view script;
    std::vector<std::string> options;  // the runner's, beside the clock and the keys
    bool endsByItself = true;          // else its window was closed
};

const std::vector<RecordedGame> recordedGames = {
    {"AWholeGameIntoTheTable", "07:15:42.30", wholeGameWithLogoScript, {}},
    {"AGameOfTwoClears", "00:00:30.00", clearingGameScript, {}},
    {"AGameClosedInItsThirdTurn",
     "07:15:42.30",
     wholeGameWithLogoScript,
     {"--until", "18500"},
     false},
    // A pause in the logo and one in a turn, a stall the pace takes up in a turn and one too
    // long for it (the clock moves up to the host's): notes and a clock move to cut at.
    {"AGamePausedAndStalled",
     "07:15:42.30",
     wholeGameWithLogoScript,
     {"--pause", "5000:3000", "--stall", "16800:800", "--pause", "17200:1000", "--stall",
      "19500:3000"}},
};

// The keys of the live part, the same wherever it goes on: a Space and an Enter every 400 ms
// pass the logo's pauses, its key wait and the title picture, end each turn at once (the block
// grows until the game is over), take the table's picture, type a blank name and end it, and
// pass the table's last key wait.
std::string liveKeys() {
    std::string script;
    for (int ms = 400; ms <= 60'000; ms += 400) {
        script += std::to_string(ms) + " Space Enter\n";
    }
    return script;
}
constexpr const char* liveUntilMs = "200000";

std::string joined(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += lines[index] + "\n";
    }
    return text;
}

// Where the logo program's part begins among the first `count` lines, when the game has not
// gone on after it there (its "child" line, which follows the logo's end, is not among them):
// the cut lies in the logo.
std::optional<std::size_t> logoGoneOnFrom(const std::vector<std::string>& lines,
                                          std::size_t count) {
    std::optional<std::size_t> begin;
    for (std::size_t index = 0; index < count; ++index) {
        if (lines[index].starts_with("begin prelude ")) {
            begin = index;
        } else if (lines[index].starts_with("child ")) {
            begin.reset();
        }
    }
    return begin;
}

// Whether `lines` begin with the first `count` of `kept`; where not, the first line that differs,
// shortened (a file's line is long).
::testing::AssertionResult beginsWith(const std::vector<std::string>& lines,
                                      const std::vector<std::string>& kept, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        if (index == lines.size() || lines[index] != kept[index]) {
            const std::string found =
                index == lines.size() ? "nothing" : "\"" + lines[index].substr(0, 60) + "\"";
            return ::testing::AssertionFailure()
                   << "line " << index + 1 << " is " << found << ", in the cut \""
                   << kept[index].substr(0, 60) << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// One game's recording, each game a test of its own.
class ResumedCutTest : public ::testing::TestWithParam<RecordedGame> {
  protected:
    RunDirectory directory;

    static void freshTable() { writeFileBytes("hscore.sco", scoreTableText(lowTable)); }

    // The game's recording, made with the low table.
    static std::vector<std::string> record(const RecordedGame& game) {
        freshTable();
        writeFileBytes("keys.txt", game.script);
        std::vector<std::string> arguments = {"game",     "--clock",  game.clock, "--keys",
                                              "keys.txt", "--record", "whole.rec"};
        arguments.insert(arguments.end(), game.options.begin(), game.options.end());
        const RunResult recorded = runRunner(arguments);
        EXPECT_EQ(recorded.status, 0) << recorded.errors;
        return linesOf(readFileBytes("whole.rec"));
    }

    // The recording's first `count` lines, gone on with: the run's result, its recording in
    // resumed.rec and its report in resumed.json.
    static RunResult resume(const std::vector<std::string>& lines, std::size_t count) {
        writeFileBytes("cut.rec", joined(lines, count));
        freshTable();
        return runRunner({"game", "--resume", "cut.rec", "--keys", "live.txt", "--until",
                          liveUntilMs, "--record", "resumed.rec", "--report", "resumed.json"});
    }
};

TEST_P(ResumedCutTest, ACutAfterAnyLineGoesOnToTheGamesEndAndItsRecordingReplaysWhole) {
    writeFileBytes("live.txt", liveKeys());
    const RecordedGame& game = GetParam();
    const std::vector<std::string> lines = record(game);
    ASSERT_GT(lines.size(), 20u);
    // The recording of a cut at the logo's begin line: where every cut inside the logo goes
    // on from.
    std::optional<std::string> fromTheLogosStart;
    for (std::size_t count = 1; count <= lines.size(); ++count) {
        SCOPED_TRACE("cut after line " + std::to_string(count) + ": " +
                     lines[count - 1].substr(0, 60));
        const RunResult resumed = resume(lines, count);
        if (count < 3) {
            EXPECT_EQ(resumed.status, refusedStatus) << resumed.errors;
            EXPECT_NE(resumed.errors.find("no run began"), std::string::npos) << resumed.errors;
            continue;
        }
        if (count == lines.size() && game.endsByItself) {
            EXPECT_EQ(resumed.status, refusedStatus) << resumed.errors;
            EXPECT_NE(resumed.errors.find("nothing to resume"), std::string::npos)
                << resumed.errors;
            continue;
        }
        EXPECT_EQ(resumed.status, 0) << resumed.errors;
        EXPECT_EQ(resumed.errors, "");
        const Report report = readReport("resumed.json");
        EXPECT_EQ(report.exitStatus, 0);
        EXPECT_FALSE(report.cutOff) << "the resumed run did not come to its end";
        EXPECT_FALSE(report.fatal) << *report.fatal;
        EXPECT_NE(report.text.find("\"gameOver\": true"), std::string::npos);
        EXPECT_NE(report.text.find("\"newRank\": 1"), std::string::npos);
        const std::string table = readFileBytes("hscore.sco");
        EXPECT_NE(table, scoreTableText(lowTable)) << "the result did not enter the table";

        // The cut's lines and then the live part's: up to the window's close, where it was
        // closed; and without the logo's part, where the game had not gone on after it, as
        // the logo goes on from its start.
        const std::string recording = readFileBytes("resumed.rec");
        const std::vector<std::string> resumedLines = linesOf(recording);
        const std::optional<std::size_t> logoBegin = logoGoneOnFrom(lines, count);
        const std::size_t closed = static_cast<std::size_t>(
            std::find_if(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count),
                         [](const std::string& line) { return line.starts_with("closed "); }) -
            lines.begin());
        EXPECT_TRUE(beginsWith(resumedLines, lines, std::min(logoBegin.value_or(count), closed)));
        EXPECT_TRUE(resumedLines.back().starts_with("end game 0 "));
        if (logoBegin) {
            if (count == *logoBegin + 1) {
                fromTheLogosStart = recording;
            } else {
                ASSERT_TRUE(fromTheLogosStart);
                EXPECT_TRUE(beginsWith(resumedLines, linesOf(*fromTheLogosStart),
                                       linesOf(*fromTheLogosStart).size()))
                    << "a cut in the logo went on otherwise than one at the logo's start";
                EXPECT_EQ(resumedLines.size(), linesOf(*fromTheLogosStart).size());
            }
        }

        freshTable();
        const RunResult replayed =
            runRunner({"game", "--replay", "resumed.rec", "--report", "replayed.json"});
        EXPECT_EQ(replayed.status, 0) << replayed.errors;
        EXPECT_EQ(replayed.errors, "");
        EXPECT_EQ(readFileBytes("hscore.sco"), table) << "the replay's table differs";
        EXPECT_FALSE(readReport("replayed.json").cutOff);
    }
    ASSERT_TRUE(fromTheLogosStart) << "no cut lay at the logo's begin line";
}

INSTANTIATE_TEST_SUITE_P(Games, ResumedCutTest, ::testing::ValuesIn(recordedGames),
                         [](const ::testing::TestParamInfo<RecordedGame>& game) {
                             return std::string(game.param.testName);
                         });

}  // namespace
}  // namespace pinwheel::testing
