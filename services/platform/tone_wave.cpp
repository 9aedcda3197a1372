#include "platform/tone_wave.h"

#include <algorithm>
#include <cmath>

namespace pinwheel {

namespace {

// A tone fades in and out over this long, so starting and stopping do not click.
constexpr double envelopeSeconds = 0.002;
// Each edge of the square wave takes at least this long from low to high.
constexpr double edgeSeconds = 0.00005;
// A change of the speaker's level glides from the old to the new over this long.
constexpr double levelGlideSeconds = 0.005;

// The integral over [0, x] of a square wave of period 1 that is +1 for the first half of each
// period and -1 for the second: a triangle between 0 and 0.5.
double squareIntegral(double x) {
    const double within = x - std::floor(x);
    return within < 0.5 ? within : 1.0 - within;
}

}  // namespace

ToneWave::ToneWave(int sampleRateHz)
    : sampleRateHz_(sampleRateHz),
      envelopeStep_(1.0 / (envelopeSeconds * sampleRateHz)),
      slewStep_(2.0 * amplitude / std::max(1.0, edgeSeconds * sampleRateHz)),
      levelStep_(1.0 / (levelGlideSeconds * sampleRateHz)) {}

std::int64_t ToneWave::sampleAt(Nanoseconds time) const {
    // ceil(time × rate / 10^9), split so that the product cannot overflow.
    const std::int64_t seconds = time / nanosecondsPerSecond;
    std::int64_t rest = time % nanosecondsPerSecond;
    std::int64_t whole = seconds * sampleRateHz_;
    if (rest < 0) {
        rest += nanosecondsPerSecond;
        whole -= sampleRateHz_;
    }
    return whole + (rest * sampleRateHz_ + nanosecondsPerSecond - 1) / nanosecondsPerSecond;
}

void ToneWave::schedule(const Tone& tone) {
    if (count_ == scheduleCapacity) {
        dropFront();  // the oldest has long been due; the newest is the one to hear
    }
    ScheduledTone& added = tones_[(first_ + count_) % scheduleCapacity];
    added.startSample = sampleAt(tone.start);
    added.endSample = sampleAt(tone.end);
    added.speakerHz = tone.speakerHz;
    ++count_;
}

void ToneWave::silence(Nanoseconds from) {
    const std::int64_t fromSample = sampleAt(from);
    std::size_t kept = 0;
    while (kept < count_) {
        ScheduledTone& tone = tones_[(first_ + kept) % scheduleCapacity];
        if (tone.startSample >= fromSample) {
            break;
        }
        tone.endSample = std::min(tone.endSample, fromSample);
        ++kept;
    }
    count_ = kept;
}

bool ToneWave::restsBetween(std::int64_t firstSample, std::int64_t endSample) const {
    if (envelope_ > 0.0 || output_ != 0.0) {
        return false;
    }
    for (std::size_t i = 0; i < count_; ++i) {
        const ScheduledTone& tone = tones_[(first_ + i) % scheduleCapacity];
        if (tone.speakerHz > 0.0 && tone.startSample < endSample && tone.endSample > firstSample) {
            return false;
        }
    }
    return true;
}

void ToneWave::dropFront() {
    first_ = (first_ + 1) % scheduleCapacity;
    --count_;
}

double ToneWave::frequencyAt(std::int64_t sample) {
    while (count_ > 0 && front().endSample <= sample) {
        dropFront();
    }
    if (count_ > 0 && front().startSample <= sample) {
        return front().speakerHz;
    }
    return 0.0;
}

double ToneWave::nextSample(double frequencyHz) {
    if (frequencyHz > 0.0) {
        soundingHz_ = frequencyHz;
        envelope_ = std::min(1.0, envelope_ + envelopeStep_);
    } else {
        envelope_ = std::max(0.0, envelope_ - envelopeStep_);  // fading out at the last pitch
    }
    double target = 0.0;
    if (envelope_ > 0.0) {
        // The square wave's mean over this sample's span (a box filter), so that an edge between
        // two samples comes out as an in-between value rather than as jitter.
        const double step = soundingHz_ / sampleRateHz_;
        target =
            amplitude * envelope_ * (squareIntegral(phase_ + step) - squareIntegral(phase_)) / step;
        phase_ += step;
        phase_ -= std::floor(phase_);
    } else {
        phase_ = 0.0;  // at rest: the next tone starts at the beginning of a period
    }
    output_ += std::clamp(target - output_, -slewStep_, slewStep_);
    return output_;
}

std::int16_t ToneWave::leveled(double sample) {
    if (level_ != levelWanted_) {
        level_ += std::clamp(levelWanted_ - level_, -levelStep_, levelStep_);
    }
    return static_cast<std::int16_t>(std::lround(sample * level_));
}

void ToneWave::render(std::int64_t firstSample, std::span<std::int16_t> out) {
    std::int64_t sample = firstSample;
    for (std::int16_t& value : out) {
        value = leveled(nextSample(frequencyAt(sample)));
        ++sample;
    }
}

void ToneWave::renderRest(std::span<std::int16_t> out) {
    for (std::int16_t& value : out) {
        value = leveled(nextSample(0.0));
    }
}

void ToneWave::setLevel(double level) {
    levelWanted_ = std::clamp(level, 0.0, 1.0);
}

}  // namespace pinwheel
