// The folder the desktop game records its runs into (platform/sdl/recording_folder.h) and what
// the game makes of the recordings the launcher hands it (platform/sdl/run_recording_setup.h):
// the runs in the order they started, those of one second too, the oldest beyond the kept ones
// removed, and a recording that cannot be gone on with set aside, a new game played instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/recording_folder.h"
#include "platform/sdl/run_recording_setup.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesOf(const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const fs::path& path : paths) {
        names.push_back(path.filename().string());
    }
    return names;
}

TEST(RecordingFolder, TheRunsOfOneSecondFollowTheirNumbers) {
    ScratchDirectory scratch;
    // Made in an order of their own, so that neither the making nor the folder gives the order.
    for (const char* name :
         {"2026-12-24_10-00-00-10.rec", "2026-12-24_10-00-01.rec", "2026-12-24_10-00-00-2.rec",
          "2026-12-24_09-59-59.rec", "2026-12-24_10-00-00.rec", "2026-12-24_10-00-00-9.rec",
          "2025-12-31_23-59-59-3.rec"}) {
        writeFileBytes(name, "");
    }
    // Not the game's: other names, a file set aside, and a folder.
    for (const char* name :
         {"best.rec", "2026-12-24_10-00-00.rec.refused", "2026-12-24_10-00-00-x.rec",
          "2026-12-24_10-00-00-2.txt", "2026-12-24 10-00-00.rec", "2026-12-24_10-00-00-1000.rec"}) {
        writeFileBytes(name, "");
    }
    fs::create_directory("2026-12-24_11-00-00.rec");

    EXPECT_EQ(namesOf(sdl::recordingsOldestFirst(scratch.path())),
              (std::vector<std::string>{"2025-12-31_23-59-59-3.rec", "2026-12-24_09-59-59.rec",
                                        "2026-12-24_10-00-00.rec", "2026-12-24_10-00-00-2.rec",
                                        "2026-12-24_10-00-00-9.rec", "2026-12-24_10-00-00-10.rec",
                                        "2026-12-24_10-00-01.rec"}));
}

TEST(RecordingFolder, RunsOfOneSecondAreNumberedAndTheOldestGoFirst) {
    ScratchDirectory scratch;
    const std::time_t started = 1'798'105'310;  // one second for every run below
    writeFileBytes("mine.rec", "the player's own");
    std::vector<std::string> made;
    for (int run = 0; run < 4; ++run) {
        const auto recording = sdl::createRecording("recordings", started, "the start", 3);
        ASSERT_TRUE(recording.has_value());
        made.push_back(fs::path(recording->path).filename().string());
        EXPECT_EQ(readFileBytes(recording->path), "pinwheel recording 1\nrun the start\n");
    }
    const std::string stem = made.front().substr(0, made.front().size() - 4);
    EXPECT_EQ(made, (std::vector<std::string>{stem + ".rec", stem + "-2.rec", stem + "-3.rec",
                                              stem + "-4.rec"}));
    // Three kept: the first of the second went, the newest stay.
    EXPECT_EQ(namesOf(sdl::recordingsOldestFirst("recordings")),
              (std::vector<std::string>{stem + "-2.rec", stem + "-3.rec", stem + "-4.rec"}));
    EXPECT_EQ(readFileBytes("mine.rec"), "the player's own");
}

// The environment a start of the game is given, set for one test and taken away after it.
class GivenEnvironment {
  public:
    GivenEnvironment(std::initializer_list<std::pair<const char*, std::string>> variables) {
        for (const auto& [name, value] : variables) {
            ::setenv(name, value.c_str(), 1);
            names_.push_back(name);
        }
    }
    ~GivenEnvironment() {
        for (const char* name : names_) {
            ::unsetenv(name);
        }
        ::unsetenv("PINWHEEL_RECORDING_FILE");
    }
    GivenEnvironment(const GivenEnvironment&) = delete;
    GivenEnvironment& operator=(const GivenEnvironment&) = delete;

  private:
    std::vector<const char*> names_;
};

constexpr std::string_view closedGame =
    "pinwheel recording 1\nrun 2026-12-24 10:00:00\nbegin game 5\nkey 3 1000 32 57\n"
    "closed game 9 2000\ncheck calibration 19999\ncheck score 0\nend game 0 2000\n";
constexpr std::string_view finishedGame =
    "pinwheel recording 1\nrun 2026-12-24 10:00:00\nbegin game 5\nkey 3 1000 27 1\n"
    "check calibration 19999\ncheck score 0\nend game 0 2000\n";

