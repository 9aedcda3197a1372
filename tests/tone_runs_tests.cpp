// The checker of captured tones against waves of known content: the speaker's own wave passes
// wherever in a capture it lies and at either usual rate; a gap, a jump of phase, a wrong length
// and a missing run are each found; the faint echo a lossy encoding spreads around a run is
// rest at the level it is told, and a tighter pitch limit finds a tone a little off.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "keys_clock_tones/sound_ticks.h"
#include "platform/tone_wave.h"
#include "window/tone_runs.h"

namespace pinwheel::testing {
namespace {

using window_test::ExpectedTone;

const std::vector<ExpectedTone> logoRun = {{5000, 66}, {10000, 330}};
const std::vector<ExpectedTone> turnRun = {{100, 9}, {150, 9}};

// The run played from `startSeconds` into a capture of `seconds`, as the speaker's wave renders
// it at `rateHz`.
std::vector<std::int16_t> captured(const std::vector<ExpectedTone>& run, double startSeconds,
                                   double seconds, int rateHz) {
    ToneWave wave(rateHz);
    auto at = static_cast<Nanoseconds>(startSeconds * nanosecondsPerSecond);
    for (const ExpectedTone& expected : run) {
        Tone tone;
        tone.start = at;
        tone.end = at + soundTicksToNanoseconds(expected.soundTicks);
        tone.requestedHz = expected.requestedHz;
        tone.speakerHz = expected.speakerHz();
        wave.schedule(tone);
        at = tone.end;
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rateHz));
    wave.render(0, samples);
    return samples;
}

TEST(ToneRuns, TheSpeakersWavePassesWhereverItLies) {
    struct Case {
        double startSeconds;
        int rateHz;
    };
    // Late in a long capture the sums of the fit grow large: a run 12 s in must measure as
    // well as one at the start.
    for (const Case c :
         {Case{0.1, 48'000}, Case{0.1, 44'100}, Case{12.4, 44'100}, Case{300.0, 48'000}}) {
        const auto samples = captured(logoRun, c.startSeconds, c.startSeconds + 1.0, c.rateHz);
        EXPECT_EQ(window_test::checkRuns(samples, c.rateHz, {logoRun}), 0)
            << c.startSeconds << " s at " << c.rateHz << " Hz";
    }
    const auto turn = captured(turnRun, 2.0, 2.5, 44'100);
    EXPECT_EQ(window_test::checkRuns(turn, 44'100, {turnRun}), 0);
}

TEST(ToneRuns, FindsAGapAJumpAWrongLengthAndAMissingRun) {
    constexpr int rateHz = 48'000;
    const auto clean = captured(logoRun, 0.5, 1.5, rateHz);
    const std::size_t inFirstTone = static_cast<std::size_t>(0.55 * rateHz);

    auto gap = clean;
    std::fill_n(gap.begin() + static_cast<std::ptrdiff_t>(inFirstTone), 20, std::int16_t{0});
    EXPECT_GT(window_test::checkRuns(gap, rateHz, {logoRun}), 0) << "a gap";

    auto jump = clean;
    jump.erase(jump.begin() + static_cast<std::ptrdiff_t>(inFirstTone),
               jump.begin() + static_cast<std::ptrdiff_t>(inFirstTone) + 3);
    EXPECT_GT(window_test::checkRuns(jump, rateHz, {logoRun}), 0) << "a jump of phase";

    const std::vector<ExpectedTone> longer = {{5000, 66}, {10000, 340}};
    EXPECT_GT(window_test::checkRuns(clean, rateHz, {longer}), 0) << "a wrong length";

    EXPECT_GT(window_test::checkRuns(clean, rateHz, {logoRun, turnRun}), 0) << "a missing run";
}

TEST(ToneRuns, AFaintEchoAroundARunIsRestBelowTheQuietLevel) {
    constexpr int rateHz = 48'000;
    auto echoed = captured(logoRun, 0.5, 1.5, rateHz);
    // A lossy encoding's echo of the first and last edges: a few milliseconds of small samples
    // before the run and after it (after its 2 ms fade out).
    const auto start = static_cast<std::ptrdiff_t>(0.5 * rateHz);
    const auto end = static_cast<std::ptrdiff_t>(
        (0.5 + logoRun[0].seconds() + logoRun[1].seconds() + 0.002) * rateHz);
    const std::ptrdiff_t echoSamples = 150;
    for (std::ptrdiff_t i = 1; i <= echoSamples; ++i) {
        const auto faint = static_cast<std::int16_t>(i % 2 == 0 ? 90 : -90);
        echoed[static_cast<std::size_t>(start - i)] = faint;
        echoed[static_cast<std::size_t>(end + i)] = faint;
    }
    EXPECT_GT(window_test::checkRuns(echoed, rateHz, {logoRun}), 0)
        << "the echo counts as sound by default";
    window_test::RunLimits lossy;
    lossy.quietBelow = 256;
    EXPECT_EQ(window_test::checkRuns(echoed, rateHz, {logoRun}, lossy), 0);
}

TEST(ToneRuns, APitchLimitFindsAToneOffByMoreThanItsShare) {
    constexpr int rateHz = 48'000;
    const std::vector<ExpectedTone> wanted = {{5000, 66}};
    // The speaker's next divider down: 4971.6 Hz against 5013.4, 0.83 % lower.
    const std::vector<ExpectedTone> flat = {{4971, 66}};
    const auto samples = captured(flat, 0.5, 1.0, rateHz);
    EXPECT_EQ(window_test::checkRuns(samples, rateHz, {wanted}), 0) << "within the default 1 %";
    window_test::RunLimits tight;
    tight.pitchShare = 0.005;
    EXPECT_GT(window_test::checkRuns(samples, rateHz, {wanted}, tight), 0);
}

// A tone whose length only has bounds (cut off where a program ended, a moment the host sets):
// "LEAST-MOST" passes a length within them and finds one outside, either way.
TEST(ToneRuns, ALengthBetweenBoundsPassesAndOneOutsideIsFound) {
    constexpr int rateHz = 48'000;
    const std::vector<ExpectedTone> cut = {{5000, 66}, {10000, 45}};
    const auto samples = captured(cut, 0.5, 1.0, rateHz);
    std::vector<ExpectedTone> parsed;
    ASSERT_TRUE(window_test::parseRun("5000:66,10000:40-329", parsed));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].soundTicks, 40);
    EXPECT_EQ(parsed[1].mostSoundTicks, 329);
    EXPECT_EQ(window_test::checkRuns(samples, rateHz, {parsed}), 0);
    const std::vector<ExpectedTone> later = {{5000, 66}, {10000, 50, 329}};
    EXPECT_GT(window_test::checkRuns(samples, rateHz, {later}), 0) << "shorter than the least";
    const std::vector<ExpectedTone> sooner = {{5000, 66}, {10000, 20, 40}};
    EXPECT_GT(window_test::checkRuns(samples, rateHz, {sooner}), 0) << "longer than the most";
    for (const char* spoilt : {"10000:45-", "10000:45-40", "10000:45-50x", "10000:45x"}) {
        std::vector<ExpectedTone> run;
        EXPECT_FALSE(window_test::parseRun(spoilt, run)) << spoilt;
    }
}

}  // namespace
}  // namespace pinwheel::testing
