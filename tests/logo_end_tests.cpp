// What the logo program leaves the game when it ends inside the game's run (as on the headless
// platform and the web page): no tone sounding on over the game, and no key of its own fatal
// error report. The logo's last tone stops at the logo's end, and the turn tones of keys typed
// ahead into the game sound whole, through the speaker's own wave; the key that answers the
// logo's fatal error report is the report's, whatever key it is, and the game plays on.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "game_with_logo_fixture.h"
#include "keys_clock_tones/sound_ticks.h"
#include "platform/headless/headless_platform.h"
#include "platform/tone_wave.h"
#include "window/tone_runs.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;

constexpr KeyPress up{0, keys::scan::up};
constexpr KeyPress left{0, keys::scan::left};
constexpr KeyPress space{keys::space, 0};
constexpr KeyPress enter{keys::enter, 0};
constexpr KeyPress escape{keys::escape, 0};
constexpr KeyPress letterX{'x', 0};

// The logo program starts after the game's calibration, at 1.55 s; its tones follow its
// eleventh pause: 5 kHz for 66 sound ticks from 12.45 s, then 10 kHz for 330, to 13.13 s.
constexpr Nanoseconds duringSecondLogoTone = 12'600 * ms;
// Its title picture has been drawn by then; a space bar ends it, and the logo program.
constexpr Nanoseconds atTitlePicture = 12'750 * ms;
// The game has dealt its first block and plays its second turn (its first with a full clock).
constexpr Nanoseconds inSecondTurn = 16'000 * ms;
// A program's end is at most the pace's lead ahead of the platform's clock.
constexpr Nanoseconds paceLead = 30 * ms;

constexpr int firstLogoToneHz = 5'000;
constexpr int secondLogoToneHz = 10'000;
constexpr int turnToneTicks = 9;
constexpr int sampleRateHz = 48'000;

class LogoEndTest : public GameWithLogoTest {
  protected:
    // What the speaker plays of the run, sample for sample, as the desktop and the page render
    // it: each tone and silence given to the speaker's wave in the order the programs made them.
    std::vector<std::int16_t> speakerSamples() {
        ToneWave wave(sampleRateHz);
        const std::span<const Tone> tones = headless::scheduledTones(platform);
        std::size_t scheduled = 0;
        for (const headless::Silence& silence : headless::silences(platform)) {
            for (; scheduled < silence.tonesBefore; ++scheduled) {
                wave.schedule(tones[scheduled]);
            }
            wave.silence(silence.from);
        }
        for (; scheduled < tones.size(); ++scheduled) {
            wave.schedule(tones[scheduled]);
        }
        std::vector<std::int16_t> samples(
            static_cast<std::size_t>(wave.sampleAt(platform.now() + nanosecondsPerSecond)));
        wave.render(0, samples);
        return samples;
    }
};

// --- The logo's last tone --------------------------------------------------------------------

// The logo's key wait is passed during its second tone and its title picture at once, with four
// moves and two turns of a group typed ahead for the game: they come back to it, and its turns
// sound while the logo's tone would still have sounded (to 13.13 s), had it not been cut off.
TEST_F(LogoEndTest, TheLogosLastToneStopsAtItsEndAndTheGamesTurnTonesSoundWhole) {
    press(duringSecondLogoTone, {space});
    press(atTitlePicture, {space, left, left, left, left, space, space});
    play(inSecondTurn);
    ASSERT_EQ(preludeRun.runs, 1);
    ASSERT_EQ(preludeRun.status, 0);

    const std::vector<Tone> heard = headless::tonesAsHeard(platform);
    ASSERT_EQ(heard.size(), 6u);
    const Tone& logoTone = heard[1];
    ASSERT_EQ(heard[0].requestedHz, firstLogoToneHz);
    ASSERT_EQ(logoTone.requestedHz, secondLogoToneHz);
    // Cut off where the logo program ended: by the platform's clock then, or the pace's lead
    // after it, long before its 330 sound ticks.
    EXPECT_GE(logoTone.end, preludeRun.endedAt);
    EXPECT_LE(logoTone.end, preludeRun.endedAt + paceLead);
    EXPECT_LT(logoTone.lengthInSoundTicks, 330);
    EXPECT_LT(logoTone.end, headless::scheduledTones(platform)[1].end);

    // The game's four turn tones, each whole, one after another, after the logo's end.
    const std::array<int, 4> turnHz = {100, 150, 100, 150};
    for (std::size_t index = 0; index < turnHz.size(); ++index) {
        const Tone& tone = heard[2 + index];
        EXPECT_EQ(tone.requestedHz, turnHz[index]) << index;
        EXPECT_EQ(tone.lengthInSoundTicks, turnToneTicks) << index;
        EXPECT_EQ(tone.end - tone.start, soundTicksToNanoseconds(turnToneTicks)) << index;
    }
    EXPECT_GT(heard[2].start, logoTone.end);
    // They came while the logo's tone would still have sounded: without the cut they would be
    // lost behind it.
    EXPECT_LT(heard[2].start, headless::scheduledTones(platform)[1].end);

    // And as the speaker sounds it: the logo's two tones, the second as long as it sounded, then
    // a rest, then the game's four whole tones in one run.
    const int soundedTicks =
        static_cast<int>(std::lround(static_cast<double>(logoTone.end - logoTone.start) /
                                     static_cast<double>(soundTicksToNanoseconds(1))));
    using window_test::ExpectedTone;
    const std::vector<std::vector<ExpectedTone>> runs = {
        {{firstLogoToneHz, 66}, {secondLogoToneHz, soundedTicks}},
        {{100, turnToneTicks}, {150, turnToneTicks}, {100, turnToneTicks}, {150, turnToneTicks}}};
    EXPECT_EQ(window_test::checkRuns(speakerSamples(), sampleRateHz, runs), 0);
}

