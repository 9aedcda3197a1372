// The speaker's square wave as both the desktop's audio stream and the page's audio worklet
// render it: sample times, level, timing, clicks, phase, and the schedule's limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "keys_clock_tones/sound_ticks.h"
#include "platform/tone_wave.h"

namespace pinwheel::testing {
namespace {

constexpr int rateHz = 48'000;
constexpr Nanoseconds ms = nanosecondsPerMillisecond;

Tone toneOf(Nanoseconds start, Nanoseconds end, double hz) {
    Tone tone;
    tone.start = start;
    tone.end = end;
    tone.requestedHz = static_cast<int>(hz);
    tone.speakerHz = hz;
    return tone;
}

std::vector<std::int16_t> render(ToneWave& wave, std::int64_t first, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    wave.render(first, samples);
    return samples;
}

int signChanges(std::span<const std::int16_t> samples) {
    int changes = 0;
    int sign = 0;
    for (const std::int16_t sample : samples) {
        const int now = sample > 0 ? 1 : sample < 0 ? -1 : 0;
        if (now != 0 && sign != 0 && now != sign) {
            ++changes;
        }
        if (now != 0) {
            sign = now;
        }
    }
    return changes;
}

TEST(ToneWave, SampleTimesConvertExactly) {
    const ToneWave wave(rateHz);
    EXPECT_EQ(wave.sampleAt(0), 0);
    EXPECT_EQ(wave.sampleAt(nanosecondsPerSecond), rateHz);
    EXPECT_EQ(wave.sampleAt(1), 1);  // the first sample at or after the moment
    EXPECT_EQ(wave.sampleAt(-1), 0);
    EXPECT_EQ(wave.sampleAt(-nanosecondsPerSecond), -rateHz);
    EXPECT_EQ(wave.sampleAt(-41'666), -1);  // -1.99997 samples
    EXPECT_EQ(wave.sampleAt(-41'667), -2);  // -2.00002 samples
    // 582 sound ticks of 2048 / 1,193,182 s: 47,949.87 samples, so the one after.
    EXPECT_EQ(wave.sampleAt(soundTicksToNanoseconds(582)), 47'950);
    // Thirty days on, without overflow.
    const Nanoseconds month = 30 * nanosecondsPerDay;
    EXPECT_EQ(wave.sampleAt(month), 30LL * 86'400 * rateHz);
}

TEST(ToneWave, SoundsTheFrequencyAtAModerateLevelWithoutOffset) {
    for (const double hz : {110.0, 440.0, 1'193'180.0 / 1'355}) {
        ToneWave wave(rateHz);
        wave.schedule(toneOf(0, 1'000 * ms, hz));
        const std::vector<std::int16_t> samples = render(wave, 0, rateHz);
        // Two sign changes a period.
        EXPECT_NEAR(signChanges(samples), 2.0 * hz, 2.0) << hz;
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_GT(*high, 0.25 * 32'767) << hz;
        EXPECT_LT(*high, 0.5 * 32'767) << hz;
        EXPECT_EQ(*high, -*low) << hz;
        double sum = 0.0;
        for (const std::int16_t sample : samples) {
            sum += sample;
        }
        EXPECT_LT(std::fabs(sum / samples.size()), 0.002 * 32'767) << hz;
    }
}

TEST(ToneWave, IsSilentAtRestAndStartsAndStopsOnTime) {
    ToneWave wave(rateHz);
    wave.schedule(toneOf(100 * ms, 200 * ms, 440.0));
    const std::vector<std::int16_t> samples = render(wave, 0, rateHz / 2);
    const std::int64_t start = wave.sampleAt(100 * ms);
    const std::int64_t end = wave.sampleAt(200 * ms);
    const auto firstSound = std::find_if(samples.begin(), samples.end(),
                                         [](std::int16_t sample) { return sample != 0; });
    EXPECT_EQ(firstSound - samples.begin(), start);
    // After the end only the short fade-out, then silence to the last sample.
    const std::int64_t fadeSamples = rateHz / 200;
    EXPECT_TRUE(std::all_of(samples.begin() + end + fadeSamples, samples.end(),
                            [](std::int16_t sample) { return sample == 0; }));
    EXPECT_NE(samples[end - 10], 0);
}

TEST(ToneWave, HasNoClicks) {
    // A tone from rest, a change of pitch, a silent gap, a stop: no step between two samples is
    // bigger than the edge of the square wave itself, softened.
    ToneWave wave(rateHz);
    wave.schedule(toneOf(10 * ms, 60 * ms, 440.0));
    wave.schedule(toneOf(60 * ms, 100 * ms, 660.0));
    wave.schedule(toneOf(100 * ms, 115 * ms, 0.0));
    wave.schedule(toneOf(115 * ms, 150 * ms, 300.0));
    const std::vector<std::int16_t> samples = render(wave, 0, rateHz / 5);
    int largestStep = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    }
    EXPECT_LT(largestStep, ToneWave::amplitude) << "a full edge in one sample is a click";
    // The first samples of a tone from rest rise gently.
    const std::int64_t start = wave.sampleAt(10 * ms);
    EXPECT_LT(std::abs(samples[start]), 0.05 * ToneWave::amplitude);
}

TEST(ToneWave, KeepsThePhaseAcrossTonesOfTheSameFrequency) {
    ToneWave split(rateHz);
    split.schedule(toneOf(0, 37 * ms, 523.0));
    split.schedule(toneOf(37 * ms, 80 * ms, 523.0));
    ToneWave whole(rateHz);
    whole.schedule(toneOf(0, 80 * ms, 523.0));
    EXPECT_EQ(render(split, 0, 4'800), render(whole, 0, 4'800));
}

TEST(ToneWave, RendersTheSameInPiecesAsInOneGo) {
    ToneWave pieces(rateHz);
    ToneWave once(rateHz);
    for (ToneWave* wave : {&pieces, &once}) {
        wave->schedule(toneOf(3 * ms, 40 * ms, 440.0));
        wave->schedule(toneOf(40 * ms, 90 * ms, 880.0));
    }
    std::vector<std::int16_t> joined;
    for (std::int64_t first = 0; first < 4'800; first += 512) {
        const std::vector<std::int16_t> piece = render(pieces, first, 512);
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    joined.resize(4'800);
    EXPECT_EQ(joined, render(once, 0, 4'800));
}

TEST(ToneWave, SilenceStopsTheSoundingToneAndDropsLaterOnes) {
    ToneWave wave(rateHz);
    wave.schedule(toneOf(0, 100 * ms, 440.0));
    wave.schedule(toneOf(100 * ms, 200 * ms, 440.0));
    wave.silence(50 * ms);
    EXPECT_EQ(wave.scheduled(), 1u);
    const std::vector<std::int16_t> samples = render(wave, 0, rateHz / 4);
    const std::int64_t stop = wave.sampleAt(50 * ms) + rateHz / 200;
    EXPECT_NE(samples[wave.sampleAt(40 * ms)], 0);
    EXPECT_TRUE(std::all_of(samples.begin() + stop, samples.end(),
                            [](std::int16_t sample) { return sample == 0; }));
}

TEST(ToneWave, ATonePartlyPastPlaysItsRest) {
    ToneWave wave(rateHz);
    render(wave, 0, 4'800);  // 100 ms rendered already
    wave.schedule(toneOf(50 * ms, 150 * ms, 440.0));
    const std::vector<std::int16_t> samples = render(wave, 4'800, 4'800);
    EXPECT_NE(samples[1'000], 0);
    const std::int64_t end = wave.sampleAt(150 * ms) - 4'800;
    EXPECT_TRUE(std::all_of(samples.begin() + end + rateHz / 200, samples.end(),
                            [](std::int16_t sample) { return sample == 0; }));
}

TEST(ToneWave, AFullScheduleKeepsTheNewestTones) {
    ToneWave wave(rateHz);
    for (std::size_t i = 0; i < ToneWave::scheduleCapacity + 5; ++i) {
        const auto start = static_cast<Nanoseconds>(i) * 10 * ms;
        wave.schedule(toneOf(start, start + 10 * ms, 440.0));
    }
    EXPECT_EQ(wave.scheduled(), ToneWave::scheduleCapacity);
    const std::int64_t lastStart = wave.sampleAt((ToneWave::scheduleCapacity + 4) * 10 * ms);
    const std::vector<std::int16_t> samples = render(wave, lastStart, 240);
    EXPECT_NE(samples[200], 0);
}

int largestStep(std::span<const std::int16_t> samples) {
    int largest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    }
    return largest;
}

std::int16_t loudest(std::span<const std::int16_t> samples) {
    return *std::max_element(samples.begin(), samples.end());
}

TEST(ToneWaveLevel, ScalesTheWaveAndGlidesToANewLevelWithoutAClick) {
    ToneWave full(rateHz);
    ToneWave half(rateHz);
    half.setLevel(0.5);
    for (ToneWave* wave : {&full, &half}) {
        wave->schedule(toneOf(0, 1'000 * ms, 440.0));
    }
    // From its start the wave glides down to half, then stays there.
    const std::vector<std::int16_t> fullSamples = render(full, 0, rateHz / 2);
    const std::vector<std::int16_t> halfSamples = render(half, 0, rateHz / 2);
    const auto settled = std::span(halfSamples).subspan(rateHz / 10);
    EXPECT_NEAR(loudest(settled), loudest(fullSamples) / 2, 1);
    EXPECT_LT(largestStep(halfSamples), ToneWave::amplitude);

    // Muted in the middle of a tone: silent within the glide, and no step on the way.
    full.setLevel(0.0);
    const std::vector<std::int16_t> muted = render(full, rateHz / 2, rateHz / 10);
    EXPECT_LT(largestStep(muted), ToneWave::amplitude);
    const auto afterGlide = std::span(muted).subspan(rateHz / 100);
    EXPECT_TRUE(std::all_of(afterGlide.begin(), afterGlide.end(),
                            [](std::int16_t sample) { return sample == 0; }));
    // Level 1 is the wave as it was made, sample for sample.
    ToneWave again(rateHz);
    again.setLevel(0.3);
    again.setLevel(1.0);
    again.schedule(toneOf(0, 1'000 * ms, 440.0));
    ToneWave plain(rateHz);
    plain.schedule(toneOf(0, 1'000 * ms, 440.0));
    EXPECT_EQ(render(again, 0, 4'800), render(plain, 0, 4'800));
}

// A pause in the middle of a tone: the wave fades out without a click, stays silent however long
// the pause, and the stream then goes on with the rest of the tone, as long as it had left.
TEST(ToneWaveRest, StandsStillWhilePausedAndGoesOnWhereItStood) {
    ToneWave paused(rateHz);
    paused.schedule(toneOf(0, 100 * ms, 440.0));
    const std::vector<std::int16_t> before = render(paused, 0, 2'400);  // 50 ms
    std::vector<std::int16_t> rest(rateHz);                             // a second
    paused.renderRest(rest);
    EXPECT_LT(largestStep(rest), ToneWave::amplitude);
    const auto afterFade = std::span(rest).subspan(rateHz / 200);
    EXPECT_TRUE(std::all_of(afterFade.begin(), afterFade.end(),
                            [](std::int16_t sample) { return sample == 0; }));
    EXPECT_EQ(paused.scheduled(), 1u);
    const std::vector<std::int16_t> after = render(paused, 2'400, 4'800);
    const std::int64_t end = 4'800 - 2'400;  // where the tone ends, 100 ms in
    EXPECT_NE(after[end - 100], 0);
    EXPECT_TRUE(std::all_of(after.begin() + end + rateHz / 200, after.end(),
                            [](std::int16_t sample) { return sample == 0; }));
    EXPECT_LT(std::abs(after[0]), 0.05 * ToneWave::amplitude);  // it fades in again
}

}  // namespace
}  // namespace pinwheel::testing
