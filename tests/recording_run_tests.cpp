// Recordings through the headless runner, as a separate process in a copy of data/: a run
// recorded with --record and replayed with --replay gives the same screens, tones, report and
// high-score table, and records itself as the very same file; a run cut off is resumed with
// --resume where it stopped; a recording that is spoilt, cut short or no recording at all is
// refused with one line and status 2 before anything is written; a replay that meets
// something else than its recording says where; the pauses and the host's stalls a run noted
// are in its recording and in the report of the run and of its replay alike, and change nothing
// else; and a recording made before they were noted replays as it did.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "game_run_tests.h"

namespace pinwheel::testing {
namespace {

constexpr int refusedStatus = 2;
constexpr int disagreedStatus = 3;

constexpr std::string_view wholeGameClock = "07:15:42.30";
const std::vector<int> wholeGameMoments = {1'000, 13'000, 16'600, 20'500, 25'500};

// The recordings committed beside the tests (tests/recordings/).
const std::filesystem::path recordingsPath{PINWHEEL_TEST_RECORDINGS};

// A report's "pauses" or "stalls": how many, how long in all, and each as "program at seconds".
struct ReportedNotes {
    int count = -1;
    std::string seconds;
    std::vector<std::string> list;
    bool operator==(const ReportedNotes&) const = default;
};

void PrintTo(const ReportedNotes& notes, std::ostream* out) {
    *out << notes.count << " in " << notes.seconds << " s:";
    for (const std::string& note : notes.list) {
        *out << " [" << note << "]";
    }
}

// The block of the report that holds `name`: from its line to the line that closes it.
std::string noteBlock(const std::string& report, const std::string& name) {
    const std::size_t start = report.find("  \"" + name + "\": {\n");
    const std::size_t end = report.find("\n  },\n", start);
    if (start == std::string::npos || end == std::string::npos) {
        return "";
    }
    return report.substr(start, end + 6 - start);
}

ReportedNotes reportedNotes(const std::string& report, const std::string& name) {
    const std::string block = noteBlock(report, name);
    ReportedNotes notes;
    std::smatch match;
    if (std::regex_search(
            block, match,
            std::regex("\"count\": ([0-9]+),\n    \"seconds\": ([0-9]+\\.[0-9]{3}),"))) {
        notes.count = std::stoi(match[1]);
        notes.seconds = match[2];
    }
    const std::regex entry(
        "\\{\"program\": \"([a-z]+)\", \"at\": ([0-9]+\\.[0-9]{3}), \"seconds\": "
        "([0-9]+\\.[0-9]{3})\\}");
    for (auto found = std::sregex_iterator(block.begin(), block.end(), entry);
         found != std::sregex_iterator(); ++found) {
        notes.list.push_back((*found)[1].str() + " " + (*found)[2].str() + " " + (*found)[3].str());
    }
    return notes;
}

// The report without its pauses and stalls: all a report held before they were told.
std::string withoutNoteBlocks(std::string report) {
    for (const char* name : {"pauses", "stalls"}) {
        const std::string block = noteBlock(report, name);
        if (!block.empty()) {
            report.erase(report.find(block), block.size());
        }
    }
    return report;
}

// A recording without its pause and stall lines, as one made before they were noted.
std::string withoutNoteLines(const std::string& text) {
    std::string kept;
    for (const std::string& line : linesOf(text)) {
        if (!line.starts_with("pause ") && !line.starts_with("stall ")) {
            kept += line + "\n";
        }
    }
    return kept;
}

std::vector<std::string> linesStarting(const std::string& text, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(text)) {
        if (line.starts_with(start)) {
            found.push_back(line);
        }
    }
    return found;
}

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
    const RunResult recorded =
        record(wholeGameClock, wholeGameWithLogoScript, "a", wholeGameMoments);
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
    ASSERT_EQ(record(wholeGameClock, wholeGameWithLogoScript, "a", {}).status, 0);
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
    ASSERT_EQ(record(wholeGameClock, wholeGameWithLogoScript, "a", {}).status, 0);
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
        record(wholeGameClock, wholeGameWithLogoScript, "a", {}, {"--until", "18500"});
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
        const RunResult recorded = record(wholeGameClock, wholeGameWithLogoScript, "a", {},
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
    ASSERT_EQ(record(wholeGameClock, wholeGameWithLogoScript, "a", {}).status, 0);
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
    ASSERT_EQ(record(wholeGameClock, wholeGameWithLogoScript, "a", {}).status, 0);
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
             {"game", "--replay", "a.rec", "--pause", "1000:1000"},
             {"game", "--replay", "a.rec", "--stall", "1000:1000"},
             {"prelude", "--replay", "a.rec"},
             {"game", "--replay", "a.rec", "--resume", "a.rec"}}) {
        const RunResult result = runRunner(arguments);
        EXPECT_EQ(result.status, refusedStatus) << arguments.back();
        EXPECT_EQ(linesOf(result.errors).size(), 1u) << result.errors;
    }
}

