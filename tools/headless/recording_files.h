#pragma once

// The runner's recordings: the one a run writes (--record) and the one it replays (--replay,
// --resume), read whole and checked before the run starts, so that a recording that cannot be
// replayed stops the runner before it has written anything.

#include <stdexcept>
#include <string>

#include "platform/run_recording.h"

namespace pinwheel::runner {

// A recording that cannot be replayed, or a file that cannot be written; what() says so in one
// line.
class RecordingRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The recording at `path`, whole. To be replayed as it was (`resume` false) every program of it
// must have ended; to be resumed, the game must not have ended by itself.
recording::Recording loadRecording(const std::string& path, bool resume);

// A new recording at `path` (replacing one there), its header written: the run started at
// `started`, the daily game of `daily` where that names a day.
int createRecordingFile(const std::string& path, const std::string& started,
                        const std::string& daily);

}  // namespace pinwheel::runner
