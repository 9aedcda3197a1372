#pragma once

// Where a run of the real programs is recorded and what it replays, from the environment the
// launcher gives them:
//
//   PINWHEEL_RECORDINGS=DIR       the game records its run in DIR, one file per run named by
//                                 its start ("2026-12-24_15-21-50.rec"), the newest 100 kept
//   PINWHEEL_REPLAY=FILE          the run replays FILE at its own pace (watched in the window;
//                                 Esc stops it), the logo program too
//   PINWHEEL_RESUME=FILE          the game replays FILE at once and goes on live where it
//                                 stopped, recorded anew in PINWHEEL_RECORDINGS
//
// The game hands the file it records into to the logo program (PINWHEEL_RECORDING_FILE), which
// writes its part into it. A recording that cannot be replayed or resumed is refused with one
// line on stderr and exit status 2, before anything is shown.

#include <ctime>
#include <optional>
#include <string>

#include "platform/run_recording.h"

namespace pinwheel::sdl {

struct RunRecordingSetup {
    std::optional<recording::RecordingWriter> writer;
    std::optional<recording::RecordingPlayer> player;
    recording::RunRecording run;

    // Reads and takes out of the environment what concerns this program, and puts back what
    // the program it starts needs.
    void fromEnvironment();
    recording::RunRecording* forMachines() {
        return run.writer != nullptr || run.player != nullptr ? &run : nullptr;
    }
};

// A new recording file in `folder` (made if missing) named by the local time `started`, its
// header written, and the oldest beyond the newest `keep` removed; none when it cannot be made
// (said on stderr: the run goes on unrecorded).
struct NewRecording {
    int descriptor = -1;
    std::string path;
};
std::optional<NewRecording> createRecording(const std::string& folder, std::time_t started,
                                            const std::string& runLine, std::size_t keep);

}  // namespace pinwheel::sdl