// A tone that still sounds when the game itself ends (Esc right after a turn of a group) stops
// there too.
TEST_F(LogoEndTest, ATurnsToneStopsWhenEscEndsTheGame) {
    press(duringSecondLogoTone, {space});
    press(atTitlePicture, {space, left, left, left, left, space, escape});
    play(inSecondTurn);
    EXPECT_LT(gameEndedAt, inSecondTurn);
    const std::vector<Tone> heard = headless::tonesAsHeard(platform);
    ASSERT_FALSE(heard.empty());
    EXPECT_LE(heard.back().end, gameEndedAt + paceLead);
    for (std::size_t index = 1; index < heard.size(); ++index) {
        EXPECT_GE(heard[index].start, heard[index - 1].end) << "tones overlap at " << index;
    }
}

// --- The key of the logo's fatal error report ------------------------------------------------

struct ReportKeyCase {
    const char* name;
    KeyPress key;

    friend void PrintTo(const ReportKeyCase& c, std::ostream* out) { *out << c.name; }
};

class TheReportsKey : public LogoEndTest, public ::testing::WithParamInterface<ReportKeyCase> {};

// Without "palette2.pal" the title picture stops the logo program with "File not found" after
// its key wait. The key that answers "Hit any key to return to system" ends the report and goes
// no further: the game plays on with its cursor where it starts, as if the key had not come
// (an Esc would end it, an arrow move its cursor); a key typed with it is the game's.
TEST_P(TheReportsKey, EndsTheReportAndTheGamePlaysOn) {
    std::filesystem::remove(scratch.path() / "palette2.pal");
    constexpr Nanoseconds logoKey = 13'000 * ms;
    constexpr Nanoseconds reportKey = 14'000 * ms;
    press(logoKey, {letterX});
    press(reportKey, {GetParam().key});
    play(inSecondTurn);

    ASSERT_EQ(preludeRun.runs, 1);
    EXPECT_NE(preludeRun.status, 0);
    EXPECT_GE(preludeRun.endedAt, reportKey) << "the report ends at its key";
    EXPECT_LT(preludeRun.endedAt, reportKey + 100 * ms);
    EXPECT_NE(headless::consoleOutput(platform).find("File not found"), std::string_view::npos)
        << headless::consoleOutput(platform);
    EXPECT_GE(gameEndedAt, inSecondTurn) << "the report's key ended the game";
    EXPECT_EQ(game->state.firstTurn, 0);
    EXPECT_EQ(game->state.cursorX, 9);
    EXPECT_EQ(game->state.cursorY, 6);
}

INSTANTIATE_TEST_SUITE_P(LogoEnd, TheReportsKey,
                         ::testing::Values(ReportKeyCase{"Esc", escape},
                                           ReportKeyCase{"Left", left}, ReportKeyCase{"Up", up},
                                           ReportKeyCase{"Enter", enter},
                                           ReportKeyCase{"Space", space}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogoEndTest, AKeyTypedWithTheReportsKeyIsTheGames) {
    std::filesystem::remove(scratch.path() / "palette2.pal");
    press(13'000 * ms, {letterX});
    press(14'000 * ms, {escape, left});
    play(inSecondTurn);
    EXPECT_GE(gameEndedAt, inSecondTurn);
    EXPECT_EQ(game->state.cursorX, 8) << "the Left after the report's Esc came back to the game";
}

}  // namespace
}  // namespace pinwheel::testing
