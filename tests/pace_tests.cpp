#include <algorithm>

#include "machine_fixture.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;

class PaceTest : public MachineTest {
protected:
    // Busy polling, as the game's loops do, until the emulated clock reaches `until`.
    void pollUntil(Nanoseconds until) {
        while (machine.emulatedTime() < until) {
            machine.pollKey();
        }
    }
};

TEST_F(PaceTest, EveryCallChargesItsCostOnTheEmulatedClock) {
    const Nanoseconds start = machine.emulatedTime();
    for (int call = 0; call < 100; ++call) {
        machine.clockText();
    }
    EXPECT_EQ(machine.emulatedTime() - start, 100 * costOf(Operation::ClockText).perCall);
    EXPECT_EQ(machine.callCount(Operation::ClockText), 100u);
    EXPECT_EQ(machine.callCount(Operation::PollKey), 0u);
}

TEST_F(PaceTest, TheVirtualClockFollowsTheEmulatedOneWithinAMillisecond) {
    for (const Nanoseconds until : {5 * ms, 250 * ms, 3000 * ms}) {
        pollUntil(until);
        const Nanoseconds lead = machine.emulatedTime() - platform.now();
        EXPECT_GE(lead, 0);
        EXPECT_LE(lead, ms + costOf(Operation::PollKey).perCall);
    }
}

TEST_F(PaceTest, AWriteShowsWithinOneRefreshWithoutACallOfItsOwn) {
    enterGraphicsMode();
    pollUntil(100 * ms);
    machine.setTextColour(4);
    machine.printText("A", LineEnd::No);
    const Nanoseconds written = machine.emulatedTime();
    pollUntil(written + platform.refreshInterval() + 2 * ms);
    const headless::PresentedFrame* frame = headless::lastFrame(platform);
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->at, written - 2 * ms);
    EXPECT_EQ(frame->width, surfaceWidth);
    EXPECT_TRUE(std::equal(frame->pixels.begin(), frame->pixels.end(),
                           machine.surface().pixels.begin()));
}

TEST_F(PaceTest, PresentsAtMostOncePerRefreshAndNotWhenNothingChanged) {
    enterGraphicsMode();
    for (int pass = 0; machine.emulatedTime() < nanosecondsPerSecond; ++pass) {
        machine.setPaletteWriteIndex(pass);
        machine.writePaletteComponent(pass);
    }
    const std::size_t busy = headless::presentCount(platform);
    const Nanoseconds perSecond = nanosecondsPerSecond / platform.refreshInterval();
    EXPECT_GE(busy, static_cast<std::size_t>(perSecond - 2));
    EXPECT_LE(busy, static_cast<std::size_t>(perSecond + 1));
    pollUntil(2 * nanosecondsPerSecond);
    EXPECT_LE(headless::presentCount(platform), busy + 1);
}

TEST_F(PaceTest, TheTextConsoleIsPresentedBeforeModeThirteen) {
    machine.setTextColour(14);
    machine.printText("Please wait...", LineEnd::Yes);
    pollUntil(50 * ms);
    const headless::PresentedFrame* frame = headless::lastFrame(platform);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, TextConsole::pixelWidth);
    EXPECT_EQ(frame->height, TextConsole::pixelHeight);
    EXPECT_EQ(machine.console().characterAt(0, 0), 'P');
    EXPECT_EQ(headless::consoleOutput(platform), "Please wait...\n");
}

TEST(Pace, ARunIsTheSameForTheSameStartAndKeys) {
    auto run = [](std::vector<Nanoseconds>& arrivals) {
        Platform platform({.startTimeOfDay = 9 * 3600 * nanosecondsPerSecond});
        Machine machine(platform);
        for (const Nanoseconds at : {3 * ms, 170 * ms, 171 * ms, 900 * ms}) {
            headless::scriptKey(platform, at, {'k', 0});
        }
        machine.playTone(300, 2.0f);
        machine.playTone(200, 2.0f);
        while (arrivals.size() < 4) {
            if (!machine.pollKey().empty()) {
                arrivals.push_back(machine.emulatedTime());
            }
        }
        arrivals.push_back(machine.emulatedTime());
    };
    std::vector<Nanoseconds> first;
    std::vector<Nanoseconds> second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace pinwheel::testing
