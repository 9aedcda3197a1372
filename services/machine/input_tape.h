#pragma once

// A machine's part of its run's recording. In a live run it writes down what comes into the
// machine from outside as it comes: each key that goes down, each text file read, each move of
// the emulated clock up to the host's, the keys a child program hands back. In a replay it gives
// the same back at the same input points, and the machine takes nothing from outside; where the
// replay meets something else than the recording holds, it says so.
//
// Times are counted from the machine's start. An input point is counted at each of the
// machine's comparisons with the host's clock, at each wait and at each child start: the places
// where what comes from outside enters.
//
// It notes the pauses and the stalls of the host the pace took up, too: they change nothing in
// the run, and a replay passes the recording's on (into its own recording, and into the run's
// notes) as it comes to them, whatever lies between.

#include <optional>
#include <string>
#include <string_view>

#include "platform/run_recording.h"

namespace pinwheel {

class InputTape {
  public:
    // A tape for the program `program` of the run `run` (none: not recorded, not replayed),
    // started at `timeOfDay`.
    InputTape(recording::RunRecording* run, std::string_view program, Nanoseconds timeOfDay);

    // The time of day at the program's start: the host's, or the recording's in a replay.
    Nanoseconds timeOfDay() const { return timeOfDay_; }

    bool replaying() const { return tape_ != nullptr; }
    // Replaying as fast as it can, to go on live where the recording stops.
    bool replayingAtOnce() const {
        return replaying() && run_->player->pace() == recording::ReplayPace::AtOnce;
    }
    // Whether a replay at once has come to where the run goes on live: the end of the
    // recording, or the moment its window was closed.
    bool reachedLiveEnd() const;
    // The replay stops here: nothing more is taken from the recording or compared with it (but
    // the notes up to there). A resumed run goes on live (and is recorded on); a watched one ends.
    void stopReplaying();
    // A replay at once goes on live here: it stops, and the run's other programs, started from
    // now on, take nothing from the recording either.
    void goLive();

    // The next input point.
    void nextPoint();
    // Passes the moments written at this input point (in a replay): what the recording holds
    // after them comes after them in the run too.
    void passMomentsHere() { passMomentsUpTo(point_); }

    // A live run's inputs, written down.
    void keyDown(Nanoseconds at, KeyPress key);
    void fileRead(std::string_view name, std::string_view bytes);
    void clockMove(Nanoseconds to);
    void childEnd(ChildStart start, const KeyBuffer& keys);
    // Where the run has got to, written once a second of the emulated clock.
    void progress(Nanoseconds at);
    void windowClosed(Nanoseconds at);
    // The machine stood still, paused, for `length` of real time; the pace took up a stall of
    // the host `length` long. Noted in a live run only: a replay passes the recording's.
    void pause(Nanoseconds at, Nanoseconds length);
    void stall(Nanoseconds at, Nanoseconds length);
    // A value a replay must find again (a check in a replay).
    void check(std::string_view name, std::int64_t value);
    void end(int status, Nanoseconds at);

    // A replay's inputs at the current input point, each taken once: the next key, if it went
    // down by `moment`; and when the next key or close comes.
    std::optional<recording::KeyDown> replayedKey(Nanoseconds moment);
    std::optional<Nanoseconds> nextReplayedInputAt() const;
    std::optional<Nanoseconds> replayedClockMove();
    // The end of the child program started at the current input point.
    std::optional<recording::ChildEnd> replayedChildEnd();
    // The window's close, if it came by `moment`: when it came.
    std::optional<Nanoseconds> replayedWindowClose(Nanoseconds moment);
    // The bytes the recording holds for the next text file read, if it is this one.
    std::optional<std::string> replayedFile(std::string_view name);
    // How the child started at the current input point ended in the recording, if it did.
    const recording::ChildEnd* childEndHere() const;
    // A replay at once does not run the child again: its part of the recording goes on into
    // the new recording as it stands.
    void passOverChild(std::string_view program);

    // Says where the replay went another way than the recording.
    void disagree(const std::string& what);

  private:
    // The next entry that is not a note: the notes before it are passed as it is taken.
    const recording::Entry* next() const;
    std::size_t nextIndex() const;
    template <typename Event>
    const Event* nextAtPoint() const;
    // Takes the next entry; it goes on into the new recording of a replayed run.
    void take();
    void passMomentsUpTo(recording::InputPoint point);
    // The notes before the next entry that is not one, written on and told.
    void passNotes();
    void note(const recording::Event& event, std::string_view program);
    void write(const recording::Event& event);

    recording::RunRecording* run_ = nullptr;
    std::string program_;
    Nanoseconds timeOfDay_ = 0;
    const recording::ProgramTape* tape_ = nullptr;
    std::size_t nextEntry_ = 0;
    recording::InputPoint point_ = 0;
    Nanoseconds nextProgress_ = 0;
    bool ended_ = false;
    std::string line_;  // the line being written
};

}  // namespace pinwheel
