/*
 * Turns environment variables into the recording state of one run, and ends the process where a
 * recording is only asked about or cannot be replayed. Platform's constructor calls answerIfAsked
 * first, and fromEnvironment once video has started but before a window opens. The latter fills
 * player, writer and dailyStart, then points run at the first two. Those pointers aim into this
 * object's own optionals, so it must stay where it is afterwards.
 */
#include "platform/sdl/run_recording_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/daily_game.h"
#include "platform/sdl/recording_folder.h"

namespace pinwheel::sdl {

namespace {

constexpr const char* recordingsVariable = "PINWHEEL_RECORDINGS";
constexpr const char* recordingFileVariable = "PINWHEEL_RECORDING_FILE";
constexpr const char* replayVariable = "PINWHEEL_REPLAY";
constexpr const char* resumeVariable = "PINWHEEL_RESUME";
constexpr const char* resumableVariable = "PINWHEEL_RESUMABLE";
constexpr const char* dailyVariable = "PINWHEEL_DAILY";
constexpr std::size_t keptRecordings = 100;
constexpr int refusedStatus = 2;

// An unset variable and one set to nothing both come out empty, which callers take as not asked
// for.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The value is copied before the variable is removed, since getenv's pointer leads into the
// environment itself.
std::string takeVariable(const char* name) {
    std::string value = variable(name);
    ::unsetenv(name);
    return value;
}

// strftime returns the length written, or 0 where the text does not fit in the 64 bytes, which
// gives an empty string.
std::string localTime(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 64> text{};
    return {text.data(), std::strftime(text.data(), text.size(), format, &local)};
}

// Returns only with a recording in hand: a reason in its place is printed and ends the process, so
// callers check nothing.
recording::Recording loadOrRefuse(const std::string& path, recording::RecordingUse use) {
    auto loaded = recording::loadRecording(path, use);
    if (const auto* why = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "pinwheel: %s\n", why->c_str());
        std::exit(refusedStatus);
    }
    return std::get<recording::Recording>(std::move(loaded));
}

// The recording at `path` to go on with; none when it cannot be, which is said in one line, the
// file set aside unless its game ended by itself (then it is a whole recording, to be watched).
std::optional<recording::Recording> recordingToGoOnWith(const std::string& path) {
    auto loaded = recording::loadRecording(path, recording::RecordingUse::Resume);
    if (auto* recording = std::get_if<recording::Recording>(&loaded)) {
        return std::move(*recording);
    }
    const std::string& why = std::get<std::string>(loaded);
    // The file is loaded a second time for another use: refused for Resume but accepted for Replay
    // means it is whole and must not be renamed.
    const bool whole = std::holds_alternative<recording::Recording>(
        recording::loadRecording(path, recording::RecordingUse::Replay));
    if (whole) {
        std::fprintf(stderr, "pinwheel: %s; a new game starts\n", why.c_str());
        return std::nullopt;
    }
    std::error_code error;
    if (const std::optional<std::string> aside = setRecordingAside(path, error)) {
        std::fprintf(stderr, "pinwheel: %s; it is kept aside as %s, and a new game starts\n",
                     why.c_str(), aside->c_str());
    } else {
        std::fprintf(stderr, "pinwheel: %s (it cannot be set aside: %s); a new game starts\n",
                     why.c_str(), error.message().c_str());
    }
    return std::nullopt;
}

}  // namespace

void RunRecordingSetup::answerIfAsked() {
    const std::string resumable = takeVariable(resumableVariable);
    if (!resumable.empty()) {
        // Asking can change the disk, as a file that serves neither use is set aside here too.
        std::exit(recordingToGoOnWith(resumable) ? EXIT_SUCCESS : refusedStatus);
    }
}

void RunRecordingSetup::fromEnvironment() {
    const std::string folder = takeVariable(recordingsVariable);
    const std::string appendTo = takeVariable(recordingFileVariable);
    const std::string resumeFrom = takeVariable(resumeVariable);
    // Taken out, so the logo program keeps the clock as it is.
    const std::string day = takeVariable(dailyVariable);
    // Checked ahead of the replay branch, so a malformed day ends even a replay. Platform's
    // constructor dereferences parseDay(dailyStart) unchecked and relies on this.
    if (!day.empty() && !daily::parseDay(day)) {
        std::fprintf(stderr, "pinwheel: %s=%s is no day (YYYY-MM-DD)\n", dailyVariable,
                     day.c_str());
        std::exit(refusedStatus);
    }
    // Kept for the logo program, which replays its own part of the run.
    const std::string replay = variable(replayVariable);
    if (!replay.empty()) {
        player.emplace(loadOrRefuse(replay, recording::RecordingUse::Replay),
                       recording::ReplayPace::AsRecorded);
        run.player = &*player;
        return;  // watching a run records nothing
    }
    const std::time_t now = std::time(nullptr);
    std::string runLine = localTime(now, "%Y-%m-%d %H:%M:%S");
    // Must precede the daily line and the writer: it may fill player and replace runLine, and both
    // go into the new recording.
    if (!resumeFrom.empty()) {
        resume(resumeFrom, runLine);
    }
    // A resumed game's clock and day are its recording's.
    const std::string dailyLine = player ? player->recording().daily : day;
    // With a resumed game dailyStart stays empty, so Platform does not set the clock to a day's
    // start.
    if (!player) {
        dailyStart = day;
    }
    // A file handed over wins over the folder. Without O_CREAT it must already exist; if it does
    // not open, the run goes on unrecorded and the folder is not tried.
    if (!appendTo.empty()) {
        const int descriptor = ::open(appendTo.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (descriptor >= 0) {
            writer.emplace(descriptor);
        }
    } else if (!folder.empty()) {
        if (const std::optional<NewRecording> made =
                createRecording(folder, now, runLine, keptRecordings, dailyLine)) {
            writer.emplace(made->descriptor);
            ::setenv(recordingFileVariable, made->path.c_str(), 1);
        }
    }
    if (writer) {
        run.writer = &*writer;
    }
}

// Goes on with the run at `path`, which keeps its start in `runLine`; or plays a new game.
void RunRecordingSetup::resume(const std::string& path, std::string& runLine) {
    std::optional<recording::Recording> resumed = recordingToGoOnWith(path);
    if (!resumed) {
        return;
    }
    player.emplace(std::move(*resumed), recording::ReplayPace::AtOnce);
    run.player = &*player;
    // A recording without a start leaves runLine at the present time.
    if (!player->recording().started.empty()) {
        runLine = player->recording().started;
    }
}

void RunRecordingSetup::childReplayDisagreed(std::string_view program) {
    if (!player) {
        return;
    }
    int line = player->recording().lines;
    for (const recording::ProgramTape& tape : player->recording().programs) {
        if (tape.program == program) {
            line = tape.beginLine;
            break;
        }
    }
    player->disagree(line, std::string(program) + ": its replay went another way (said above)");
}

}  // namespace pinwheel::sdl