// The whole game paused three times (in the logo, in a turn, at the name) and stalled by its host
// in a pause of the logo, in a turn and at the picture choice (a key wait, where the clock moves
// up instead and nothing is taken up).
const std::vector<std::string> interruptions = {"--pause", "5000:12000", "--pause", "16800:9500",
                                                "--pause", "25200:3000", "--stall", "6500:400",
                                                "--stall", "18200:800",  "--stall", "24200:600"};

TEST_F(RecordingRunTest, PausesAndStallsAreInTheRecordingAndTheReportsOfTheRunAndItsReplay) {
    const RunResult recorded =
        record(wholeGameClock, wholeGameWithLogoScript, "a", wholeGameMoments, interruptions);
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    const std::string table = readFileBytes("hscore.sco");
    ASSERT_EQ(readScoreTable("hscore.sco")[0].name, "ANNA");

    // In the recording: each pause with its length in nanoseconds of real time, the logo's in
    // the logo program's lines; the two stalls taken up, with theirs.
    const std::string text = readFileBytes("a.rec");
    const std::vector<std::string> pauses = linesStarting(text, "pause ");
    ASSERT_EQ(pauses.size(), 3u) << text;
    EXPECT_TRUE(pauses[0].ends_with(" 12000000000")) << pauses[0];
    EXPECT_TRUE(pauses[1].ends_with(" 9500000000")) << pauses[1];
    EXPECT_TRUE(pauses[2].ends_with(" 3000000000")) << pauses[2];
    const std::vector<std::string> lines = linesOf(text);
    const auto lineOf = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto preludeBegins =
        std::find_if(lines.begin(), lines.end(),
                     [](const auto& line) { return line.starts_with("begin prelude "); }) -
        lines.begin();
    const auto preludeEnds =
        std::find_if(lines.begin(), lines.end(),
                     [](const auto& line) { return line.starts_with("end prelude "); }) -
        lines.begin();
    EXPECT_GT(lineOf(pauses[0]), preludeBegins);
    EXPECT_LT(lineOf(pauses[0]), preludeEnds);
    EXPECT_GT(lineOf(pauses[1]), preludeEnds);
    EXPECT_EQ(linesStarting(text, "stall ").size(), 2u) << text;

    // In the run's report: counts, totals, and each with its program and moment.
    const Report report = readReport("a.json");
    const ReportedNotes reportedPauses = reportedNotes(report.text, "pauses");
    EXPECT_EQ(reportedPauses.count, 3);
    EXPECT_EQ(reportedPauses.seconds, "24.500");
    ASSERT_EQ(reportedPauses.list.size(), 3u) << report.text;
    // The logo program's moment on its own clock, which started after "Please wait...".
    EXPECT_TRUE(reportedPauses.list[0].starts_with("prelude 3.")) << reportedPauses.list[0];
    EXPECT_TRUE(reportedPauses.list[0].ends_with(" 12.000"));
    EXPECT_TRUE(reportedPauses.list[1].starts_with("game 16.8")) << reportedPauses.list[1];
    EXPECT_TRUE(reportedPauses.list[1].ends_with(" 9.500"));
    // The game's clock, behind the runner's by the stall it took up.
    EXPECT_TRUE(reportedPauses.list[2].starts_with("game 24.")) << reportedPauses.list[2];
    EXPECT_TRUE(reportedPauses.list[2].ends_with(" 3.000"));
    const ReportedNotes reportedStalls = reportedNotes(report.text, "stalls");
    EXPECT_EQ(reportedStalls.count, 2);
    ASSERT_EQ(reportedStalls.list.size(), 2u) << report.text;
    EXPECT_TRUE(reportedStalls.list[0].starts_with("prelude ")) << reportedStalls.list[0];
    EXPECT_TRUE(reportedStalls.list[0].ends_with(" 0.400")) << reportedStalls.list[0];
    EXPECT_TRUE(reportedStalls.list[1].starts_with("game ")) << reportedStalls.list[1];
    EXPECT_NEAR(std::stod(reportedStalls.list[1].substr(reportedStalls.list[1].rfind(' '))), 0.8,
                0.02);

    // Its replay tells the same, records itself as the same file and writes the same table.
    const RunResult replayed = replay("a.rec", "b", wholeGameMoments);
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(replayed.errors, "");
    EXPECT_EQ(readFileBytes("b.rec"), text);
    EXPECT_EQ(readFileBytes("hscore.sco"), table);
    const Report replayedReport = readReport("b.json");
    EXPECT_EQ(reportedNotes(replayedReport.text, "pauses"), reportedPauses);
    EXPECT_EQ(reportedNotes(replayedReport.text, "stalls"), reportedStalls);
    EXPECT_EQ(readFileBytes("b-end.raw"), readFileBytes("a-end.raw"));

    // And it comes out as the replay of the same recording without the notes, a recording as
    // it was before they were noted: the same screens, tones and table, the same report but for
    // them, which that one has none of.
    writeFileBytes("old.rec", withoutNoteLines(text));
    const RunResult old = replay("old.rec", "c", wholeGameMoments);
    EXPECT_EQ(old.status, 0) << old.errors;
    EXPECT_EQ(readFileBytes("c.rec"), withoutNoteLines(text));
    EXPECT_EQ(readFileBytes("hscore.sco"), table);
    EXPECT_EQ(readFileBytes("c.tones"), readFileBytes("b.tones"));
    for (const int ms : wholeGameMoments) {
        const std::string suffix = "-" + std::to_string(ms) + ".raw";
        EXPECT_EQ(readFileBytes("c" + suffix), readFileBytes("b" + suffix)) << ms << " ms";
    }
    EXPECT_EQ(readFileBytes("c-end.raw"), readFileBytes("b-end.raw"));
    const std::string oldReport = readFileBytes("c.json");
    EXPECT_EQ(withoutNoteBlocks(oldReport), withoutNoteBlocks(replayedReport.text));
    EXPECT_EQ(reportedNotes(oldReport, "pauses"), (ReportedNotes{0, "0.000", {}}));
    EXPECT_EQ(reportedNotes(oldReport, "stalls"), (ReportedNotes{0, "0.000", {}}));
}

