/*
 * Sets up the file a live run is recorded into, and loads the one a player wants to watch.
 * startLiveRecording clears the last recording, opens a file named after the local start time,
 * writes its header and links the run to the writer. watchedRecording loads from the fixed path
 * and rewords a failure for the player.
 */
#include "page_recordings.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace pinwheel::page {

namespace {

constexpr const char* recordingsFolder = "/recordings";
constexpr std::string_view savedNamePrefix = "pinwheel-";
constexpr std::string_view recordingExtension = ".rec";

// strftime returns the length, 19 for both formats used here; text that did not fit the 64 bytes
// would give an empty string.
std::string localTime(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 64> text{};
    return {text.data(), std::strftime(text.data(), text.size(), format, &local)};
}

}  // namespace

std::unique_ptr<LiveRecording> startLiveRecording(std::string_view daily) {
    std::error_code error;
    std::filesystem::remove_all(recordingsFolder, error);
    std::filesystem::create_directories(recordingsFolder, error);
    // Taken once, so that the file's name and its header give the same second.
    const std::time_t now = std::time(nullptr);
    const std::string stem = localTime(now, "%Y-%m-%d_%H-%M-%S");
    auto live = std::make_unique<LiveRecording>();
    live->path = std::string(recordingsFolder) + "/" + stem + std::string(recordingExtension);
    live->savedName = std::string(savedNamePrefix) + stem + std::string(recordingExtension);
    const int descriptor =
        ::open(live->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (descriptor < 0) {
        std::perror("pinwheel: no recording of this run");
        return nullptr;
    }
    live->writer.emplace(descriptor);
    live->writer->write(recording::headerLines(localTime(now, "%Y-%m-%d %H:%M:%S"), daily));
    // `run` points into its own LiveRecording, so that object must stay in place and outlive the
    // run; the unique_ptr holding it may be moved.
    live->run.writer = &*live->writer;
    return live;
}

std::variant<recording::Recording, std::string> watchedRecording(std::string_view shownName) {
    auto loaded = recording::loadRecording(watchedRecordingPath, recording::RecordingUse::Replay);
    if (auto* why = std::get_if<std::string>(&loaded)) {
        // The reader names the file by its path; the player knows it by its own name.
        const std::string_view path = watchedRecordingPath;
        // Only a leading path is swapped, and in place, so `loaded` carries the new wording out.
        if (why->starts_with(path)) {
            why->replace(0, path.size(), shownName);
        }
    }
    return loaded;
}

}  // namespace pinwheel::page
