/*
 * Plays tones on an emulated machine and reads back what reached the headless platform: start,
 * end, length in sound ticks and frequency. A call made while an earlier tone sounds waits in
 * emulated time until about that tone's end, so the start times and the machine's clock together
 * show the queueing. A duration of 0 cuts the sound instead, and the next tone then starts without
 * that wait.
 */
#include <array>

#include "keys_clock_tones/sound_ticks.h"
#include "machine_fixture.h"

namespace pinwheel::testing {
namespace {

class TonesTest : public MachineTest {
  protected:
    std::span<const Tone> tones() { return headless::scheduledTones(platform); }
};

TEST_F(TonesTest, LengthsInSoundTicksFollowTheClockTicksGiven) {
    // The length is no fixed multiple of the duration: 1 clock tick gives 33 sound ticks, 0.5
    // gives 16 and 0.25 gives 9. The longest duration gives 65535.
    const std::array<std::pair<float, int>, 7> cases = {{{0.25f, 9},
                                                         {2.0f, 66},
                                                         {10.0f, 330},
                                                         {1.0f, 33},
                                                         {0.5f, 16},
                                                         {0.1f, 3},
                                                         {65535.0f, 65535}}};
    for (const auto& [clockTicks, soundTicks] : cases) {
        machine.playTone(440, clockTicks);
        EXPECT_EQ(tones().back().lengthInSoundTicks, soundTicks) << clockTicks << " clock ticks";
        EXPECT_EQ(tones().back().end - tones().back().start, soundTicksToNanoseconds(soundTicks));
        // Stops the tone just checked, so that the next case does not wait for it to end.
        machine.playTone(440, 0.0f);
    }
}

TEST_F(TonesTest, TheSecondOfTwoCallsReturnsAsTheFirstToneEnds) {
    machine.playTone(100, 0.25f);
    const Nanoseconds firstReturn = machine.emulatedTime();
    ASSERT_EQ(tones().size(), 1u);
    const Tone first = tones()[0];
    EXPECT_LT(firstReturn - first.start, nanosecondsPerMillisecond);

    machine.playTone(100, 0.25f);
    const Nanoseconds secondReturn = machine.emulatedTime();
    ASSERT_EQ(tones().size(), 2u);
    // The wait may end up to one sound tick before the first tone does, but not after it, which
    // leaves no gap between the two.
    EXPECT_LE(first.end - secondReturn, soundTicksToNanoseconds(1));
    EXPECT_LE(secondReturn, first.end);
    EXPECT_EQ(tones()[1].start, first.end);  // the second sounds right after the first
    EXPECT_NEAR(static_cast<double>(secondReturn), 15.0e6, 2.0e6);  // about 15 ms later
}

TEST_F(TonesTest, ARunOfTonesPlaysThemOneAfterAnother) {
    for (int tone = 0; tone < 22; ++tone) {
        machine.playTone(200 + 15 * tone, 0.25f);
    }
    for (std::size_t tone = 1; tone < tones().size(); ++tone) {
        EXPECT_EQ(tones()[tone].start, tones()[tone - 1].end);
    }
    // The program goes on while the last tone sounds.
    EXPECT_LT(machine.emulatedTime(), tones().back().start + soundTicksToNanoseconds(1));
}

TEST_F(TonesTest, SilentToneDelaysTheNextLikeAnyOther) {
    machine.playTone(0, 0.25f);
    machine.playTone(150, 0.25f);
    ASSERT_EQ(tones().size(), 2u);
    EXPECT_EQ(tones()[0].requestedHz, 0);
    EXPECT_EQ(tones()[0].speakerHz, 0.0);
    EXPECT_EQ(tones()[0].lengthInSoundTicks, 9);
    EXPECT_EQ(tones()[1].start, tones()[0].end);
}

TEST_F(TonesTest, ZeroDurationStopsTheSoundAndEmptiesTheQueue) {
    machine.playTone(300, 10.0f);
    machine.playTone(0, 0.0f);
    const Nanoseconds stopped = machine.emulatedTime();
    ASSERT_EQ(headless::silences(platform).size(), 1u);
    EXPECT_EQ(headless::silences(platform)[0].from, stopped);
    machine.playTone(400, 0.25f);  // nothing sounds any more: it plays at once
    EXPECT_LT(tones().back().start - stopped, nanosecondsPerMillisecond);
}

TEST_F(TonesTest, TheSpeakerSoundsTheDividersFrequency) {
    // The divider is cut to a whole number: 1,193,180 / 100 = 11,931.8 gives 11,931, and 1,193,180
    // / 10,000 = 119.3 gives 119.
    machine.playTone(100, 0.25f);
    EXPECT_DOUBLE_EQ(tones().back().speakerHz, 1'193'180.0 / 11'931.0);
    machine.playTone(10'000, 0.25f);
    EXPECT_DOUBLE_EQ(tones().back().speakerHz, 1'193'180.0 / 119.0);
    machine.playTone(37, 0.25f);
    EXPECT_EQ(tones().back().requestedHz, 37);
}

TEST_F(TonesTest, RefusesDurationsAndFrequenciesOutsideTheirRanges) {
    EXPECT_FATAL(machine.playTone(100, -0.5f), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.playTone(100, 65'536.0f), ErrorMessage::IllegalFunctionCall);
    // 36 is refused where 37 is accepted above; 0 is missing here because it plays as a silent
    // tone.
    for (const int frequency : {1, 20, 36, -1, -5000}) {
        EXPECT_FATAL(machine.playTone(frequency, 1.0f), ErrorMessage::IllegalFunctionCall);
    }
    EXPECT_TRUE(tones().empty());
}

TEST_F(TonesTest, KeysPressedDuringAToneWaitReachTheBuffer) {
    machine.playTone(100, 10.0f);
    // Due at 100 ms, well inside the second call's wait, so the key must be kept until pollKey
    // asks for it.
    headless::scriptKey(platform, 100 * nanosecondsPerMillisecond, {'k', 0});
    machine.playTone(100, 0.25f);  // waits about 566 ms
    EXPECT_EQ(machine.pollKey(), "k");
}

}  // namespace
}  // namespace pinwheel::testing
