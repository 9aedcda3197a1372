#include <fcntl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "keys_clock_tones/sound_ticks.h"
#include "machine/program_entry.h"
#include "machine_fixture.h"
#include "platform/run_recording.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;
// How far the emulated clock may run ahead of the platform's: the pace compares the two every
// 10 ms of emulated time and leaves what a present cuts short of the sleep to the next, so a
// write can show, and a key can be read, up to two such intervals later in emulated time than
// in the platform's.
constexpr Nanoseconds paceLead = 20 * ms;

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

TEST_F(PaceTest, TheVirtualClockFollowsTheEmulatedOneWithinThePacesLead) {
    for (const Nanoseconds until : {5 * ms, 250 * ms, 3000 * ms}) {
        pollUntil(until);
        const Nanoseconds lead = machine.emulatedTime() - platform.now();
        EXPECT_GE(lead, 0);
        EXPECT_LE(lead, paceLead + costOf(Operation::PollKey).perCall);
    }
}

// Drawing as it runs (the cursor's outlines in a turn), a program wakes the host about once a
// frame: the pace lets the lead grow to the next present rather than sleep off a part of it
// before, and then sleeps until the present. The lead stays within a refresh and a comparison.
TEST_F(PaceTest, AProgramThatDrawsAsItRunsSleepsOnceAFrame) {
    enterGraphicsMode();
    pollUntil(100 * ms);
    const std::size_t sleepsBefore = headless::sleepCount(platform);
    const std::size_t presentsBefore = headless::presentCount(platform);
    Nanoseconds longestLead = 0;
    for (int pass = 0; machine.emulatedTime() < 2'100 * ms; ++pass) {
        machine.plotPoint({10, 10}, pass);
        machine.pollKey();
        longestLead = std::max(longestLead, machine.emulatedTime() - platform.now());
    }
    const std::size_t presents = headless::presentCount(platform) - presentsBefore;
    EXPECT_GE(presents,
              static_cast<std::size_t>(2 * nanosecondsPerSecond / platform.refreshInterval()) - 2);
    EXPECT_LE(headless::sleepCount(platform) - sleepsBefore, presents + 2);
    EXPECT_LE(longestLead, platform.refreshInterval() + paceLead / 2 + 2 * ms);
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
    EXPECT_GE(frame->at, written - paceLead - 2 * ms);
    EXPECT_EQ(frame->width, surfaceWidth);
    EXPECT_TRUE(
        std::equal(frame->pixels.begin(), frame->pixels.end(), machine.surface().pixels.begin()));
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

// A key's answer does not wait for the next refresh: it shows within a few milliseconds of the
// key, also when a frame has only just been presented.
TEST_F(PaceTest, AKeysAnswerShowsWithinAFewMilliseconds) {
    enterGraphicsMode();
    headless::keepAllFrames(platform);
    machine.printText("A", LineEnd::No);
    pollUntil(100 * ms);
    machine.printText("B", LineEnd::No);
    const std::size_t before = headless::presentedFrames(platform).size();
    while (headless::presentedFrames(platform).size() == before) {
        machine.pollKey();
    }
    const Nanoseconds pressed = machine.emulatedTime() + ms;  // just after that present
    headless::scriptKey(platform, pressed, {'x', 0});
    while (machine.pollKey().empty()) {
    }
    machine.printText("x", LineEnd::No);  // the answer
    pollUntil(pressed + platform.refreshInterval() + paceLead);
    const auto frames = headless::presentedFrames(platform);
    const auto answer = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
        return std::equal(frame.pixels.begin(), frame.pixels.end(),
                          machine.surface().pixels.begin());
    });
    ASSERT_NE(answer, frames.end());
    EXPECT_LE(answer->at - pressed, 3 * ms);
    // The answer's early presents end with it: the next frames keep to one a refresh.
    machine.printText("y", LineEnd::No);
    const std::size_t answered = headless::presentedFrames(platform).size();
    pollUntil(pressed + 3 * platform.refreshInterval() + paceLead);
    const auto later = headless::presentedFrames(platform);
    for (std::size_t index = answered; index < later.size(); ++index) {
        EXPECT_GE(later[index].at - later[index - 1].at, platform.refreshInterval() - ms);
    }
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

