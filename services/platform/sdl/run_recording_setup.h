#pragma once

// Where a run of the real programs is recorded and what it replays, from the environment the
// launcher gives them:
//
//   PINWHEEL_RECORDINGS=DIR       the game records its run in DIR, one file per run named by
//                                 its start ("2026-12-24_15-21-50.rec"), the newest 100 kept
//                                 (recording_folder.h)
//   PINWHEEL_REPLAY=FILE          the run replays FILE at its own pace (watched in the window;
//                                 Esc stops it), the logo program too
//   PINWHEEL_RESUME=FILE          the game replays FILE at once and goes on live where it
//                                 stopped, recorded anew in PINWHEEL_RECORDINGS
//   PINWHEEL_RESUMABLE=FILE       the game only tells whether it can go on with FILE, and ends
//                                 before anything else: status 0 when it can
//   PINWHEEL_DAILY=YYYY-MM-DD     the game is that day's daily game: its clock starts at the
//                                 day's (platform/daily_game.h) and the recording says so
//
// The game hands the file it records into to the logo program (PINWHEEL_RECORDING_FILE), which
// writes its part into it. A recording that cannot be replayed is refused with one line on
// stderr and exit status 2, before anything is shown. One that cannot be gone on with (spoilt,
// of another version, of no game) is set aside, renamed (recording_folder.h), so that it is
// never offered again, with one line saying why and where it is kept; a resumed run then plays
// a new game, and the question ends with status 2. A recording whose game ended by itself
// stays as it is: there is nothing to go on with, and a new game starts too.

#include <optional>
#include <string>
#include <string_view>

#include "platform/run_recording.h"

namespace pinwheel::sdl {

struct RunRecordingSetup {
    std::optional<recording::RecordingWriter> writer;
    std::optional<recording::RecordingPlayer> player;
    recording::RunRecording run;
    // The day of a daily game this run plays live from its start, "YYYY-MM-DD"; empty if none.
    std::string dailyStart;

    // Where the environment asks only whether a recording can be gone on with, answers by the
    // exit status and ends the program.
    void answerIfAsked();
    // Reads and takes out of the environment what concerns this program, and puts back what
    // the program it starts needs.
    void fromEnvironment();
    recording::RunRecording* forMachines() {
        return run.writer != nullptr || run.player != nullptr ? &run : nullptr;
    }

    // Whether this program's replay went another way than its recording so far.
    bool replayDisagreed() const { return player && !player->disagreements().empty(); }
    // The child program `program`, which replayed its own part of a watched run as a process of
    // its own, said that its replay went another way: the run's replay did.
    void childReplayDisagreed(std::string_view program);

  private:
    void resume(const std::string& path, std::string& runLine);
};

}  // namespace pinwheel::sdl