struct RefusedCase {
    std::string_view label;
    std::string_view bytes;
    std::string_view why;  // in the line said
};
const std::vector<RefusedCase> refusedCases = {
    {"empty", "", "an empty file"},
    {"a spoilt line", "pinwheel recording 1\nrun 2026-12-24 10:00:00\nbegin game 5\nkey x\n",
     "line 4: not a sound \"key\" line"},
    {"a line cut off", "pinwheel recording 1\nrun 2026-12-24 10:00:00\nbegin game 5\nat 1",
     "the last line is cut off"},
    {"another version", "pinwheel recording 9\n", "a recording of another version"},
    {"no game", "pinwheel recording 1\nrun 2026-12-24 10:00:00\nbegin prelude 5\n",
     "not of the game"},
};

TEST(GoingOnWithARecording, OneThatCannotBeIsSetAsideAndANewGameIsRecorded) {
    for (const RefusedCase& refused : refusedCases) {
        SCOPED_TRACE(refused.label);
        ScratchDirectory scratch;
        fs::create_directory("recordings");
        const std::string path = (scratch.path() / "recordings/2026-12-24_10-00-00.rec").string();
        writeFileBytes(path, refused.bytes);
        const GivenEnvironment environment{{"PINWHEEL_RECORDINGS", "recordings"},
                                           {"PINWHEEL_RESUME", path}};
        sdl::RunRecordingSetup setup;
        ::testing::internal::CaptureStderr();
        setup.fromEnvironment();
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(setup.run.player, nullptr) << "a new game, nothing replayed";
        EXPECT_NE(setup.run.writer, nullptr) << "the new game is recorded";
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(readFileBytes(path + ".refused"), refused.bytes) << "kept aside whole";
        EXPECT_NE(said.find(std::string(refused.why)), std::string::npos) << said;
        EXPECT_NE(said.find("kept aside as " + path + ".refused"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        // What is left is the new game's recording alone, which is never the one set aside.
        const auto left = sdl::recordingsOldestFirst("recordings");
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(readFileBytes(left.front()).substr(0, 21), "pinwheel recording 1\n");
    }
}

TEST(GoingOnWithARecording, AGameThatEndedByItselfStaysAndANewGameStarts) {
    ScratchDirectory scratch;
    writeFileBytes("finished.rec", finishedGame);
    const GivenEnvironment environment{{"PINWHEEL_RESUME", "finished.rec"}};
    sdl::RunRecordingSetup setup;
    ::testing::internal::CaptureStderr();
    setup.fromEnvironment();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(setup.run.player, nullptr);
    EXPECT_EQ(readFileBytes("finished.rec"), finishedGame);
    EXPECT_NE(said.find("nothing to resume; a new game starts"), std::string::npos) << said;
}

TEST(GoingOnWithARecording, AClosedGameIsGoneOnWithAtOnce) {
    ScratchDirectory scratch;
    writeFileBytes("closed.rec", closedGame);
    const GivenEnvironment environment{{"PINWHEEL_RESUME", "closed.rec"}};
    sdl::RunRecordingSetup setup;
    setup.fromEnvironment();
    ASSERT_NE(setup.run.player, nullptr);
    EXPECT_EQ(setup.run.player->pace(), recording::ReplayPace::AtOnce);
    EXPECT_EQ(readFileBytes("closed.rec"), closedGame);
}

// Asked only whether it can go on (PINWHEEL_RESUMABLE), the program answers and ends.
TEST(GoingOnWithARecordingDeathTest, TheQuestionIsAnsweredByTheExitStatus) {
    ScratchDirectory scratch;
    writeFileBytes("closed.rec", closedGame);
    writeFileBytes("spoilt.rec", refusedCases[1].bytes);
    writeFileBytes("finished.rec", finishedGame);
    const auto ask = [](const char* path) {
        const GivenEnvironment environment{{"PINWHEEL_RESUMABLE", path}};
        sdl::RunRecordingSetup setup;
        setup.answerIfAsked();
    };
    EXPECT_EXIT(ask("closed.rec"), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(ask("spoilt.rec"), ::testing::ExitedWithCode(2),
                "^pinwheel: spoilt.rec: line 4: .*kept aside as spoilt.rec.refused, and a new "
                "game starts\n$");
    EXPECT_TRUE(fs::exists("spoilt.rec.refused"));
    EXPECT_EXIT(ask("finished.rec"), ::testing::ExitedWithCode(2), "nothing to resume");
    EXPECT_EQ(readFileBytes("closed.rec"), closedGame);
    EXPECT_EQ(readFileBytes("finished.rec"), finishedGame);
}

}  // namespace
}  // namespace pinwheel::testing
