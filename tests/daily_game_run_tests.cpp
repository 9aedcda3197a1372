// The daily game as players meet it: the real game started on two different times of the same
// day (faketime sets the machine's clock) deals the same first block, and so does the headless
// runner's daily game of that day; the next day's game deals another. The desktop games run
// without a display (SDL's dummy drivers), are stopped in their logo, and are gone on with
// headless (--resume) past the logo to their first deal. Skipped without faketime.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "game_run_tests.h"
#include "platform/daily_game.h"
#include "spawn_list.h"

namespace pinwheel::testing {
namespace {

const std::filesystem::path gamePath{PINWHEEL_GAME};
constexpr const char* fakeTime = "/usr/bin/faketime";

// The keys that pass the logo and the title picture: from a run's start, or from where a
// resumed run goes on live, which is at most a couple of seconds later.
constexpr std::string_view passTheLogo = "500 Space\n14000 Space\n";
// After the first deal, and before the turn after it ends.
constexpr int afterTheDealMs = 25'000;
constexpr auto desktopStartLimit = std::chrono::seconds(20);

// The tile block's cells, columns 2..6 and rows 6..10 of 16 × 16 pixels: the first deal.
std::vector<std::uint8_t> firstBlock(const Dump& dump) {
    std::vector<std::uint8_t> pixels;
    for (int y = 6 * cellPixels; y < 11 * cellPixels; ++y) {
        for (int x = 2 * cellPixels; x < 7 * cellPixels; ++x) {
            pixels.push_back(dump.at(x, y));
        }
    }
    return pixels;
}

std::string recordingIn(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        return entry.path().string();
    }
    return {};
}

// Whether the recording has come into the logo program.
bool inTheLogo(const std::string& recording) {
    return recording.find("\nbegin prelude ") != std::string::npos;
}

// The desktop game, its clock at `realTime` ("2026-03-01 08:00:00"), playing the daily game of
// `day` until its logo program is under way; its recording.
std::string desktopDailyGame(const std::string& day, const std::string& realTime,
                             const std::string& name) {
    const std::filesystem::path folder = std::filesystem::current_path() / name;
    std::vector<std::string> words = {fakeTime, realTime, gamePath.string()};
    std::vector<char*> argv = spawnList(words);
    std::vector<std::string> variables = {
        "PINWHEEL_DAILY=" + day, "PINWHEEL_RECORDINGS=" + folder.string(), "SDL_VIDEODRIVER=dummy",
        "SDL_AUDIODRIVER=dummy", "FAKETIME_DONT_FAKE_MONOTONIC=1",
        "HOME=" + std::filesystem::current_path().string(), "PATH=/usr/bin:/bin",
        // faketime comes into the game before the address
        // sanitizer's runtime, which a sanitized game would
        // otherwise refuse to start with
        "ASAN_OPTIONS=verify_asan_link_order=0"};
    std::vector<char*> environment = spawnList(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (name + ".out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // In a process group of its own, so that faketime, the game under it and its logo program
    // all go with one kill.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << gamePath << " under faketime";
        return {};
    }
    const auto limit = std::chrono::steady_clock::now() + desktopStartLimit;
    std::string recording;
    while (std::chrono::steady_clock::now() < limit) {
        recording = recordingIn(folder);
        if (!recording.empty() && inTheLogo(readFileBytes(recording))) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(-child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(inTheLogo(readFileBytes(recording)))
        << "the game did not reach its logo: " << readFileBytes(name + ".out");
    return recording;
}

// The first block of a desktop game gone on with headless, from where it was stopped in its logo
// (which goes on from its start).
std::vector<std::uint8_t> resumedFirstBlock(const std::string& recording, const std::string& name) {
    writeFileBytes("live.txt", passTheLogo);
    const RunResult resumed = runRunner({"game", "--resume", recording, "--keys", "live.txt",
                                         "--until", std::to_string(afterTheDealMs + 1), "--dump",
                                         std::to_string(afterTheDealMs) + ":" + name + ".raw"});
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    return firstBlock(readDump(name + ".raw"));
}

std::vector<std::uint8_t> runnerFirstBlock(const std::string& day, const std::string& name) {
    writeFileBytes("keys.txt", passTheLogo);
    const RunResult run =
        runRunner({"game", "--daily", day, "--keys", "keys.txt", "--until",
                   std::to_string(afterTheDealMs + 1), "--record", name + ".rec", "--dump",
                   std::to_string(afterTheDealMs) + ":" + name + ".raw"});
    EXPECT_EQ(run.status, 0) << run.errors;
    return firstBlock(readDump(name + ".raw"));
}

Nanoseconds gameStart(const std::string& recording) {
    for (const std::string& line : linesOf(readFileBytes(recording))) {
        if (line.starts_with("begin game ")) {
            return std::stoll(line.substr(11));
        }
    }
    return -1;
}

TEST(DailyGame, DealsOneFirstBlockAllDayAndAnotherTheNextDay) {
    if (!std::filesystem::exists(fakeTime)) {
        GTEST_SKIP() << "no faketime (Debian's faketime) to set the machine's clock";
    }
    RunDirectory directory;
    const std::string day = "2026-03-01";
    const std::string nextDay = "2026-03-02";
    const std::string morning = desktopDailyGame(day, "2026-03-01 08:00:00", "morning");
    const std::string evening = desktopDailyGame(day, "2026-03-01 17:45:31", "evening");
    const std::string tomorrow = desktopDailyGame(nextDay, "2026-03-02 08:00:00", "tomorrow");
    ASSERT_FALSE(morning.empty() || evening.empty() || tomorrow.empty());
    for (const std::string& recording : {morning, evening}) {
        EXPECT_NE(readFileBytes(recording).find("\ndaily " + day + "\n"), std::string::npos);
        EXPECT_TRUE(daily::startsTheDay(*daily::parseDay(day), gameStart(recording)))
            << recording << " began at " << gameStart(recording) << " ns";
    }

    const std::vector<std::uint8_t> block = runnerFirstBlock(day, "runner");
    ASSERT_EQ(block.size(), 80u * 80u);
    EXPECT_EQ(resumedFirstBlock(morning, "morning"), block);
    EXPECT_EQ(resumedFirstBlock(evening, "evening"), block);
    EXPECT_NE(resumedFirstBlock(tomorrow, "tomorrow"), block);
    EXPECT_NE(runnerFirstBlock(nextDay, "runner-next"), block);
    EXPECT_EQ(resumedFirstBlock(tomorrow, "tomorrow"), runnerFirstBlock(nextDay, "runner-next"));
}

}  // namespace
}  // namespace pinwheel::testing
