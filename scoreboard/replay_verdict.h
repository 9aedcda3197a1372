#pragma once

// What a replay proves: from what the headless runner did with a recording (its exit, its
// report, the high-score file the game wrote), the verdict on the submission. Only what the
// replay itself wrote counts; the name sent with the submission only where the game asked for
// none.

#include <optional>
#include <string>

#include "store.h"

namespace pinwheel::scoreboard {

// How the runner's process ended, and what it left.
struct ReplayRun {
    enum class End {
        Exited,
        OverItsLimits,  // killed for its time, or stopped by its processor or memory limit
        NotRun,         // the server could not start it (its own fault, not the recording's)
    };
    End end = End::NotRun;
    int exitStatus = -1;
    std::string report;        // report.json as the runner wrote it
    std::string table;         // hscore.sco as the replay left it; empty when never written
    std::string errors;        // the runner's stderr
    Milliseconds runTime = 0;  // of the wall clock
    double processorSeconds = 0;
};

// The verdict on a claimed submission. `receivedAt` places a daily game in its day's table only
// when it was sent on its day (a day either side, for the time zones).
Verdict judgeReplay(const ReplayRun& run, const std::optional<std::string>& givenName,
                    Milliseconds receivedAt);

}  // namespace pinwheel::scoreboard
