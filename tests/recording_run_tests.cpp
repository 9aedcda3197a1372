// Recordings through the headless runner, as a separate process in a copy of data/: a run
// recorded with --record and replayed with --replay gives the same screens, tones, report and
// high-score table, and records itself as the very same file; a run cut off is resumed with
// --resume where it stopped; a recording that is spoilt, cut short or no recording at all is
// refused with one line and status 2 before anything is written; and a replay that meets
// something else than its recording says where.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_run_tests.h"

namespace pinwheel::testing {
namespace {

constexpr int refusedStatus = 2;
constexpr int disagreedStatus = 3;

// A table every result enters, at rank 1.
const std::vector<ScoreRecord> lowTable = {
    {1, "ALPHA", 0, 0}, {2, "BRAVO", 0, 0}, {3, "CHARLIE", 0, 0},
    {4, "DELTA", 0, 0}, {5, "ECHO", 0, 0},
};

// A whole game with the logo program: its key wait takes the space bar typed during "Please
// wait...", its title picture the one at 14 s; six Enter turns grow the first block until the
// game is over, and the result, entered at rank 1, gets picture 3 and a typed name.
constexpr std::string_view wholeGameScript =
    "500 Space\n"
    "14000 Space\n"
    "16500 Right Down Space\n"
    "17000 Enter\n18000 Enter\n19000 Enter\n20000 Enter\n21000 Enter\n22000 Enter\n"
    "24000 Down Down Enter\n"
    "25000 \"ANNA\" Enter\n"
    "26000 Space\n";
constexpr std::string_view wholeGameClock = "07:15:42.30";
const std::vector<int> wholeGameMoments = {1'000, 13'000, 16'600, 20'500, 25'500};

class RecordingRunTest : public ::testing::Test {
  protected:
    RunDirectory directory;

    RecordingRunTest() { writeFileBytes("hscore.sco", scoreTableText(lowTable)); }

    // The screen at each of `moments` into NAME-MS.raw, and the tones and the report.
    static std::vector<std::string> outputs(const std::string& name,
                                            const std::vector<int>& moments) {
        std::vector<std::string> arguments = {"--tones",  name + ".tones",
                                              "--report", name + ".json",
                                              "--dump",   "end:" + name + "-end.raw"};
        for (const int ms : moments) {
            arguments.push_back("--dump");
            arguments.push_back(std::to_string(ms) + ":" + name + "-" + std::to_string(ms) +
                                ".raw");
        }
        return arguments;
    }

    RunResult record(std::string_view clock, std::string_view script, const std::string& name,
                     const std::vector<int>& moments, std::vector<std::string> extra = {}) {
        writeFileBytes("keys.txt", script);
        std::vector<std::string> arguments = {"game",     "--clock",  std::string(clock), "--keys",
                                              "keys.txt", "--record", name + ".rec"};
        const std::vector<std::string> more = outputs(name, moments);
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runRunner(arguments);
    }

    RunResult replay(const std::string& recording, const std::string& name,
                     const std::vector<int>& moments) {
        writeFileBytes("hscore.sco", scoreTableText(lowTable));
        std::vector<std::string> arguments = {"game", "--replay", recording, "--record",
                                              name + ".rec"};
        const std::vector<std::string> more = outputs(name, moments);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runRunner(arguments);
    }

    static void expectSameRun(const std::string& original, const std::string& replayed,
                              const std::vector<int>& moments) {
        EXPECT_EQ(readFileBytes(replayed + ".rec"), readFileBytes(original + ".rec"))
            << "the replay recorded itself otherwise";
        EXPECT_EQ(readFileBytes(replayed + ".tones"), readFileBytes(original + ".tones"));
        EXPECT_EQ(readFileBytes(replayed + ".json"), readFileBytes(original + ".json"));
        EXPECT_EQ(readFileBytes(replayed + "-end.raw"), readFileBytes(original + "-end.raw"));
        for (const int ms : moments) {
            const std::string suffix = "-" + std::to_string(ms) + ".raw";
            EXPECT_EQ(readFileBytes(replayed + suffix), readFileBytes(original + suffix))
                << "the screens differ at " << ms << " ms";
        }
    }
};

TEST_F(RecordingRunTest, AWholeGameReplaysToTheSameScreensTonesReportAndTable) {
    const RunResult recorded = record(wholeGameClock, wholeGameScript, "a", wholeGameMoments);
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    const std::string table = readFileBytes("hscore.sco");
    const std::vector<ScoreRecord> entered = readScoreTable("hscore.sco");
    ASSERT_EQ(entered.size(), 5u);
    EXPECT_EQ(entered[0].name, "ANNA");
    EXPECT_EQ(entered[0].picture, 3);
    const Report report = readReport("a.json");
    EXPECT_FALSE(report.cutOff);
    EXPECT_NE(report.text.find("\"score\": " + std::to_string(entered[0].score)),
              std::string::npos);

    const RunResult replayed = replay("a.rec", "b", wholeGameMoments);
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(replayed.errors, "");
    EXPECT_EQ(readFileBytes("hscore.sco"), table);
    expectSameRun("a", "b", wholeGameMoments);
}

TEST_F(RecordingRunTest, AGameEndedByEscReplaysToTheSameEnd) {
    const std::vector<int> moments = {16'200};
    const RunResult recorded = record(
        wholeGameClock, "500 Space\n14000 Space\n16300 Left Up Space\n16400 Esc\n", "a", moments);
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    EXPECT_FALSE(readReport("a.json").cutOff);
    EXPECT_EQ(readScoreTable("hscore.sco"), lowTable);
    const RunResult replayed = replay("a.rec", "b", moments);
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    expectSameRun("a", "b", moments);
}

TEST_F(RecordingRunTest, TheRecordingHoldsTheStartTheTextFilesReadAndTheChecks) {
    ASSERT_EQ(record(wholeGameClock, wholeGameScript, "a", {}).status, 0);
    const std::vector<std::string> lines = linesOf(readFileBytes("a.rec"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "pinwheel recording 1");
    // 07:15:42.30 in nanoseconds since midnight.
    EXPECT_EQ(lines[2], "begin game 26142300000000");
    const auto has = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    };
    EXPECT_TRUE(has("begin prelude "));
    EXPECT_TRUE(has("file palette2.pal 0,0,0\\r\\n"));
    EXPECT_TRUE(has("file hscore.sco 1,\"ALPHA\",0,0\\r\\n2,\"BRAVO\""));
    EXPECT_TRUE(has("child "));
    EXPECT_TRUE(has("check calibration 19999"));
    EXPECT_TRUE(has("check score "));
    EXPECT_TRUE(lines.back().starts_with("end game 0 "));
}

TEST_F(RecordingRunTest, AReplayReadsTheTableAsTheRecordedRunFoundIt) {
    ASSERT_EQ(record(wholeGameClock, wholeGameScript, "a", {}).status, 0);
    const std::string table = readFileBytes("hscore.sco");
    // The folder's table is another by now (the recorded run rewrote it): the replay still
    // enters its result into the table the recording holds, as the recorded run did.
    writeFileBytes(
        "hscore.sco",
        scoreTableText(
            {{5, "Z", 9, 9}, {5, "Y", 9, 9}, {5, "X", 9, 9}, {5, "W", 9, 9}, {5, "V", 9, 9}}));
    const RunResult replayed = runRunner({"game", "--replay", "a.rec", "--report", "b.json"});
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(readFileBytes("hscore.sco"), table);
}

TEST_F(RecordingRunTest, ARunCutOffIsResumedWhereItStoppedAndGoesOnLive) {
    // Cut off in the game's third turn, as a window closed then; the resumed run shows at once
    // the screen the run left, then plays on with the keys given.
    const RunResult recorded =
        record(wholeGameClock, wholeGameScript, "a", {}, {"--until", "18500"});
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    ASSERT_TRUE(readReport("a.json").cutOff);
    writeFileBytes("hscore.sco", scoreTableText(lowTable));
    writeFileBytes("live.txt",
                   "500 Enter\n1500 Enter\n2500 Enter\n3500 Enter\n5500 Down Down "
                   "Enter\n6500 \"BEA\" Enter\n7500 Space\n");
    const RunResult resumed =
        runRunner({"game", "--resume", "a.rec", "--keys", "live.txt", "--record", "b.rec", "--dump",
                   "0:b-0.raw", "--report", "b.json"});
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_EQ(readFileBytes("b-0.raw"), readFileBytes("a-end.raw"));
    const Report report = readReport("b.json");
    EXPECT_FALSE(report.cutOff);
    const std::vector<ScoreRecord> entered = readScoreTable("hscore.sco");
    ASSERT_EQ(entered.size(), 5u);
    EXPECT_EQ(entered[0].name, "BEA");

    // The resumed run's recording holds the recorded run up to its close, then what came live.
    const std::vector<std::string> before = linesOf(readFileBytes("a.rec"));
    const std::vector<std::string> after = linesOf(readFileBytes("b.rec"));
    std::size_t kept = 0;
    while (kept < before.size() && !before[kept].starts_with("closed game")) {
        ++kept;
    }
    ASSERT_LT(kept, before.size());
    ASSERT_GT(after.size(), kept);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(kept),
                           after.begin()));
    EXPECT_TRUE(after.back().starts_with("end game 0 "));
    // And it replays as a whole.
    writeFileBytes("hscore.sco", scoreTableText(lowTable));
    const RunResult replayed = runRunner({"game", "--replay", "b.rec"});
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(readScoreTable("hscore.sco")[0].name, "BEA");
}

// A run ended by --until, wherever it stood, replays to the same report (its virtual time, and
// cut off), tones, last screen and recording: the replay ends where the recorded run's window
// was closed, on the host's clock too.
TEST_F(RecordingRunTest, ARunCutOffReplaysToTheSameReportWhereverItWasCut) {
    struct Cut {
        const char* where;
        int untilMs;
    };
    const std::vector<Cut> cuts = {
        {"during Please wait...", 800},       {"in a pause of the logo", 6'000},
        {"at the title picture", 14'500},     {"in the first turn played", 16'550},
        {"during a turn's tones", 16'503},    {"at the picture choice of the table", 24'500},
        {"in the name's line entry", 25'500},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        writeFileBytes("hscore.sco", scoreTableText(lowTable));
        const RunResult recorded = record(wholeGameClock, wholeGameScript, "a", {},
                                          {"--until", std::to_string(cut.untilMs)});
        ASSERT_EQ(recorded.status, 0) << recorded.errors;
        const Report report = readReport("a.json");
        EXPECT_TRUE(report.cutOff);
        EXPECT_EQ(report.virtualMilliseconds, cut.untilMs);

        const RunResult replayed = replay("a.rec", "b", {});
        EXPECT_EQ(replayed.status, 0) << replayed.errors;
        EXPECT_EQ(replayed.errors, "");
        expectSameRun("a", "b", {});
    }
}

TEST_F(RecordingRunTest, RecordingsThatCannotBeReplayedAreRefusedBeforeAnythingIsWritten) {
    ASSERT_EQ(record(wholeGameClock, wholeGameScript, "a", {}).status, 0);
    const std::string whole = readFileBytes("a.rec");
    const std::size_t middle = whole.find('\n', whole.size() / 2) + 1;
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"spoilt", whole.substr(0, middle) + "key 12 twelve 0 72\n" + whole.substr(middle),
         "not a sound \"key\" line"},
        {"cut short at a line's end", whole.substr(0, middle), "cut short"},
        {"cut off inside a line", whole.substr(0, middle + 3), "cut off"},
        {"of another version", "pinwheel recording 9\n" + whole.substr(whole.find('\n') + 1),
         "another version"},
        {"no recording", readFileBytes(dataPath / "tile1.spr"), "not a recording"},
        {"empty", "", "empty"},
    };
    for (const Case& c : cases) {
        writeFileBytes("bad.rec", c.text);
        const RunResult result =
            runRunner({"game", "--replay", "bad.rec", "--dump", "end:out.raw", "--report",
                       "out.json", "--record", "out.rec", "--tones", "out.tones"});
        EXPECT_EQ(result.status, refusedStatus) << c.name;
        EXPECT_EQ(linesOf(result.errors).size(), 1u) << c.name << ": " << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << c.name << ": " << result.errors;
        for (const char* file : {"out.raw", "out.json", "out.rec", "out.tones"}) {
            EXPECT_FALSE(std::filesystem::exists(file)) << c.name << " wrote " << file;
        }
    }
    // A run that ended by itself has nothing to resume.
    const RunResult resumed = runRunner({"game", "--resume", "a.rec"});
    EXPECT_EQ(resumed.status, refusedStatus);
    EXPECT_NE(resumed.errors.find("nothing to resume"), std::string::npos) << resumed.errors;
}

TEST_F(RecordingRunTest, AReplayThatMeetsOtherChecksSaysWhere) {
    ASSERT_EQ(record(wholeGameClock, wholeGameScript, "a", {}).status, 0);
    std::vector<std::string> lines = linesOf(readFileBytes("a.rec"));
    int checkLine = 0;
    std::string tampered;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].starts_with("check score ")) {
            lines[index] = "check score 123456";
            checkLine = static_cast<int>(index) + 1;
        }
        tampered += lines[index] + "\n";
    }
    ASSERT_GT(checkLine, 0);
    writeFileBytes("tampered.rec", tampered);
    writeFileBytes("hscore.sco", scoreTableText(lowTable));
    const RunResult result = runRunner({"game", "--replay", "tampered.rec"});
    EXPECT_EQ(result.status, disagreedStatus);
    EXPECT_NE(result.errors.find("line " + std::to_string(checkLine) + ": game: score is "),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("123456 in the recording"), std::string::npos) << result.errors;
}

TEST_F(RecordingRunTest, WhatTheRecordingDecidesCannotBeGivenBeside) {
    ASSERT_EQ(record(wholeGameClock, "500 Esc\n", "a", {}).status, 0);
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"game", "--replay", "a.rec", "--keys", "keys.txt"},
             {"game", "--replay", "a.rec", "--clock", "10:00:00"},
             {"game", "--replay", "a.rec", "--no-prelude"},
             {"prelude", "--replay", "a.rec"},
             {"game", "--replay", "a.rec", "--resume", "a.rec"}}) {
        const RunResult result = runRunner(arguments);
        EXPECT_EQ(result.status, refusedStatus) << arguments.back();
        EXPECT_EQ(linesOf(result.errors).size(), 1u) << result.errors;
    }
}

}  // namespace
}  // namespace pinwheel::testing