// The game's calibration loop counts passes of "count, read the clock text, compare" in one
// clock second; its player loop draws the four cursor outlines in random colours, polls the
// keyboard and draws the time bar's progress line. A level-0 turn lasts about 2.5 × count − 10
// player passes; the cost table sets it near 20 s of emulated time.
TEST_F(PaceTest, ALevelZeroTurnLastsAboutTwentySeconds) {
    enterGraphicsMode();
    std::string mark = machine.clockText();
    while (machine.clockText() == mark) {
    }
    mark = machine.clockText();
    float calibrationCount = 0.0f;
    do {
        calibrationCount += 1.0f;
    } while (machine.clockText() == mark);

    constexpr int passes = 1000;
    const Nanoseconds start = machine.emulatedTime();
    for (int pass = 0; pass < passes; ++pass) {
        for (const auto& [x, y] : {std::pair{9, 6}, {10, 6}, {9, 7}, {10, 7}}) {
            const float colour =
                static_cast<float>(static_cast<int>(machine.nextRandom() * 255.0f) + 1);
            machine.drawBox({16 * x, 16 * y}, {16 * x + 15, 16 * y + 15}, colour);
        }
        machine.pollKey();
        const float y = static_cast<float>(pass) * 100.0f / 5000.0f;
        machine.drawLine({2, y}, {6, y}, 7);
    }
    const double passSeconds = static_cast<double>(machine.emulatedTime() - start) / passes / 1e9;
    const double turnSeconds = (2.5 * calibrationCount - 10.0) * passSeconds;
    EXPECT_GT(turnSeconds, 17.0);
    EXPECT_LT(turnSeconds, 23.0);
}

