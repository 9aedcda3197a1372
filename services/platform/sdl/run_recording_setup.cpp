/*
 * Sets up a run's recording and replay from the environment variables named below.
 * fromEnvironment() drives it: it takes the variables, and a replay then ends the work early,
 * while a resume loads its recording and goes on to choose the file to write. createRecording()
 * claims a fresh file named by the start time, writes its header and prunes the folder. The path
 * of a file made here goes back into the environment for programs started later.
 */
#include "platform/sdl/run_recording_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace pinwheel::sdl {

namespace {

constexpr const char* recordingsVariable = "PINWHEEL_RECORDINGS";
constexpr const char* recordingFileVariable = "PINWHEEL_RECORDING_FILE";
constexpr const char* replayVariable = "PINWHEEL_REPLAY";
constexpr const char* resumeVariable = "PINWHEEL_RESUME";
constexpr std::size_t keptRecordings = 100;
constexpr int refusedStatus = 2;
constexpr std::string_view recordingExtension = ".rec";
// Runs started in the same second are told apart by a number after the time.
constexpr int namesTriedPerSecond = 100;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The value is copied before the unset, as the pointer from getenv() may not outlive it. An unset
// variable and an empty one both give an empty string.
std::string takeVariable(const char* name) {
    std::string value = variable(name);
    ::unsetenv(name);
    return value;
}

// A text that does not fit the 64 bytes with its ending zero comes back empty, as strftime() then
// returns 0.
std::string localTime(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 64> text{};
    return {text.data(), std::strftime(text.data(), text.size(), format, &local)};
}

// Returns only with a loaded recording: a string in the variant is the reason for a refusal, and
// the process ends here.
recording::Recording loadOrRefuse(const std::string& path, recording::RecordingUse use) {
    auto loaded = recording::loadRecording(path, use);
    if (const auto* why = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "pinwheel: %s\n", why->c_str());
        std::exit(refusedStatus);
    }
    return std::get<recording::Recording>(std::move(loaded));
}

// The recordings in `folder` beyond the newest `keep` go; their names sort as their starts do.
void removeOldest(const std::filesystem::path& folder, std::size_t keep) {
    std::error_code error;
    std::vector<std::filesystem::path> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == recordingExtension) {
            recordings.push_back(entry.path());
        }
    }
    if (recordings.size() <= keep) {
        return;
    }
    std::sort(recordings.begin(), recordings.end());
    // The sum avoids an unsigned subtraction. With 103 recordings and 100 to keep, indexes 0, 1
    // and 2 go.
    for (std::size_t index = 0; index + keep < recordings.size(); ++index) {
        std::filesystem::remove(recordings[index], error);
    }
}

}  // namespace

std::optional<NewRecording> createRecording(const std::string& folder, std::time_t started,
                                            const std::string& runLine, std::size_t keep) {
    std::error_code error;
    // The error is not looked at: without the folder the open below fails and its reason is
    // reported.
    std::filesystem::create_directories(folder, error);
    const std::string stem = localTime(started, "%Y-%m-%d_%H-%M-%S");
    for (int attempt = 1; attempt <= namesTriedPerSecond; ++attempt) {
        const std::string name = stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) +
                                 std::string(recordingExtension);
        const std::string path = (std::filesystem::path(folder) / name).string();
        // O_EXCL makes finding a free name and taking it one step, so two runs started in one
        // second cannot share a file: the second gets "-2" before the extension. O_APPEND puts
        // each write at the file's end, even when another program has written there since.
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (descriptor < 0 && errno == EEXIST) {
            continue;
        }
        if (descriptor < 0) {
            break;
        }
        const std::string header = recording::headerLines(runLine);
        [[maybe_unused]] const ssize_t written = ::write(descriptor, header.data(), header.size());
        // Done once the new file exists, so that it counts towards `keep`.
        removeOldest(folder, keep);
        return NewRecording{descriptor, path};
    }
    std::fprintf(stderr, "pinwheel: no recording of this run in %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return std::nullopt;
}

void RunRecordingSetup::fromEnvironment() {
    const std::string folder = takeVariable(recordingsVariable);
    const std::string appendTo = takeVariable(recordingFileVariable);
    const std::string resume = takeVariable(resumeVariable);
    // Kept for the logo program, which replays its own part of the run.
    const std::string replay = variable(replayVariable);
    if (!replay.empty()) {
        player.emplace(loadOrRefuse(replay, recording::RecordingUse::Replay),
                       recording::ReplayPace::AsRecorded);
        // This points into the object's own optional, as run.writer does below, so the object must
        // stay in place while `run` is used.
        run.player = &*player;
        return;  // watching a run records nothing
    }
    const std::time_t now = std::time(nullptr);
    std::string runLine = localTime(now, "%Y-%m-%d %H:%M:%S");
    if (!resume.empty()) {
        player.emplace(loadOrRefuse(resume, recording::RecordingUse::Resume),
                       recording::ReplayPace::AtOnce);
        run.player = &*player;
        // The new file's header carries the start of the run resumed, while its name comes from
        // the present time.
        runLine = player->recording().started;
    }
    // A file handed over comes before a folder and must already exist, as it is opened without
    // O_CREAT.
    if (!appendTo.empty()) {
        const int descriptor = ::open(appendTo.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (descriptor >= 0) {
            writer.emplace(descriptor);
        }
    } else if (!folder.empty()) {
        if (const std::optional<NewRecording> made =
                createRecording(folder, now, runLine, keptRecordings)) {
            writer.emplace(made->descriptor);
            ::setenv(recordingFileVariable, made->path.c_str(), 1);
        }
    }
    if (writer) {
        run.writer = &*writer;
    }
}

}  // namespace pinwheel::sdl
