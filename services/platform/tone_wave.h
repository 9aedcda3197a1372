#pragma once

// The speaker's square wave, rendered from the tone schedule sample by sample. Sample n of the
// stream is the moment n / rate seconds on the platform's clock, so the schedule's times convert
// exactly (whole-number arithmetic, no rounded milliseconds). Rendering never allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace pinwheel {

class ToneWave {
  public:
    // Up to this many tones wait in the schedule; the machine queues at most one behind the
    // sounding one, and the player's latency adds a few that have ended but are not yet played.
    static constexpr std::size_t scheduleCapacity = 64;
    // About a third of full scale.
    static constexpr double amplitude = 0.3 * 32'767.0;

    explicit ToneWave(int sampleRateHz);

    // The first sample at or after `time` on the platform's clock.
    std::int64_t sampleAt(Nanoseconds time) const;

    // Tones come in the order they play. A tone whose start has been rendered already plays
    // from the next sample rendered, to its end.
    void schedule(const Tone& tone);
    // The tone sounding at `from` stops there; every tone starting at or after it is dropped.
    void silence(Nanoseconds from);
    // Fills `out` with the samples from `firstSample` on. A jump in `firstSample` (the player
    // realigning with the clock) skips or repeats part of the schedule, never more.
    void render(std::int64_t firstSample, std::span<std::int16_t> out);
    // Fills `out` with the speaker at rest, a sounding tone fading out as at its end, without
    // moving on through the schedule: the stream stands still while the machine is paused, and
    // goes on from where it stood.
    void renderRest(std::span<std::int16_t> out);

    // The speaker's level, from 0 (silent) to 1 (the amplitude above, where it starts). A change
    // glides over a few milliseconds, so that it does not click.
    void setLevel(double level);

    std::size_t scheduled() const { return count_; }
    // Whether the speaker is silent now and no tone sounds between the two samples: a jump of
    // the stream within them would not be heard.
    bool restsBetween(std::int64_t firstSample, std::int64_t endSample) const;

  private:
    struct ScheduledTone {
        std::int64_t startSample = 0;
        std::int64_t endSample = 0;
        double speakerHz = 0.0;
    };
    const ScheduledTone& front() const { return tones_[first_]; }
    void dropFront();
    // The frequency that sounds at sample `sample`, 0 for silence.
    double frequencyAt(std::int64_t sample);
    double nextSample(double frequencyHz);
    // The sample at the speaker's level, which moves a step toward the level set.
    std::int16_t leveled(double sample);

    int sampleRateHz_;
    std::array<ScheduledTone, scheduleCapacity> tones_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;

    double phase_ = 0.0;       // 0..1 through the square wave's period; the first half is high
    double soundingHz_ = 0.0;  // the pitch now sounding or fading out
    double envelope_ = 0.0;    // 0 at rest, 1 while a tone sounds; ramps between the two
    double output_ = 0.0;      // the last sample, for the slew limit
    double envelopeStep_;      // per sample
    double slewStep_;          // the largest change of the output per sample
    double level_ = 1.0;       // the level now, gliding toward levelWanted_
    double levelWanted_ = 1.0;
    double levelStep_;  // per sample
};

}  // namespace pinwheel
