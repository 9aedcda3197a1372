// The web page's program: the game, which starts the logo program in the same page, in the
// packed data folder, every run recorded; once it has ended, the page offers to play again, and
// the next game starts from the logo with the files as the last one left them. The day's daily
// game is a game whose clock starts at the day's start, its recording saying which day. A
// recording the player gives the page is watched instead, at its own pace, the logo too, in a
// copy of the data folder, so that what the watched run writes (its high-score table) is never
// the player's.

#include <emscripten.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game.h"
#include "page_recordings.h"
#include "platform/daily_game.h"
#include "platform/platform.h"
#include "platform/web/web_page.h"
#include "prelude.h"

extern "C" {
// The page says that the run has ended with `status` and offers the next: `watched` says
// whether it was a watched recording, `disagreement` where such a replay went another way than
// its recording (empty when it did not).
void pinwheel_page_ended(int status, int watched, const char* disagreement);
// Returns once the player asks for the next run (the program sleeps meanwhile): a NextRun.
int pinwheel_page_wait_for_next_run();
// Whether the page asks for the first run itself (its address names a recording to watch,
// which it fetches first) rather than having the game start at once.
int pinwheel_page_holds_first_run();
// The live run is recorded at `path`; the player's copy is to be called `savedName`.
void pinwheel_page_recording(const char* path, const char* savedName);
}

namespace {

constexpr const char* dataFolder = "/data";
constexpr const char* watchFolder = "/watching";
constexpr std::array<pinwheel::EmbeddedProgram, 1> embeddedPrograms = {
    {{"prelude", pinwheel::prelude::runPrelude}}};

enum class NextRun { Play = 0, Watch = 1, Daily = 2 };

// The recording the page checked for watching, until its run.
std::optional<pinwheel::recording::Recording> recordingToWatch;
// The day whose daily game the page chose, until its run.
std::optional<pinwheel::daily::Day> dailyToPlay;

struct RunEnd {
    int status = 0;
    std::string disagreement;
};

pinwheel::PlatformOptions pageOptions(pinwheel::recording::RunRecording* recording) {
    pinwheel::PlatformOptions options;
    options.programName = "Pinwheel";
    options.embeddedPrograms = embeddedPrograms;
    options.recording = recording;
    return options;
}

// A live game; a daily game's clock starts at its day's start, which its recording names.
int playOnce(const std::optional<pinwheel::daily::Day>& daily) {
    const std::string day = daily ? pinwheel::daily::dayText(*daily) : std::string();
    const std::unique_ptr<pinwheel::page::LiveRecording> live =
        pinwheel::page::startLiveRecording(day);
    if (live) {
        pinwheel_page_recording(live->path.c_str(), live->savedName.c_str());
    }
    pinwheel::PlatformOptions options = pageOptions(live ? &live->run : nullptr);
    if (daily) {
        options.webStartTimeOfDay = pinwheel::daily::startTimeOfDay(*daily);
    }
    pinwheel::Platform platform(options);
    return pinwheel::game::runGame(platform);
}

// A fresh copy of the data folder, the player's kept files as they are now, as the current one.
bool enterWatchFolder() {
    std::error_code error;
    std::filesystem::remove_all(watchFolder, error);
    std::filesystem::copy(dataFolder, watchFolder, std::filesystem::copy_options::recursive, error);
    return !error && chdir(watchFolder) == 0;
}

RunEnd watchOnce(pinwheel::recording::Recording recording) {
    pinwheel::recording::RecordingPlayer player(std::move(recording),
                                                pinwheel::recording::ReplayPace::AsRecorded);
    pinwheel::recording::RunRecording run;
    run.player = &player;
    if (!enterWatchFolder()) {
        return {1, "the page could not make room for the replay's files"};
    }
    RunEnd end;
    {
        pinwheel::Platform platform(pageOptions(&run));
        end.status = pinwheel::game::runGame(platform);
    }
    if (!player.disagreements().empty()) {
        end.disagreement = player.disagreements().front();
    }
    chdir(dataFolder);
    return end;
}

}  // namespace

extern "C" {

// Reads and checks the recording the page put at watchedRecordingPath, which the player calls
// `shownName`, and keeps it for the next run; answers why it cannot be watched, or "".
EMSCRIPTEN_KEEPALIVE const char* pinwheel_page_check_recording(const char* shownName) {
    static std::string problem;
    auto loaded = pinwheel::page::watchedRecording(shownName);
    std::error_code error;
    std::filesystem::remove(pinwheel::page::watchedRecordingPath, error);
    if (auto* why = std::get_if<std::string>(&loaded)) {
        problem = std::move(*why);
        recordingToWatch.reset();
        return problem.c_str();
    }
    recordingToWatch = std::get<pinwheel::recording::Recording>(std::move(loaded));
    problem.clear();
    return problem.c_str();
}

// Keeps `day` ("YYYY-MM-DD") for the next run, the daily game; answers why it cannot be one,
// or "".
EMSCRIPTEN_KEEPALIVE const char* pinwheel_page_choose_daily(const char* day) {
    dailyToPlay = pinwheel::daily::parseDay(day);
    return dailyToPlay ? "" : "not a day (YYYY-MM-DD)";
}
}

int main() {
    pinwheel_web_mount_storage();
    if (chdir(dataFolder) != 0) {
        return 1;
    }
    NextRun next = pinwheel_page_holds_first_run() != 0
                       ? static_cast<NextRun>(pinwheel_page_wait_for_next_run())
                       : NextRun::Play;
    for (;;) {
        if (next == NextRun::Watch && recordingToWatch) {
            const RunEnd end = watchOnce(std::move(*recordingToWatch));
            recordingToWatch.reset();
            pinwheel_page_ended(end.status, 1, end.disagreement.c_str());
        } else {
            const std::optional<pinwheel::daily::Day> daily =
                next == NextRun::Daily ? dailyToPlay : std::nullopt;
            dailyToPlay.reset();
            pinwheel_page_ended(playOnce(daily), 0, "");
        }
        next = static_cast<NextRun>(pinwheel_page_wait_for_next_run());
    }
}
