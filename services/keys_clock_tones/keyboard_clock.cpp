// The keyboard poll, the clock text and the wait for a key or a number of seconds.

#include <cmath>

#include "keys_clock_tones/sound_ticks.h"
#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr Nanoseconds nanosecondsPerHundredth = 10 * nanosecondsPerMillisecond;
constexpr std::int32_t longestTimedWaitSeconds = 131'071;

// Clock ticks in a wait of n seconds: 18 a second, and one more for every full 5 seconds, with
// one more still when the rest is 3 or 4 (n = 1 gives 18, n = 3 gives 55).
std::int64_t waitTicks(std::int32_t seconds) {
    std::int64_t extra = seconds / 5;
    if (seconds % 5 >= 3) {
        ++extra;
    }
    return 18 * static_cast<std::int64_t>(seconds) + extra;
}

void appendTwoDigits(std::string& text, std::int64_t value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string Machine::pollKey(Caller caller) {
    OperationScope scope(*this, Operation::PollKey, caller);
    KeyPress key;
    const bool found = keys_.pop(key);
    if (!found && lastPollFoundNoKey_) {
        tellWait(ProgramWait::Key);
    }
    lastPollFoundNoKey_ = !found;
    if (!found) {
        return {};
    }
    if (key.character != 0) {
        return std::string(1, static_cast<char>(key.character));
    }
    return {'\0', static_cast<char>(key.scanCode)};
}

std::string Machine::clockText(Caller caller) {
    OperationScope scope(*this, Operation::ClockText, caller);
    const std::int64_t hundredthsOfDay =
        (timeOfDay() % nanosecondsPerDay) / nanosecondsPerHundredth;
    std::int64_t seconds = hundredthsOfDay / 100;
    if (hundredthsOfDay % 100 >= 50) {
        ++seconds;  // the text turns at the middle of each second; 23:59:59.50 reads 24:00:00
    }
    std::string text;
    appendTwoDigits(text, seconds / 3600);
    text += ':';
    appendTwoDigits(text, seconds / 60 % 60);
    text += ':';
    appendTwoDigits(text, seconds % 60);
    return text;
}

void Machine::waitKeyOrTime(std::int32_t seconds, Caller caller) {
    OperationScope scope(*this, Operation::WaitKeyOrTime, caller);
    if (seconds <= 0 || seconds > longestTimedWaitSeconds) {
        tellWait(ProgramWait::Key);
        waitForKeyPressOrEnd();
        return;
    }
    // Ticks are counted from midnight; the first one counted is the next to come.
    const double ticksOfDay = std::floor(static_cast<double>(timeOfDay()) / clockTickNanoseconds);
    const double lastTick = ticksOfDay + static_cast<double>(waitTicks(seconds));
    const auto deadline = static_cast<Nanoseconds>(std::ceil(lastTick * clockTickNanoseconds)) -
                          tape_.timeOfDay() + startTime_;
    idleUntil(deadline, WakeOn::DeadlineOrInput);
}

}  // namespace pinwheel
