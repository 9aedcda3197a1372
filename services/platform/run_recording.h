#pragma once

// A run's recording as its machines meet it: where they write what comes in from outside, and
// the recording they replay instead of taking it from outside. The platform holds one for the
// run (platform.h, Platform::runRecording); the format is recording_format.h's.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/recording_format.h"

namespace pinwheel::recording {

// A recording file written a line at a time, each line in one write, so that a kill loses at
// most the line being written. A failure to write (a full disk) stops the recording, never the
// run; it is said once on stderr.
class RecordingWriter {
  public:
    // Takes over the open file descriptor.
    explicit RecordingWriter(int descriptor) : descriptor_(descriptor) {}
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    void write(std::string_view line);

  private:
    int descriptor_ = -1;
};

enum class ReplayPace {
    AsRecorded,  // at the machine's own pace: the virtual clock headless, real time in a window
    AtOnce,      // as fast as it can, showing and sounding nothing, then on live (a resumed run)
};

// The recording a run replays. Each program of the run takes the next tape of its name.
class RecordingPlayer {
  public:
    RecordingPlayer(Recording recording, ReplayPace pace)
        : recording_(std::move(recording)), pace_(pace) {}

    // The next tape of that program, none when the recording holds no more (or the run has
    // gone on live).
    const ProgramTape* takeTape(std::string_view program);
    ReplayPace pace() const { return pace_; }
    // A run replayed at once goes on live where its recording ends, and from then on takes
    // nothing more from it: a program it starts after that runs live from its start, as a
    // program of its own process does (the desktop's logo program), whatever part of it the
    // recording holds.
    void goLive() { live_ = true; }
    bool live() const { return live_; }
    const Recording& recording() const { return recording_; }

    // Where the replay went another way than the recording: a line each ("line 12: ...").
    void disagree(int line, const std::string& what);
    const std::vector<std::string>& disagreements() const { return disagreements_; }

  private:
    Recording recording_;
    ReplayPace pace_;
    bool live_ = false;
    std::size_t nextTape_ = 0;
    std::vector<std::string> disagreements_;
};

// What a recording file is to be used for: replayed as it was, every program of it ended; or
// resumed, the game not ended by itself.
enum class RecordingUse { Replay, Resume };

// The recording in the file at `path`, read whole and checked for that use; or why it cannot be
// had, in one line that names the file (and the line where it goes wrong).
std::variant<Recording, std::string> loadRecording(const std::string& path, RecordingUse use);

// A pause or a stall of one of the run's programs, as the run tells it (the headless runner's
// report): noted as it happened in a live run, passed in a replay.
struct RunNote {
    enum class Kind { Pause, Stall };
    Kind kind = Kind::Pause;
    std::string program;
    Nanoseconds at = 0;      // on that program's clock, since its start
    Nanoseconds length = 0;  // of real time
};

// What the machines of a run find on their platform.
struct RunRecording {
    RecordingWriter* writer = nullptr;  // where the run is recorded; none: it is not
    RecordingPlayer* player = nullptr;  // what the run replays; none: it is live
    std::vector<RunNote> notes = {};    // every program's pauses and stalls, in order
};

// The exit status of a replay that went another way than its recording.
inline constexpr int replayDisagreedStatus = 3;

// A program's exit status once its run has ended: `status`; or, where the run was a watched
// replay (at the recorded pace) that went another way than its recording, replayDisagreedStatus,
// each place where it did said on stderr in a line of its own, with the recording's line.
int statusAfterWatching(const RunRecording* run, int status);

}  // namespace pinwheel::recording
