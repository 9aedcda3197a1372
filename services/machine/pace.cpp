// The machine pace: the emulated clock that every operation's cost advances, the sleeps that keep
// it level with real time, and presentation of the surface from those sleeps.

#include <algorithm>
#include <limits>
#include <optional>

#include "machine/machine.h"

namespace pinwheel {

namespace {

// How often, in emulated time, the machine compares its clock with real time and reads input;
// so the emulated clock runs at most about this far ahead of real time. A key wakes the machine
// at once, whatever its lead.
constexpr Nanoseconds syncInterval = 10 * nanosecondsPerMillisecond;
// Shorter leads are left to the next comparison rather than slept off (the platform's waits
// for events count in milliseconds).
constexpr Nanoseconds shortestSleep = nanosecondsPerMillisecond;
// Behind real time by more than this (a busy host), the emulated clock moves up to real time
// instead of racing to catch up.
constexpr Nanoseconds catchUpLimit = 50 * nanosecondsPerMillisecond;
// A lag that grows by more than catchUpLimit from one comparison to the next is a stall of the
// host (a cold disk, a busy machine, a suspended process), not a slow one: up to this long, the
// machine takes it up as time that never passed for it, so that nothing it counts (the speed
// calibration's passes in one second of its clock, a turn) is cut short. A longer stall moves
// the emulated clock up to real time.
constexpr Nanoseconds longestStallTakenUp = 2 * nanosecondsPerSecond;
// A key's answer is shown without waiting for the next refresh: a millisecond after the key
// went down (time for a few passes of a program's loop to read it and draw what it does), and
// again each millisecond after while the answer may still be drawing, for a few.
constexpr Nanoseconds keyAnswerDelay = nanosecondsPerMillisecond;
constexpr Nanoseconds keyAnswerWindow = 4 * nanosecondsPerMillisecond;

}  // namespace

void Machine::synchronise() {
    enterInputPoint();
    pumpEvents(comparisonMoment());
    if (tape_.replaying()) {
        if (const std::optional<Nanoseconds> to = tape_.replayedClockMove()) {
            emulatedTime_ = startTime_ + *to;
        }
    }
    if (inRealTime()) {
        const Nanoseconds platformNow = platform_.now();
        presentIfDue(platformNow);
        const Nanoseconds lag = hostTime() - emulatedTime_;
        if (-lag > shortestSleep && !runsOnToPresent(platformNow)) {
            sleepOffLead();
            lastLag_ = 0;
        } else if (tape_.replaying()) {
            // Its clock moves only as recorded: a lag that running on makes up (a sleep that
            // ended late) is made up, as in a live run; a longer one is taken up as time that
            // never passed for it.
            if (lag > catchUpLimit) {
                hostOffset_ += lag;
            }
        } else {
            keepUpWithHost(lag);
        }
    }
    if (tape_.replaying()) {
        pumpEvents(emulatedTime_);  // what this comparison took that a slower host came to late
    }
    tape_.progress(sinceStart());
    nextSync_ = emulatedTime_ + syncInterval;
}

// A key taken at a comparison went down by the host's time, and by the emulated clock's at the
// latest; a replay gives it back at the same moment of its comparison.
Nanoseconds Machine::comparisonMoment() {
    return inRealTime() ? std::min(hostTime(), emulatedTime_) : emulatedTime_;
}

// While the program waits for a key (or a line) a stall has nothing to cut short, and the
// platform may rest until a key comes (the web page does): the clock moves up to real time.
void Machine::keepUpWithHost(Nanoseconds lag) {
    const Nanoseconds growth = lag - lastLag_;
    const bool running = toldWait_ == ProgramWait::Nothing;
    if (running && growth > catchUpLimit && growth <= longestStallTakenUp) {
        hostOffset_ += growth;
        lag -= growth;
        tape_.stall(sinceStart(), growth);
    }
    if (lag > catchUpLimit) {
        emulatedTime_ += lag;
        tape_.clockMove(sinceStart());
        lag = 0;
    }
    lastLag_ = std::max<Nanoseconds>(lag, 0);
}

// Whether the lead may grow until the next present rather than be slept off now: a sleep that
// ended before the present would wake the host once more in the frame. So a program that draws
// as it runs wakes the host once a frame, and its lead stays under a refresh and a sync
// interval.
bool Machine::runsOnToPresent(Nanoseconds platformNow) const {
    const Nanoseconds due = nextPresentDue(platformNow);
    return due != std::numeric_limits<Nanoseconds>::max() && hostDeadline(emulatedTime_) < due;
}

// Sleeps off the emulated clock's lead. A key ends the sleep, so that the program reads it and
// draws its answer at once; so does a present when the lead left is short, so that a running
// program wakes the host about once a frame rather than once a frame and once a comparison. What
// is left of the lead is slept at the next comparison, so it stays under two sync intervals
// (and one more after a key).
void Machine::sleepOffLead() {
    for (;;) {
        if (emulatedTime_ - hostTime() <= shortestSleep) {
            return;
        }
        const Nanoseconds platformNow = platform_.now();
        platform_.sleepUntil(std::min({hostDeadline(emulatedTime_), nextPresentDue(platformNow),
                                       nextReplayedInput()}),
                             WakeOn::DeadlineOrInput);
        if (pumpEvents(comparisonMoment())) {
            return;
        }
        const Nanoseconds woke = platform_.now();
        if (presentIfDue(woke) && hostDeadline(emulatedTime_) - woke <= syncInterval) {
            return;
        }
    }
}

bool Machine::idleUntil(Nanoseconds deadline, WakeOn wake) {
    enterInputPoint();
    const bool keyEnded =
        inRealTime() ? idleInRealTime(deadline, wake) : idleAtOnce(deadline, wake);
    if (tape_.replaying()) {
        if (const std::optional<Nanoseconds> to = tape_.replayedClockMove()) {
            emulatedTime_ = std::max(emulatedTime_, startTime_ + *to);
        }
    }
    nextSync_ = emulatedTime_ + syncInterval;
    return keyEnded;
}

bool Machine::idleInRealTime(Nanoseconds deadline, WakeOn wake) {
    std::optional<Nanoseconds> firstKey;
    for (;;) {
        const Nanoseconds real = hostTime();
        // The emulated clock runs with the host's while the machine waits.
        const Nanoseconds moment = std::max(emulatedTime_, std::min(real, deadline));
        const std::optional<Nanoseconds> key = pumpEvents(moment);
        firstKey = firstKey ? firstKey : key;
        if (firstKey && wake == WakeOn::DeadlineOrInput) {
            emulatedTime_ = std::max(emulatedTime_, *firstKey);
            return true;
        }
        if (real >= deadline) {
            break;
        }
        const Nanoseconds platformNow = platform_.now();
        presentIfDue(platformNow);
        // The platform wakes for input in any case, so that keys reach the buffer as they come
        // and a closed window ends the program at once.
        const Nanoseconds wakeAt =
            std::min({hostDeadline(deadline), nextPresentDue(platformNow), nextReplayedInput()});
        platform_.sleepUntil(wakeAt, WakeOn::DeadlineOrInput);
        if (deadline != std::numeric_limits<Nanoseconds>::max()) {
            takeUpStallInWait(wakeAt);
        }
    }
    emulatedTime_ = std::max(emulatedTime_, deadline);
    if (!tape_.replaying() && hostTime() - emulatedTime_ > catchUpLimit) {
        // A stall too long to take up ended the wait: the clock moves up to real time here, so
        // that the next wait does not end at once to make up for it.
        emulatedTime_ = hostTime();
        tape_.clockMove(sinceStart());
    }
    lastLag_ = 0;
    return false;
}

// A timed wait (a pause, a tone's wait) counts time on the emulated clock as a running program
// does, so a stall of the host, which shows as a sleep that ends late, is taken up as time that
// never passed: the wait then lasts its whole length after the stall, and the waits after it
// theirs (left behind, the clock would have them end at once to catch up). A stall longer than
// a running program takes up moves the clock on instead, as there; a replay takes every stall up,
// its clock moving only as recorded.
void Machine::takeUpStallInWait(Nanoseconds wakeAt) {
    const Nanoseconds late = platform_.now() - wakeAt;
    if (late > catchUpLimit && (late <= longestStallTakenUp || tape_.replaying())) {
        // Where the wait had come to on the emulated clock, which moves on only as it ends.
        const Nanoseconds moment = std::max(emulatedTime_, wakeAt - hostOffset_);
        hostOffset_ += late;
        // A live run's; a replay's host is not the recorded one.
        tape_.stall(moment - startTime_, late);
    }
}

// When a replay's next key of this input point goes down, or its window is closed, as a moment
// of the platform's clock, so that a replay wakes where the recorded run was woken by it; never
// in a live run.
Nanoseconds Machine::nextReplayedInput() const {
    const std::optional<Nanoseconds> input = tape_.nextReplayedInputAt();
    return input ? hostDeadline(startTime_ + *input) : std::numeric_limits<Nanoseconds>::max();
}

void Machine::waitForKeyPress() {
    while (!idleUntil(std::numeric_limits<Nanoseconds>::max(), WakeOn::DeadlineOrInput)) {
    }
}

void Machine::waitForKeyPressOrEnd() {
    // A replay at once takes its keys from the recording. A window opens with its first
    // picture, which a resumed run shows only once it has gone on live: a picture due is shown
    // before the wait finds that no key can come.
    if (!tape_.replayingAtOnce() && !platform_.canReadKeys()) {
        presentIfDue(platform_.now());
        if (!platform_.canReadKeys()) {
            throw ProgramEnd{0};  // nothing could ever end the wait
        }
    }
    waitForKeyPress();
}

std::optional<Nanoseconds> Machine::pumpEvents(Nanoseconds moment) {
    const std::optional<Nanoseconds> firstKey =
        tape_.replaying() ? pumpReplayedEvents(moment) : pumpLiveEvents(moment);
    if (firstKey) {
        keyPressedAt_ = platform_.now();
    }
    return firstKey;
}

std::optional<Nanoseconds> Machine::pumpLiveEvents(Nanoseconds moment) {
    std::optional<Nanoseconds> firstKey;
    InputEvent event;
    while (platform_.nextEvent(event)) {
        switch (event.kind) {
            case InputKind::Key:
                keys_.push(event.key);
                tape_.keyDown(moment - startTime_, event.key);
                firstKey = firstKey.value_or(moment);
                break;
            case InputKind::PauseEnded:
                // Nothing of the run changes (the clock stood with the platform's); the
                // recording tells it.
                tape_.pause(moment - startTime_, event.pausedFor);
                break;
            case InputKind::WindowClosed:
                tape_.windowClosed(moment - startTime_);
                endAtClose(moment);
        }
    }
    return firstKey;
}

// A replay in real time waits for the moment on the host's clock, which the recorded run had
// reached when its window was closed, so that it ends where that run did rather than a sleep
// before. (The emulated clock stays where it is, as in the recorded run.)
void Machine::endAtClose(Nanoseconds moment) {
    if (tape_.replaying() && inRealTime() && platform_.now() < hostDeadline(moment)) {
        platform_.sleepUntil(hostDeadline(moment), WakeOn::Deadline);
    }
    endedFromOutside_ = true;
    throw ProgramEnd{0};
}

// When the changed surface is next to be shown; never while nothing changed.
Nanoseconds Machine::nextPresentDue(Nanoseconds realTime) const {
    if (!surface_.changed) {
        return std::numeric_limits<Nanoseconds>::max();
    }
    Nanoseconds due = std::max(realTime, lastPresent_ + refreshInterval_);
    if (keyPressedAt_ >= 0) {
        due = std::min(due,
                       std::max(realTime, std::max(keyPressedAt_, lastPresent_) + keyAnswerDelay));
    }
    return due;
}

// At most once a refresh; and, with the answer to a key, each millisecond for a few. Answers
// whether it presented.
bool Machine::presentIfDue(Nanoseconds realTime) {
    if (keyPressedAt_ >= 0 && realTime - keyPressedAt_ > keyAnswerWindow) {
        keyPressedAt_ = -1;
    }
    const bool refreshDue = realTime - lastPresent_ >= refreshInterval_;
    const bool keyAnswerDue = keyPressedAt_ >= 0 && realTime - keyPressedAt_ >= keyAnswerDelay &&
                              realTime - lastPresent_ >= keyAnswerDelay;
    if (surface_.changed && (refreshDue || keyAnswerDue)) {
        lastPresent_ = realTime;
        present();
        return true;
    }
    return false;
}

void Machine::present() {
    surface_.changed = false;
    if (!inRealTime()) {
        return;
    }
    if (surface_.mode == DisplayMode::Graphics) {
        platform_.present({surfaceWidth, surfaceHeight, surface_.pixels, surface_.palette});
        tellTextOnScreen();
        return;
    }
    console_.render(consolePixels_);
    platform_.present(
        {TextConsole::pixelWidth, TextConsole::pixelHeight, consolePixels_, defaultPalette()});
}

Nanoseconds Machine::timeOfDay() const {
    return tape_.timeOfDay() + sinceStart();
}

}  // namespace pinwheel
