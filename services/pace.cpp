// The machine pace: the emulated clock that every operation's cost advances, the sleeps that keep
// it level with real time, and presentation of the surface from those sleeps.

#include <algorithm>
#include <limits>

#include "machine.h"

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
// A key's answer is shown without waiting for the next refresh: a millisecond after the key
// went down (time for a few passes of a program's loop to read it and draw what it does), and
// again each millisecond after while the answer may still be drawing, for a few.
constexpr Nanoseconds keyAnswerDelay = nanosecondsPerMillisecond;
constexpr Nanoseconds keyAnswerWindow = 4 * nanosecondsPerMillisecond;

}  // namespace

void Machine::synchronise() {
    pumpEvents();
    const Nanoseconds real = platform_.now();
    presentIfDue(real);
    if (emulatedTime_ - real > shortestSleep) {
        sleepOffLead();
    } else if (real - emulatedTime_ > catchUpLimit) {
        emulatedTime_ = real;
    }
    nextSync_ = emulatedTime_ + syncInterval;
}

// Sleeps off the emulated clock's lead. A key ends the sleep, so that the program reads it and
// draws its answer at once; so does a present when the lead left is short, so that a running
// program wakes the host about once a frame rather than once a frame and once a comparison. What
// is left of the lead is slept at the next comparison, so it stays under two sync intervals
// (and one more after a key).
void Machine::sleepOffLead() {
    for (;;) {
        const Nanoseconds real = platform_.now();
        if (emulatedTime_ - real <= shortestSleep) {
            return;
        }
        platform_.sleepUntil(std::min(emulatedTime_, nextPresentDue(real)),
                             WakeOn::DeadlineOrInput);
        if (pumpEvents()) {
            return;
        }
        const Nanoseconds woke = platform_.now();
        if (presentIfDue(woke) && emulatedTime_ - woke <= syncInterval) {
            return;
        }
    }
}

bool Machine::idleUntil(Nanoseconds deadline, WakeOn wake) {
    bool keyWentDown = false;
    for (;;) {
        keyWentDown = pumpEvents() || keyWentDown;
        const Nanoseconds real = platform_.now();
        if (keyWentDown && wake == WakeOn::DeadlineOrInput) {
            emulatedTime_ = std::max(emulatedTime_, std::min(real, deadline));
            nextSync_ = emulatedTime_ + syncInterval;
            return true;
        }
        if (real >= deadline) {
            break;
        }
        presentIfDue(real);
        // The platform wakes for input in any case, so that keys reach the buffer as they come
        // and a closed window ends the program at once.
        platform_.sleepUntil(std::min(deadline, nextPresentDue(real)), WakeOn::DeadlineOrInput);
    }
    emulatedTime_ = std::max(emulatedTime_, deadline);
    nextSync_ = emulatedTime_ + syncInterval;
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

bool Machine::pumpEvents() {
    bool keyWentDown = false;
    InputEvent event;
    while (platform_.nextEvent(event)) {
        switch (event.kind) {
            case InputKind::Key:
                keys_.push(event.key);
                if (!keyWentDown) {
                    keyPressedAt_ = platform_.now();
                }
                keyWentDown = true;
                break;
            case InputKind::WindowClosed:
                throw ProgramEnd{0};
        }
    }
    return keyWentDown;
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
    if (surface_.mode == DisplayMode::Graphics) {
        platform_.present({surfaceWidth, surfaceHeight, surface_.pixels, surface_.palette});
        return;
    }
    console_.render(consolePixels_);
    platform_.present(
        {TextConsole::pixelWidth, TextConsole::pixelHeight, consolePixels_, defaultPalette()});
}

Nanoseconds Machine::timeOfDay() const {
    return platform_.timeOfDayAtStart() + emulatedTime_;
}

}  // namespace pinwheel
