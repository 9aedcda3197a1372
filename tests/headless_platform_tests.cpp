// The headless platform's following of a run: the screen at each moment n / 60 s is the last
// frame presented at or before it, passed on once the clock has gone past the moment (a frame
// presented exactly at a moment shows at it), nothing before the first present, the moments
// before the run's end and no more (at least the first); tones and silences in the order asked
// for.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;

// What the follower saw: the first pixel of each moment's frame ('-' for none).
struct Followed {
    std::string moments;
    std::vector<std::string> sound;
};

void follow(Platform& platform, Followed& followed) {
    headless::RunFollower follower;
    follower.framesPerSecond = 60;
    follower.framesShown = [&](const headless::PresentedFrame& frame, std::int64_t moments) {
        const char shown = frame.pixels.empty() ? '-' : static_cast<char>(frame.pixels[0]);
        followed.moments.append(static_cast<std::size_t>(moments), shown);
    };
    follower.toneScheduled = [&](const Tone& tone) {
        followed.sound.push_back("tone " + std::to_string(tone.requestedHz));
    };
    follower.tonesSilenced = [&](Nanoseconds from) {
        followed.sound.push_back("silence " + std::to_string(from / ms));
    };
    headless::followRun(platform, std::move(follower));
}

void present(Platform& platform, char pixel) {
    static const std::array<std::uint8_t, 768> palette{};
    const std::array<std::uint8_t, 4> pixels{static_cast<std::uint8_t>(pixel)};
    platform.present({2, 2, pixels, palette});
}

TEST(HeadlessFollower, EachMomentShowsTheLastFramePresentedAtOrBeforeIt) {
    Platform platform;
    Followed followed;
    follow(platform, followed);
    platform.sleepUntil(10 * ms, WakeOn::Deadline);  // moment 0 passes with nothing shown
    present(platform, 'A');
    platform.sleepUntil(40 * ms, WakeOn::Deadline);  // moments 1 and 2 (16.7 and 33.3 ms)
    present(platform, 'B');
    platform.sleepUntil(50 * ms, WakeOn::Deadline);  // moment 3 is exactly now: not yet passed
    present(platform, 'C');
    platform.sleepUntil(70 * ms, WakeOn::Deadline);  // moments 3 and 4 (50 and 66.7 ms)
    present(platform, 'D');
    EXPECT_EQ(followed.moments, "-AACC");
    platform.sleepUntil(100 * ms, WakeOn::Deadline);  // moment 5 (83.3 ms)
    present(platform, 'E');
    headless::finishRequests(platform);
    EXPECT_EQ(followed.moments, "-AACCD") << "the run ends at moment 6 (100 ms)";
}

TEST(HeadlessFollower, ARunThatEndsAtItsStartHasItsFirstMoment) {
    Platform platform;
    Followed followed;
    follow(platform, followed);
    present(platform, 'A');
    headless::finishRequests(platform);
    EXPECT_EQ(followed.moments, "A");
    headless::finishRequests(platform);
    EXPECT_EQ(followed.moments, "A") << "finishing ends the following";
}

TEST(HeadlessFollower, TonesAndSilencesComeInTheOrderAskedFor) {
    Platform platform;
    Followed followed;
    follow(platform, followed);
    Tone tone;
    tone.start = 5 * ms;
    tone.end = 20 * ms;
    tone.requestedHz = 100;
    platform.scheduleTone(tone);
    platform.silenceTones(10 * ms);
    tone.requestedHz = 150;
    platform.scheduleTone(tone);
    const std::vector<std::string> wanted = {"tone 100", "silence 10", "tone 150"};
    EXPECT_EQ(followed.sound, wanted);
}

}  // namespace
}  // namespace pinwheel::testing
