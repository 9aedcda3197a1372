// Tones on the speaker: a queue of the tone now sounding and one waiting behind it, played on
// the emulated clock.

#include <algorithm>

#include "keys_clock_tones/sound_ticks.h"
#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr double longestToneClockTicks = 65'535.0;
constexpr std::int64_t longestToneSoundTicks = 65'535;
constexpr double soundTicksPerClockTickBase = 22.0;  // then half as much again: about 32 in all
constexpr int lowestAudibleHz = 37;

// A duration in clock ticks as the tone player counts it, in sound ticks (0.25 gives 9).
std::int64_t toneLength(double clockTicks) {
    const auto base = std::min<std::int64_t>(
        static_cast<std::int64_t>(roundHalfEven(clockTicks * soundTicksPerClockTickBase)),
        longestToneSoundTicks);
    return std::min(base + base / 2, longestToneSoundTicks);
}

}  // namespace

void Machine::playTone(int frequencyHz, float clockTicks, Caller caller) {
    OperationScope scope(*this, Operation::PlayTone, caller);
    if (!(clockTicks >= 0.0f) || clockTicks > longestToneClockTicks) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    if (clockTicks == 0.0f) {
        silenceTones();
        return;
    }
    const std::int64_t length = toneLength(clockTicks);
    // The caller waits while the tone before still has two or more sound ticks to run.
    const Nanoseconds release = lastToneEnd_ - soundTicksToNanoseconds(1);
    if (emulatedTime_ < release) {
        idleUntil(release, WakeOn::Deadline);
    }
    if (frequencyHz < 0 || (frequencyHz > 0 && frequencyHz < lowestAudibleHz)) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    Tone tone;
    tone.start = std::max(emulatedTime_, lastToneEnd_);
    tone.end = tone.start + soundTicksToNanoseconds(length);
    tone.lengthInSoundTicks = static_cast<int>(length);
    tone.requestedHz = frequencyHz;
    if (frequencyHz > 0) {
        // The divider of a frequency above the timer's own would be 0; such a tone plays at the
        // highest pitch the divider can give.
        const std::int64_t divider = std::max<std::int64_t>(1, speakerDividend / frequencyHz);
        tone.speakerHz = static_cast<double>(speakerDividend) / static_cast<double>(divider);
    }
    lastToneEnd_ = tone.end;
    if (inRealTime()) {
        tone.start = hostDeadline(tone.start);
        tone.end = hostDeadline(tone.end);
        platform_.scheduleTone(tone);
    }
}

void Machine::silenceTones() {
    if (inRealTime()) {
        platform_.silenceTones(hostDeadline(emulatedTime_));
    }
    lastToneEnd_ = emulatedTime_;
}

void Machine::cutOffSoundingTone() {
    if (lastToneEnd_ > emulatedTime_) {
        silenceTones();
    }
}

}  // namespace pinwheel
