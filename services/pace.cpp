// The machine pace: the emulated clock that every operation's cost advances, the sleeps that keep
// it level with real time, and presentation of the surface from those sleeps.

#include <algorithm>
#include <limits>
#include <optional>

#include "machine.h"

namespace pinwheel {

namespace {

// How often, in emulated time, the machine compares its clock with real time and reads input;
// so the emulated clock runs at most about this far ahead of real time.
constexpr Nanoseconds syncInterval = nanosecondsPerMillisecond;
// Shorter leads are left to the next comparison rather than slept off.
constexpr Nanoseconds shortestSleep = nanosecondsPerMillisecond / 5;
// Behind real time by more than this (a busy host), the emulated clock moves up to real time
// instead of racing to catch up.
constexpr Nanoseconds catchUpLimit = 50 * nanosecondsPerMillisecond;
// A lag that grows by more than catchUpLimit from one comparison to the next is a stall of the
// host (a cold disk, a busy machine, a suspended process), not a slow one: up to this long, the
// machine takes it up as time that never passed for it, so that nothing it counts (the speed
// calibration's passes in one second of its clock, a turn) is cut short. A longer stall moves
// the emulated clock up to real time.
constexpr Nanoseconds longestStallTakenUp = 2 * nanosecondsPerSecond;
// The longest a wait sleeps before it reads input again.
constexpr Nanoseconds inputPollInterval = 2 * nanosecondsPerMillisecond;
// A key's answer is shown without waiting for the next refresh: a millisecond after the key
// went down (time for a few passes of a program's loop to read it and draw what it does), and
// again each millisecond after while the answer may still be drawing, for a few.
constexpr Nanoseconds keyAnswerDelay = nanosecondsPerMillisecond;
constexpr Nanoseconds keyAnswerWindow = 4 * nanosecondsPerMillisecond;

}  // namespace

void Machine::synchronise() {
    enterInputPoint();
    pumpEvents(emulatedTime_);
    if (tape_.replaying()) {
        if (const std::optional<Nanoseconds> to = tape_.replayedClockMove()) {
            emulatedTime_ = startTime_ + *to;
        }
    }
    if (inRealTime()) {
        presentIfDue(platform_.now());
        const Nanoseconds lag = hostTime() - emulatedTime_;
        if (-lag > shortestSleep) {
            platform_.sleepUntil(hostDeadline(emulatedTime_), WakeOn::Deadline);
            lastLag_ = 0;
        } else if (tape_.replaying()) {
            hostOffset_ += std::max<Nanoseconds>(lag, 0);  // its clock moves only as recorded
        } else {
            keepUpWithHost(lag);
        }
    }
    tape_.progress(sinceStart());
    nextSync_ = emulatedTime_ + syncInterval;
}

void Machine::keepUpWithHost(Nanoseconds lag) {
    const Nanoseconds growth = lag - lastLag_;
    if (growth > catchUpLimit && growth <= longestStallTakenUp) {
        hostOffset_ += growth;
        lag -= growth;
    }
    if (lag > catchUpLimit) {
        emulatedTime_ += lag;
        tape_.clockMove(sinceStart());
        lag = 0;
    }
    lastLag_ = std::max<Nanoseconds>(lag, 0);
}

bool Machine::idleUntil(Nanoseconds deadline, WakeOn wake) {
    enterInputPoint();
    const bool keyEnded =
        inRealTime() ? idleInRealTime(deadline, wake) : idleAtOnce(deadline, wake);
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
        Nanoseconds until = std::min(hostDeadline(deadline), platformNow + inputPollInterval);
        if (const std::optional<Nanoseconds> key = tape_.nextReplayedKeyAt();
            key && wake == WakeOn::DeadlineOrInput) {
            until = std::min(until, hostDeadline(startTime_ + *key));  // as the key woke it
        }
        if (surface_.changed) {
            until = std::min(until, std::max(platformNow, lastPresent_ + refreshInterval_));
            if (keyPressedAt_ >= 0) {
                until = std::min(
                    until,
                    std::max(platformNow, std::max(keyPressedAt_, lastPresent_) + keyAnswerDelay));
            }
        }
        platform_.sleepUntil(until, wake);
    }
    emulatedTime_ = std::max(emulatedTime_, deadline);
    return false;
}

void Machine::waitForKeyPress() {
    while (!idleUntil(std::numeric_limits<Nanoseconds>::max(), WakeOn::DeadlineOrInput)) {
    }
}

void Machine::waitForKeyPressOrEnd() {
    if (!platform_.canReadKeys()) {
        throw ProgramEnd{0};  // nothing could ever end the wait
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
            case InputKind::WindowClosed:
                tape_.windowClosed(moment - startTime_);
                throw ProgramEnd{0};
        }
    }
    return firstKey;
}

// At most once a refresh; and, with the answer to a key, each millisecond for a few.
void Machine::presentIfDue(Nanoseconds realTime) {
    if (keyPressedAt_ >= 0 && realTime - keyPressedAt_ > keyAnswerWindow) {
        keyPressedAt_ = -1;
    }
    const bool refreshDue = realTime - lastPresent_ >= refreshInterval_;
    const bool keyAnswerDue = keyPressedAt_ >= 0 && realTime - keyPressedAt_ >= keyAnswerDelay &&
                              realTime - lastPresent_ >= keyAnswerDelay;
    if (surface_.changed && (refreshDue || keyAnswerDue)) {
        lastPresent_ = realTime;
        present();
    }
}

void Machine::present() {
    surface_.changed = false;
    if (!inRealTime()) {
        return;
    }
    if (surface_.mode == DisplayMode::Graphics) {
        platform_.present({surfaceWidth, surfaceHeight, surface_.pixels, surface_.palette});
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
