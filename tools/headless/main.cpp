// headless: runs the game or the logo program on the headless platform, in the current
// directory, with a virtual clock and scripted keys, and writes what it showed and sounded.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "game.h"
#include "key_script.h"
#include "machine/program_entry.h"
#include "platform/headless/headless_platform.h"
#include "prelude.h"
#include "recording_files.h"
#include "run_records.h"
#include "run_video.h"
#include "runner_options.h"

namespace pinwheel::runner {

namespace {

// Also returned when an output cannot be written, not only for bad options.
constexpr int usageStatus = 2;
// A replay that went another way than its recording (what it met is said on stderr).
constexpr int replayDisagreedStatus = 3;
// Time for the program to react to the last key, or to go on past a replay's end, when no end is
// given.
constexpr Nanoseconds defaultRunAfterLastKey = 60 * nanosecondsPerSecond;

// Each program that ends during the run leaves its record here.
std::vector<ProgramRecord> programRecords;

// Copies what the report needs out of the machine, because both callers destroy theirs on
// returning. The calls are indexed by the numeric value of Operation.
ProgramRecord recordOf(std::string name, const Machine& machine, int status) {
    ProgramRecord record{std::move(name),           status, std::nullopt, {}, std::nullopt,
                         machine.endedFromOutside()};
    if (machine.reportedError()) {
        record.fatalMessage = std::string(messageText(machine.reportedError()->message()));
    }
    for (std::size_t index = 0; index < operationCount; ++index) {
        record.calls[index] = machine.callCount(static_cast<Operation>(index));
    }
    return record;
}

// Has the plain signature an embedded program needs, so its result goes to programRecords and only
// the status is returned. It serves both as the main program and as one embedded in the game's
// platform.
int runPreludeRecorded(Platform& platform) {
    Machine machine(platform, prelude::programName);
    const int status = runProgram(machine, [&] { prelude::playPrelude(machine); });
    programRecords.push_back(recordOf("prelude", machine, status));
    return status;
}

// The record is added once the game has ended, so a prelude that ran within it already stands
// before it and the game's own record is the last. The score, level and rank are read from the
// state the game left behind.
int runGameRecorded(Platform& platform) {
    Machine machine(platform, game::programName);
    auto game = std::make_unique<game::Game>(machine);
    const int status = game::playGame(machine, *game);
    programRecords.push_back(recordOf("game", machine, status));
    const game::GameState& state = game->state;
    programRecords.back().game =
        GameResult{static_cast<std::int64_t>(state.score), static_cast<std::int64_t>(state.level),
                   state.gameOver != 0, static_cast<int>(state.newRank)};
    return status;
}

constexpr std::array<EmbeddedProgram, 1> embeddedPrelude = {{{"prelude", runPreludeRecorded}}};

// Returns the time of the latest key, or 0 for an empty script. Taking the maximum means the order
// of the keys does not matter: keys at 500 ms and then 200 ms give 500 ms. Script errors become
// UsageError, which main reports with the usage status.
Nanoseconds scriptKeys(Platform& platform, const std::string& file) {
    std::ifstream script(file);
    if (!script) {
        throw UsageError("--keys: cannot read \"" + file + "\"");
    }
    std::vector<ScriptedKey> keys;
    try {
        keys = readKeyScript(script);
    } catch (const KeyScriptError& error) {
        throw UsageError("--keys " + file + ": " + error.what());
    }
    Nanoseconds last = 0;
    for (const ScriptedKey& key : keys) {
        headless::scriptKey(platform, key.at, key.key);
        last = std::max(last, key.at);
    }
    return last;
}

// A moment without a time means the last frame. A timed one must match exactly, which works
// because run() requested a frame at that same time beforehand; null means that no such frame was
// made.
const headless::PresentedFrame* frameAt(Platform& platform, const Moment& moment) {
    if (!moment.at) {
        return headless::lastFrame(platform);
    }
    for (const headless::PresentedFrame& frame : headless::requestedFrames(platform)) {
        if (frame.at == *moment.at) {
            return &frame;
        }
    }
    return nullptr;
}

// A failed output does not stop the others: each failure is named on stderr and the result is
// false if there was one.
bool writeOutputs(Platform& platform, const RunnerOptions& options, const std::string& daily,
                  bool cutOff) {
    bool written = true;
    const auto fail = [&](const std::string& what) {
        std::cerr << "headless: cannot write " << what << '\n';
        written = false;
    };
    const auto eachMoment = [&](const std::vector<Moment>& moments, auto write) {
        for (const Moment& moment : moments) {
            const headless::PresentedFrame* frame = frameAt(platform, moment);
            // No frame, a frame without pixels and a failed write are all reported alike, under
            // the name of the file that was wanted.
            if (frame == nullptr || frame->pixels.empty() || !write(moment.file, *frame)) {
                fail(moment.file);
            }
        }
    };
    eachMoment(options.shots, writeShot);
    eachMoment(options.dumps, writeDump);
    if (!options.tonesFile.empty() &&
        !writeTones(options.tonesFile, headless::tonesAsHeard(platform))) {
        fail(options.tonesFile);
    }
    if (!options.reportFile.empty() &&
        !writeReport(options.reportFile, programRecords,
                     {platform.now(), cutOff, daily, platform.runRecording()->notes})) {
        fail(options.reportFile);
    }
    return written;
}

// The run's recordings: the one it replays, read and checked before anything is written, and
// the one it writes.
struct RunRecordings {
    // `run` holds pointers to the player and the writer inside this same object, so it must not be
    // copied or moved once they are set. run() declares it before the platform, which is given a
    // pointer to `run` and is therefore destroyed first.
    std::optional<recording::RecordingPlayer> player;
    std::optional<recording::RecordingWriter> writer;
    bool recorded = false;
    recording::RunRecording run;

