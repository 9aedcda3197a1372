#pragma once

// The page's recordings, in its memory file system: every live run is recorded as it goes, and
// the last one is kept (the one before it is removed) for the player to save under a name of
// its start; a recording the player gives the page to watch is put at one fixed place, never at
// a path of its own name, and read and checked there before anything runs.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/run_recording.h"

namespace pinwheel::page {

// Where the page puts a recording to watch.
inline constexpr const char* watchedRecordingPath = "/watched.rec";

// The recording of a live run, which its machines write into.
struct LiveRecording {
    std::optional<recording::RecordingWriter> writer;
    recording::RunRecording run;
    std::string path;       // in the memory file system
    std::string savedName;  // what the player's copy is called
};

// A new recording for a live run started now, its header written (with the daily line of
// `daily` where that names a day, "YYYY-MM-DD"), the last run's removed; none when it cannot be
// made (the run goes on unrecorded).
std::unique_ptr<LiveRecording> startLiveRecording(std::string_view daily = {});

// The recording at watchedRecordingPath, read whole and checked for a replay; or why it cannot
// be watched, in one line that names it `shownName` (the player's name of the file, only ever
// shown).
std::variant<recording::Recording, std::string> watchedRecording(std::string_view shownName);

}  // namespace pinwheel::page
