// A replay of a run's recording: the machine takes its inputs from the recording at the input
// points they came at, and nothing from outside but the window's close; replayed at once, it
// shows, sounds and sleeps nothing until it comes to the recording's end and goes on live there.

#include <algorithm>
#include <limits>

#include "machine/machine.h"
#include "platform/key_codes.h"

namespace pinwheel {

namespace {

constexpr Nanoseconds forever = std::numeric_limits<Nanoseconds>::max();

}  // namespace

void Machine::enterInputPoint() {
    const bool atOnce = tape_.replayingAtOnce();
    tape_.nextPoint();
    // At the recording's end, or where this run went another way, a resumed run goes on live.
    if (atOnce && (!tape_.replaying() || tape_.reachedLiveEnd())) {
        goLive();
    }
}

// A recording that stops within an input point (a kill after a moment written there, or between
// two checks) ends before what the program takes in next at it: a file it reads, a value it
// checks. The run goes on live there, and takes that from outside.
void Machine::goLiveIfRecordingEndsHere() {
    if (!tape_.replayingAtOnce()) {
        return;
    }
    tape_.passMomentsHere();
    if (tape_.reachedLiveEnd()) {
        goLive();
    }
}

void Machine::goLive() {
    tape_.goLive();
    hostOffset_ = platform_.now() - emulatedTime_;
    lastLag_ = 0;
    surface_.changed = true;  // the picture as the replay left it, shown at once
    lastPresent_ = platform_.now() - refreshInterval_;
}

std::optional<Nanoseconds> Machine::pumpReplayedEvents(Nanoseconds moment) {
    std::optional<Nanoseconds> firstKey;
    while (const std::optional<recording::KeyDown> key = tape_.replayedKey(moment - startTime_)) {
        keys_.push(key->key);
        firstKey = firstKey.value_or(startTime_ + key->at);
    }
    if (tape_.replayingAtOnce() && tape_.reachedLiveEnd()) {
        goLive();  // where the window was closed, the resumed run goes on
    } else if (const std::optional<Nanoseconds> closed =
                   tape_.replayedWindowClose(moment - startTime_)) {
        endAtClose(startTime_ + *closed);
    }
    takeLiveEventsWhileReplaying();
    return firstKey;
}

void Machine::takeLiveEventsWhileReplaying() {
    InputEvent event;
    while (platform_.nextEvent(event)) {
        const bool escape = event.kind == InputKind::Key && event.key.character == keys::escape;
        const bool stops =
            event.kind == InputKind::WindowClosed || (!tape_.replayingAtOnce() && escape);
        if (stops) {
            tape_.stopReplaying();
            platform_.endRun();  // the game that started the logo program stops watching too
            endedFromOutside_ = true;
            throw ProgramEnd{0};
        }
    }
}

// The replay takes every key of this input point at once, and the emulated clock moves on to
// where the wait ended in the recorded run.
bool Machine::idleAtOnce(Nanoseconds deadline, WakeOn wake) {
    const std::optional<Nanoseconds> firstKey = pumpReplayedEvents(forever);
    const bool keyEnds = firstKey && wake == WakeOn::DeadlineOrInput;
    if (!keyEnds && deadline == forever) {
        // The recorded run took a key here that the recording does not hold: it stops here.
        goLive();
        return idleInRealTime(deadline, wake);
    }
    emulatedTime_ = std::max(emulatedTime_, keyEnds ? *firstKey : deadline);
    return keyEnds;
}

}  // namespace pinwheel