    explicit RunRecordings(const RunnerOptions& options) : recorded(!options.recordFile.empty()) {
        if (!options.replayFile.empty()) {
            player.emplace(
                loadRecording(options.replayFile, options.resume),
                options.resume ? recording::ReplayPace::AtOnce : recording::ReplayPace::AsRecorded);
            run.player = &*player;
        }
    }
    // The recording written, made once every other output could be opened.
    void startRecording(const RunnerOptions& options) {
        if (recorded) {
            // A recording made during a replay keeps the start text of the one it replays, instead
            // of taking this run's clock.
            const std::string started = player ? player->recording().started
                                               : "headless " + clockText(options.startTimeOfDay);
            writer.emplace(createRecordingFile(options.recordFile, started, daily(options)));
            run.writer = &*writer;
        }
    }
    // Always: a run neither recorded nor replayed still notes its pauses and stalls.
    recording::RunRecording* forPlatform() { return &run; }
    // The day of a daily game: the recording's for a replay, else the options'.
    std::string daily(const RunnerOptions& options) const {
        return player ? player->recording().daily : options.daily;
    }
    // Where a replay of the whole run ends by itself; none for a live run.
    std::optional<Nanoseconds> replayEnd() const {
        // A resumed run replays at once and then goes on live, so the recording's end is not its
        // own.
        if (!player || run.player->pace() != recording::ReplayPace::AsRecorded) {
            return std::nullopt;
        }
        return player->recording().programs.front().end->at;
    }
    // Counts in hundredths of a second, dropping the rest: 3,723,450 ms is 372,345 hundredths,
    // which gives 01:02:03.45.
    static std::string clockText(Nanoseconds timeOfDay) {
        const long long hundredths = timeOfDay / (10 * nanosecondsPerMillisecond);
        char text[48];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", hundredths / 360'000,
                      hundredths / 6'000 % 60, hundredths / 100 % 60, hundredths % 100);
        return text;
    }
};
// The video follows the run from its start, one frame at each refresh of the machine.
std::unique_ptr<RunVideo> startVideo(Platform& platform, const RunnerOptions& options) {
    if (!options.video) {
        return nullptr;
    }
    // Divides as doubles and rounds: an interval of 16,700,000 ns is 59.88 a second and gives 60,
    // where integer division would give 59.
    const auto framesPerSecond = static_cast<int>(
        std::lround(static_cast<double>(nanosecondsPerSecond) / platform.refreshInterval()));
    try {
        auto video = std::make_unique<RunVideo>(options.video->file, options.video->container,
                                                framesPerSecond);
        video->follow(platform);
        return video;
    } catch (const VideoError& error) {
        throw UsageError(std::string("--video: ") + error.what());
    }
}

// No video counts as success, so the caller need not ask whether one was wanted.
bool finishVideo(RunVideo* video) {
    if (!video) {
        return true;
    }
    if (const std::optional<std::string> failure = video->finish()) {
        std::cerr << "headless: " << *failure << '\n';
        return false;
    }
    return true;
}

int run(const RunnerOptions& options) {
    RunRecordings recordings(options);
    PlatformOptions platformOptions;
    platformOptions.startTimeOfDay = options.startTimeOfDay;
    if (options.prelude) {
        platformOptions.embeddedPrograms = embeddedPrelude;
    }
    platformOptions.recording = recordings.forPlatform();
    Platform platform(platformOptions);
    const Nanoseconds lastKey =
        options.keysFile.empty() ? 0 : scriptKeys(platform, options.keysFile);
    for (const Interruption& pause : options.pauses) {
        headless::pauseAt(platform, pause.at, pause.length);
    }
    for (const Interruption& stall : options.stalls) {
        headless::stallAt(platform, stall.at, stall.length);
    }
    // A given end is used as it is. Otherwise the extra minute is added to the replay's end, or
    // for lack of one to the last key: a last key at 5 s ends the run at 65 s.
    const Nanoseconds until =
        options.until.value_or(recordings.replayEnd().value_or(lastKey) + defaultRunAfterLastKey);
    headless::endRunAt(platform, until);
    // Timed frames have to be requested before the program runs, since frameAt only looks them up
    // afterwards. Moments without a time need no request.
    for (const auto* moments : {&options.shots, &options.dumps}) {
        for (const Moment& moment : *moments) {
            if (moment.at) {
                headless::requestFrameAt(platform, *moment.at);
            }
        }
    }
    const std::unique_ptr<RunVideo> video = startVideo(platform, options);
    recordings.startRecording(options);
    const int status =
        options.program == Program::Game ? runGameRecorded(platform) : runPreludeRecorded(platform);
    headless::finishRequests(platform);
    // Cut off: ended from outside, as --until ends a live run, and as a replay ends where its
    // recorded run was (the same report as the run it replays).
    const bool cutOff = programRecords.back().endedFromOutside;
    // The video is finished first and its result kept, so that a failure there does not keep the
    // other outputs from being written.
    const bool videoWritten = finishVideo(video.get());
    if (!writeOutputs(platform, options, recordings.daily(options), cutOff) || !videoWritten) {
        return usageStatus;
    }
    // Reached only when every output was written: a write failure outranks a disagreement, and a
    // disagreement outranks the program's own status.
    if (recordings.player && !recordings.player->disagreements().empty()) {
        for (const std::string& disagreement : recordings.player->disagreements()) {
            std::cerr << "headless: the replay went another way than " << options.replayFile << ", "
                      << disagreement << '\n';
        }
        return replayDisagreedStatus;
    }
    return status;
}

}  // namespace

}  // namespace pinwheel::runner

int main(int argc, char** argv) {
    using namespace pinwheel::runner;
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << runnerUsage << '\n';
        return 0;
    }
    try {
        // The range starts past argv[0], so the parser sees only the options.
        const RunnerOptions options = parseRunnerOptions({argv + 1, argv + argc});
        return run(options);
    } catch (const UsageError& error) {
        std::cerr << "headless: " << error.what() << " (headless --help tells the options)\n";
        return usageStatus;
    } catch (const RecordingRefused& refused) {
        std::cerr << "headless: " << refused.what() << '\n';
        return usageStatus;
    }
}