TEST_F(PaceTest, TheCallsOfTheGamesLoopsAllocateNothing) {
    enterGraphicsMode();
    machine.playTone(100, 0.25f);
    pollUntil(50 * ms);  // the headless recorder makes its room for frames and tones
    headless::scriptKey(platform, 80 * ms, {0, 72});
    AllocationCounter counter;
    while (machine.emulatedTime() < 200 * ms) {
        machine.pollKey();
        machine.clockText();
        machine.nextRandom();
        machine.playTone(150, 0.25f);
    }
    EXPECT_EQ(counter.count(), 0u);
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

// A stall of the host is taken up as time that never passed while the program runs (so that it
// cuts short neither the speed calibration nor a turn), but while it waits for a key the clock
// moves up to real time: there is nothing to cut short, and the platform may have rested until
// a key (as the web page does).
TEST(Pace, AStallIsTakenUpWhileTheProgramRunsAndNotWhileItWaitsForAKey) {
    constexpr Nanoseconds stall = 500 * ms;
    for (const bool waitsForKey : {false, true}) {
        Platform platform;
        headless::stallAt(platform, 300 * ms, stall);
        Machine machine(platform);
        while (platform.now() < 1'500 * ms) {
            if (waitsForKey) {
                machine.pollKey();
            } else {
                machine.nextRandom();
            }
        }
        const Nanoseconds behind = platform.now() - machine.emulatedTime();
        EXPECT_NEAR(static_cast<double>(behind), static_cast<double>(waitsForKey ? 0 : stall),
                    static_cast<double>(paceLead))
            << (waitsForKey ? "waiting for a key" : "running");
    }
}

// A tone's wait (playTone waiting for the tone before it) is a timed wait: a stall of the host
// in it holds the caller back until the stall is over, but is taken up, as in a running
// program, so that the tone queued then starts when it is heard rather than in the past (cut
// short by the stall), and the next call waits that tone's whole length. A stall too long to
// take up moves the clock on instead, to the same effect.
TEST(Pace, AStallInAToneWaitLeavesTheNextToneWholeAndItsWaitItsLength) {
    for (const Nanoseconds stall : {300 * ms, 3'000 * ms}) {
        SCOPED_TRACE(std::to_string(stall / ms) + " ms");
        Platform platform;
        headless::stallAt(platform, 200 * ms, stall);
        Machine machine(platform);
        std::vector<Nanoseconds> returned;
        for (const int hz : {100, 200, 300}) {
            machine.playTone(hz, 10.0f);  // 330 sound ticks, about 566 ms
            returned.push_back(platform.now());
        }
        const std::span<const Tone> tones = headless::scheduledTones(platform);
        ASSERT_EQ(tones.size(), 3u);
        // The second call waited out the first tone and the stall; its tone starts then.
        EXPECT_GE(returned[1], tones[0].end + stall - soundTicksToNanoseconds(1));
        for (std::size_t index = 1; index < tones.size(); ++index) {
            EXPECT_GE(tones[index].start, returned[index]) << "tone " << index << " in the past";
            EXPECT_LE(tones[index].start - returned[index], soundTicksToNanoseconds(1)) << index;
        }
        EXPECT_EQ(tones[2].start, tones[1].end);
        // The third call waited the second tone's whole length, less a sound tick.
        EXPECT_NEAR(static_cast<double>(returned[2] - returned[1]),
                    static_cast<double>(soundTicksToNanoseconds(330)),
                    static_cast<double>(soundTicksToNanoseconds(1)));
    }
}

// A program that polls the keyboard for two seconds of the emulated clock, as a key wait does.
constexpr Nanoseconds pollingLength = 2'000 * ms;

Nanoseconds pollForTwoSeconds(Platform& platform) {
    Machine machine(platform, "game");
    runProgram(machine, [&] {
        while (machine.emulatedTime() < pollingLength) {
            machine.pollKey();
        }
    });
    return platform.now();
}

// The polling program's run with keys at a few moments, recorded: its recording, and when the
// run ended on the platform's clock.
std::pair<recording::Recording, Nanoseconds> recordedPolling() {
    const std::string path = "polling.rec";
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Nanoseconds end = 0;
    {
        recording::RecordingWriter writer(descriptor);
        writer.write(recording::headerLines("test"));
        recording::RunRecording run{&writer, nullptr};
        Platform platform({.recording = &run});
        for (const Nanoseconds at : {300 * ms, 1'200 * ms}) {
            headless::scriptKey(platform, at, {'k', 0});
        }
        end = pollForTwoSeconds(platform);
    }
    auto loaded = recording::loadRecording(path, recording::RecordingUse::Replay);
    EXPECT_TRUE(std::holds_alternative<recording::Recording>(loaded));
    return {std::get<recording::Recording>(std::move(loaded)), end};
}

// Watched at its pace, a replay keeps the recorded run's pace on a host whose sleeps end late:
// it makes up the lag by running on, as a live run does; only a stall is taken up, as time that
// never passed for it (the replay's clock moves only as recorded).
TEST(ReplayPace, SleepsThatEndLateAreMadeUpAndOnlyAStallIsTakenUp) {
    ScratchDirectory scratch;
    const auto [recorded, recordedEnd] = recordedPolling();
    struct Case {
        const char* what;
        std::vector<headless::Stall> stalls;
        Nanoseconds extra;  // how much later than the recorded run the replay ends
    };
    // Late by more than the pace's comparisons are apart, and less than a stall.
    std::vector<headless::Stall> lateWakes;
    for (Nanoseconds at = 100 * ms; at < 1'900 * ms; at += 60 * ms) {
        lateWakes.push_back({at, 30 * ms});
    }
    const std::vector<Case> cases = {
        {"an undisturbed host", {}, 0},
        {"30 sleeps each ending 30 ms late", lateWakes, 0},
        {"a stall of 300 ms", {{700 * ms, 300 * ms}}, 300 * ms},
    };
    for (const Case& test : cases) {
        recording::RecordingPlayer player(recorded, recording::ReplayPace::AsRecorded);
        recording::RunRecording run{nullptr, &player};
        Platform platform({.recording = &run});
        for (const headless::Stall& stall : test.stalls) {
            headless::stallAt(platform, stall.at, stall.length);
        }
        const Nanoseconds end = pollForTwoSeconds(platform);
        EXPECT_TRUE(player.disagreements().empty()) << test.what;
        EXPECT_NEAR(static_cast<double>(end - recordedEnd), static_cast<double>(test.extra),
                    static_cast<double>(paceLead))
            << test.what;
    }
}

// A stall too long to take up in a timed wait moves the clock on, which the recording keeps: a
// replay of the run, on a host that does not stall, moves its clock there too and ends as the
// recorded run did (an end elsewhere would be a disagreement); so does a replay at once.
TEST(ReplayPace, AStallTooLongToTakeUpInAWaitReplaysAsRecorded) {
    ScratchDirectory scratch;
    const auto pauseFiveTimes = [](Platform& platform) {
        Machine machine(platform, "game");
        runProgram(machine, [&] {
            for (int pause = 0; pause < 5; ++pause) {
                machine.waitKeyOrTime(1);
            }
        });
        return machine.emulatedTime();
    };
    const std::string path = "stalled.rec";
    Nanoseconds recordedEnd = 0;
    {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        recording::RecordingWriter writer(descriptor);
        writer.write(recording::headerLines("test"));
        recording::RunRecording run{&writer, nullptr};
        Platform platform({.recording = &run});
        headless::stallAt(platform, 1'500 * ms, 3'000 * ms);
        recordedEnd = pauseFiveTimes(platform);
    }
    auto loaded = recording::loadRecording(path, recording::RecordingUse::Replay);
    ASSERT_TRUE(std::holds_alternative<recording::Recording>(loaded));
    const recording::Recording recorded = std::get<recording::Recording>(std::move(loaded));
    const auto& entries = recorded.programs.front().entries;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const recording::Entry& entry) {
        return std::holds_alternative<recording::ClockMove>(entry.event);
    })) << "the stall moved no clock";
    for (const recording::ReplayPace pace :
         {recording::ReplayPace::AsRecorded, recording::ReplayPace::AtOnce}) {
        recording::RecordingPlayer player(recorded, pace);
        recording::RunRecording run{nullptr, &player};
        Platform platform({.recording = &run});
        EXPECT_EQ(pauseFiveTimes(platform), recordedEnd);
        EXPECT_TRUE(player.disagreements().empty())
            << (player.disagreements().empty() ? "" : player.disagreements().front());
    }
}

}  // namespace
}  // namespace pinwheel::testing
