// A gamepad as the keys it stands for (platform/gamepad_keys.h): which key each button and the
// stick give, the arrows' repeat, Back's second, on the platform's clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "case_names.h"
#include "platform/gamepad_keys.h"
#include "platform/key_codes.h"

namespace pinwheel::testing {
namespace {

// Each test scripts button and stick steps, plays them into a GamepadKeys on a simulated
// millisecond clock, and compares the keys that come out, written as text with their times, with a
// complete expected list. Keys come out by two routes, at once from a press or stick move and
// later from asking what is due, and both end up in one list in order of time. No real clock is
// read, so the times are exact. Two further tests cover a caller that asks rarely and the forecast
// of when the next key is due.
constexpr Nanoseconds ms = nanosecondsPerMillisecond;

enum class Action { Press, Release, Stick, ReleaseAll };

struct Step {
    // Steps must be listed in ascending time: one out of order is never reached, and it holds back
    // every step after it.
    int atMs = 0;
    Action action = Action::Press;
    // Read only for Press and Release; a Stick step carries South merely to fill the place.
    PadButton button = PadButton::South;
    // Read only for Stick. Negative x is left and negative y is up, so (0.0, -0.9) is expected to
    // give Up.
    double x = 0.0;
    double y = 0.0;
};

Step press(int atMs, PadButton button) {
    return {atMs, Action::Press, button};
}
Step release(int atMs, PadButton button) {
    return {atMs, Action::Release, button};
}
Step stick(int atMs, double x, double y) {
    return {atMs, Action::Stick, PadButton::South, x, y};
}

// A key and the millisecond it came at, as "Right@500".
std::string nameOf(const KeyPress& key) {
    // The character decides first, and the scan code is looked at only when the character is none
    // of these three.
    switch (key.character) {
        case keys::space:
            return "Space";
        case keys::enter:
            return "Enter";
        case keys::escape:
            return "Esc";
        default:
            break;
    }
    switch (key.scanCode) {
        case keys::scan::up:
            return "Up";
        case keys::scan::down:
            return "Down";
        case keys::scan::left:
            return "Left";
        case keys::scan::right:
            return "Right";
        default:
            // An unexpected key still appears in the list, as "?", so it fails the comparison
            // instead of vanishing.
            return "?";
    }
}

// Plays the steps, asking for due keys each millisecond up to `untilMs` (or only at the times
// in `askAtMs`, when given), and lists the keys with their times.
std::vector<std::string> keysOf(const std::vector<Step>& steps, int untilMs,
                                const std::vector<int>& askAtMs = {}) {
    GamepadKeys pad;
    std::vector<std::string> got;
    // The time noted is the one at which the key was handed over, not the one at which it fell
    // due: a repeat due at 591.74 ms is listed at 592.
    const auto take = [&](const std::optional<KeyPress>& key, int atMs) {
        if (key) {
            got.push_back(nameOf(*key) + "@" + std::to_string(atMs));
        }
    };
    std::size_t next = 0;
    for (int t = 0; t <= untilMs; ++t) {
        const Nanoseconds now = t * ms;
        // Steps sharing a millisecond are played in list order, and all of them before the
        // question below, so a release at t takes effect before keys due at t are asked for.
        for (; next < steps.size() && steps[next].atMs == t; ++next) {
            const Step& step = steps[next];
            switch (step.action) {
                case Action::Press:
                    // A press may give its key at once, which is listed even at a time missing
                    // from `askAtMs`; that list limits only the calls to `due`.
                    take(pad.press(step.button, now), t);
                    break;
                case Action::Release:
                    pad.release(step.button);
                    break;
                case Action::Stick:
                    take(pad.moveStick(step.x, step.y, now), t);
                    break;
                case Action::ReleaseAll:
                    pad.releaseAll();
                    break;
            }
        }
        const bool ask =
            askAtMs.empty() || std::find(askAtMs.begin(), askAtMs.end(), t) != askAtMs.end();
        // Asks until nothing more is due, so several keys falling in one millisecond are all
        // listed. This ends only because `due` eventually returns nothing for an unchanged `now`.
        while (ask) {
            const std::optional<KeyPress> key = pad.due(now);
            if (!key) {
                break;
            }
            take(key, t);
        }
    }
    return got;
}

struct PadCase {
    const char* name;
    std::vector<Step> steps;
    // Set well past the last step in most cases, so that a key coming too late or once too often
    // is caught: Esc is expected once at 1000 in a run to 3000.
    int untilMs;
    // The whole output in order; an empty list demands that no key comes.
    std::vector<std::string> wanted;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const PadCase& c, std::ostream* out) {
    *out << c.name;
}

class GamepadKeysTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(GamepadKeysTest, GivesTheKeysOfTheButtonsAndTheStick) {
    const PadCase& c = GetParam();
    EXPECT_EQ(keysOf(c.steps, c.untilMs), c.wanted);
}

// The repeat: after half a second, then 10.9 a second (every 91.74 ms), seen here at the first
// whole millisecond at or after it.
INSTANTIATE_TEST_SUITE_P(
    Pad, GamepadKeysTest,
    ::testing::Values(
        PadCase{"a d-pad tap is one arrow",
                {press(0, PadButton::Right), release(100, PadButton::Right)},
                2'000,
                {"Right@0"}},
        PadCase{"a held arrow repeats as a keyboard's does",
                {press(0, PadButton::Right), release(1'200, PadButton::Right)},
                2'000,
                {"Right@0", "Right@500", "Right@592", "Right@684", "Right@776", "Right@867",
                 "Right@959", "Right@1051", "Right@1143"}},
        PadCase{"only the arrow pressed last repeats, and none once it is let go",
                {press(0, PadButton::Left), press(200, PadButton::Down),
                 release(800, PadButton::Down), release(1'500, PadButton::Left)},
                2'000,
                {"Left@0", "Down@200", "Down@700", "Down@792"}},
        PadCase{"the face buttons and Start, none of them repeating",
                {press(0, PadButton::South), press(10, PadButton::East),
                 press(20, PadButton::Start), release(1'500, PadButton::South)},
                2'000,
                {"Space@0", "Enter@10", "Enter@20"}},
        PadCase{"Back held for a second is Esc, once",
                {press(0, PadButton::Back), release(2'500, PadButton::Back)},
                3'000,
                {"Esc@1000"}},
        PadCase{"Back let go before its second is nothing",
                {press(0, PadButton::Back), release(999, PadButton::Back),
                 press(1'500, PadButton::Back), release(2'000, PadButton::Back)},
                3'000,
                {}},
        PadCase{"a button reported down twice is one press",
                {press(0, PadButton::South), press(5, PadButton::South)},
                100,
                {"Space@0"}},
        PadCase{"the stick past half way is an arrow, held until it is back within a third",
                {stick(0, 0.3, 0.0), stick(10, 0.6, 0.0), stick(20, 0.4, 0.0), stick(300, 0.2, 0.0),
                 stick(400, 0.0, -0.9), stick(450, 0.0, 0.0)},
                2'000,
                {"Right@10", "Up@400"}},
        PadCase{"the stick held repeats",
                {stick(0, -1.0, 0.0), stick(700, 0.0, 0.0)},
                2'000,
                {"Left@0", "Left@500", "Left@592", "Left@684"}},
        PadCase{"the stick points along its axis furthest out",
                {stick(0, 0.6, 0.7), stick(100, 0.0, 0.0), stick(200, -0.8, 0.6)},
                300,
                {"Down@0", "Left@200"}},
        PadCase{"the stick swung across gives the new way at once",
                {stick(0, 0.8, 0.0), stick(50, -0.8, 0.0), stick(100, 0.0, 0.0)},
                300,
                {"Right@0", "Left@50"}},
        PadCase{"the d-pad and the stick together are one arrow held",
                {press(0, PadButton::Up), stick(100, 0.0, -0.9), release(200, PadButton::Up),
                 stick(900, 0.0, 0.0)},
                2'000,
                {"Up@0", "Up@100", "Up@600", "Up@692", "Up@784", "Up@876"}},
        PadCase{"a pad unplugged lets go of everything",
                {press(0, PadButton::Right), press(0, PadButton::Back), {300, Action::ReleaseAll}},
                2'000,
                {"Right@0"}}),
    ByCaseName{});

// Held from 0 ms, the arrow has 28 repeats due by 3000 (500, then every 91.74 ms up to about
// 2977). Since `keysOf` drains `due`, a backlog would show as many entries at 3000; just one is
// expected.
TEST(GamepadKeys, RepeatsMissedWhileNobodyAskedAreDroppedNotSentAtOnce) {
    const std::vector<Step> held = {press(0, PadButton::Right)};
    EXPECT_EQ(keysOf(held, 3'000, {0, 3'000}), (std::vector<std::string>{"Right@0", "Right@3000"}));
}

// Never calls `due`, so the forecast must follow from the presses and releases alone. Back pressed
// at 100 is due a second later, at 1100; Left pressed at 200 is due after half a second, at 700.
TEST(GamepadKeys, TellsWhenTheNextKeyOfHoldingIsDue) {
    GamepadKeys pad;
    EXPECT_EQ(pad.nextDue(), std::nullopt);
    pad.press(PadButton::Back, 100 * ms);
    EXPECT_EQ(pad.nextDue(), 1'100 * ms);
    pad.press(PadButton::Left, 200 * ms);
    EXPECT_EQ(pad.nextDue(), 700 * ms);  // the repeat comes first
    pad.release(PadButton::Left);
    // Back's second still counts from its own press at 100; the arrow's coming and going has not
    // restarted it.
    EXPECT_EQ(pad.nextDue(), 1'100 * ms);
    pad.release(PadButton::Back);
    EXPECT_EQ(pad.nextDue(), std::nullopt);
}

}  // namespace
}  // namespace pinwheel::testing