// The machine's clock stands while it is paused, so a paused game is the same game: the same
// screens at the same moments, tones, table and report but for the pauses, and the same
// recording but for their lines.
TEST_F(RecordingRunTest, PausesChangeNothingOfTheGame) {
    const std::vector<int> moments = {1'000, 6'000, 13'000, 16'600, 17'300, 20'500, 25'500};
    ASSERT_EQ(record(wholeGameClock, wholeGameWithLogoScript, "a", moments).status, 0);
    const std::string table = readFileBytes("hscore.sco");
    writeFileBytes("hscore.sco", scoreTableText(lowTable));
    const std::vector<std::string> pauses = {"--pause", "700:5000",   "--pause", "6000:30000",
                                             "--pause", "16800:9500", "--pause", "17300:100",
                                             "--pause", "25100:60000"};
    const RunResult paused = record(wholeGameClock, wholeGameWithLogoScript, "b", moments, pauses);
    ASSERT_EQ(paused.status, 0) << paused.errors;
    EXPECT_EQ(readFileBytes("hscore.sco"), table);
    EXPECT_EQ(readFileBytes("b.tones"), readFileBytes("a.tones"));
    EXPECT_EQ(readFileBytes("b-end.raw"), readFileBytes("a-end.raw"));
    for (const int ms : moments) {
        const std::string suffix = "-" + std::to_string(ms) + ".raw";
        EXPECT_EQ(readFileBytes("b" + suffix), readFileBytes("a" + suffix)) << ms << " ms";
    }
    const std::string report = readFileBytes("b.json");
    EXPECT_EQ(withoutNoteBlocks(report), withoutNoteBlocks(readFileBytes("a.json")));
    EXPECT_EQ(reportedNotes(report, "pauses").count, 5);
    EXPECT_EQ(reportedNotes(report, "pauses").seconds, "104.600");
    EXPECT_EQ(withoutNoteLines(readFileBytes("b.rec")), readFileBytes("a.rec"));
}

// A recording made by the runner before pauses and stalls were noted (tests/recordings/: the
// whole game above, recorded and replayed then) replays as it did then: it records itself as
// the very same file, writes the same table, shows the same turn, and reports the same, with no
// pauses and no stalls.
TEST_F(RecordingRunTest, ARecordingMadeBeforeNotesReplaysAsItDid) {
    std::filesystem::copy_file(recordingsPath / "before-notes.rec", "before.rec");
    const RunResult replayed =
        runRunner({"game", "--replay", "before.rec", "--record", "again.rec", "--report",
                   "again.json", "--shot", "20500:again-20500.png"});
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(replayed.errors, "");
    EXPECT_EQ(readFileBytes("again.rec"), readFileBytes("before.rec"));
    EXPECT_EQ(readFileBytes("hscore.sco"),
              readFileBytes(recordingsPath / "before-notes-table.sco"));
    EXPECT_EQ(readFileBytes("again-20500.png"),
              readFileBytes(recordingsPath / "before-notes-20500.png"));
    // Every line of the report then, in its order; the report tells more now beside them.
    const std::string report = readFileBytes("again.json");
    const std::vector<std::string> now = linesOf(report);
    auto next = now.begin();
    for (const std::string& line :
         linesOf(readFileBytes(recordingsPath / "before-notes-replay.json"))) {
        next = std::find(next, now.end(), line);
        ASSERT_NE(next, now.end())
            << "the report no longer holds \"" << line << "\" where it did:\n"
            << report;
        ++next;
    }
    EXPECT_EQ(reportedNotes(report, "pauses"), (ReportedNotes{0, "0.000", {}}));
    EXPECT_EQ(reportedNotes(report, "stalls"), (ReportedNotes{0, "0.000", {}}));
}

}  // namespace
}  // namespace pinwheel::testing
