// What a run notes beside its inputs: each pause of the machine (when on its clock, how long in
// real time) and each stall of the host that the pace took up, in the recording and in the run's
// notes; which stalls those are; that a pause changes nothing of the run; and that a replay, at
// its pace or at once for a resume, passes the notes on and takes nothing from them.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "machine/machine.h"
#include "machine/program_entry.h"
#include "platform/headless/headless_platform.h"
#include "platform/run_recording.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;
// How far the emulated clock may run ahead of the platform's (pace_tests.cpp), and so how far
// from the moment scripted a pause's end or a stall may be noted.
constexpr Nanoseconds paceLead = 20 * ms;

using Kind = recording::RunNote::Kind;

// A program of the machine's, with what it saw: the emulated moments at which it read each key.
using Program = std::function<void(Machine&, std::vector<Nanoseconds>&)>;

// Polls the keyboard for two seconds, as a key wait does, noting when each key was read.
void pollTwoSeconds(Machine& machine, std::vector<Nanoseconds>& keysRead) {
    while (machine.emulatedTime() < 2'000 * ms) {
        if (!machine.pollKey().empty()) {
            keysRead.push_back(machine.emulatedTime());
        }
    }
}

// Runs for a second and a half without waiting, as a turn does (the pace takes up stalls).
void runBusily(Machine& machine, std::vector<Nanoseconds>& keysRead) {
    while (machine.emulatedTime() < 1'500 * ms) {
        machine.nextRandom();
        if (!machine.pollKey().empty()) {
            keysRead.push_back(machine.emulatedTime());
        }
        machine.nextRandom();
    }
}

// Three tones, each call waiting for the one before: timed waits.
void playThreeTones(Machine& machine, std::vector<Nanoseconds>&) {
    for (const int hz : {100, 200, 300}) {
        machine.playTone(hz, 10.0f);
    }
}

// Five pauses of a second, each a timed wait that a key could end.
void pauseFiveTimes(Machine& machine, std::vector<Nanoseconds>&) {
    for (int pause = 0; pause < 5; ++pause) {
        machine.waitKeyOrTime(1);
    }
}

struct Interruptions {
    std::vector<headless::Stall> pauses = {};  // at, and how long in real time
    std::vector<headless::Stall> stalls = {};
    std::vector<Nanoseconds> keys = {};
    std::optional<Nanoseconds> closeAt = {};
};

// What a run left: its recording's text, its notes, the keys its program read and when the
// program ended on its own clock.
struct Ran {
    std::string recording;
    std::vector<recording::RunNote> notes;
    std::vector<Nanoseconds> keysRead;
    Nanoseconds end = 0;
    std::vector<std::string> disagreements;
};

// Runs `program` as "game" on a headless platform with what `happens`, recorded into `path`;
// replaying `replayed` (none: live) at `pace`.
Ran run(const Program& program, const Interruptions& happens, const std::string& path,
        const recording::Recording* replayed = nullptr,
        recording::ReplayPace pace = recording::ReplayPace::AsRecorded) {
    Ran ran;
    {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        recording::RecordingWriter writer(descriptor);
        writer.write(recording::headerLines("test"));
        std::optional<recording::RecordingPlayer> player;
        if (replayed != nullptr) {
            player.emplace(*replayed, pace);
        }
        recording::RunRecording record{&writer, player ? &*player : nullptr};
        Platform platform({.recording = &record});
        for (const headless::Stall& pause : happens.pauses) {
            headless::pauseAt(platform, pause.at, pause.length);
        }
        for (const headless::Stall& stall : happens.stalls) {
            headless::stallAt(platform, stall.at, stall.length);
        }
        for (const Nanoseconds at : happens.keys) {
            headless::scriptKey(platform, at, {'k', 0});
        }
        if (happens.closeAt) {
            headless::scriptWindowClose(platform, *happens.closeAt);
        }
        Machine machine(platform, "game");
        runProgram(machine, [&] { program(machine, ran.keysRead); });
        ran.end = machine.emulatedTime();
        ran.notes = record.notes;
        if (player) {
            ran.disagreements = player->disagreements();
        }
    }
    ran.recording = readFileBytes(path);
    return ran;
}

recording::Recording loaded(const std::string& path, recording::RecordingUse use) {
    auto result = recording::loadRecording(path, use);
    if (const auto* refusal = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *refusal;
        return {};
    }
    return std::get<recording::Recording>(std::move(result));
}

// The recording's lines that start with `keyword` and a blank.
std::vector<std::string> linesOf(const std::string& text, std::string_view keyword) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(std::string(keyword) + " ")) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The recording without its pause and stall lines: as it would have been before they were noted.
std::string withoutNotes(const std::string& text) {
    std::string kept;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.starts_with("pause ") && !line.starts_with("stall ")) {
            kept += line + "\n";
        }
    }
    return kept;
}

bool sameNotes(const std::vector<recording::RunNote>& a, const std::vector<recording::RunNote>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.kind == y.kind && x.program == y.program && x.at == y.at && x.length == y.length;
    });
}

// Which stalls of the host the pace took up, and so notes: those of up to 2 s in a running
// program and in a timed wait; not a short lag, not one too long to take up (the clock moves up
// instead, which the recording holds as a clock line), not one while the program waits for a
// key (there is nothing to cut short).
struct StallCase {
    const char* what;
    Program program;
    headless::Stall stall;
    std::optional<Nanoseconds> noted;  // its length as noted, to within paceLead; none: not noted
    bool clockMoved = false;
    Nanoseconds notedWithin = paceLead;  // how long after the stall's start it is noted
};

// A stall in a wait shows as a sleep that ended late, and is noted where that sleep was to end:
// after the stall began, within the wait (no wait here is longer than a second).
constexpr Nanoseconds longestSleepInAWait = 1'000 * ms;

void PrintTo(const StallCase& c, std::ostream* out) {
    *out << c.what;
}

class StallNotes : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallNotes, AreTheStallsThePaceTookUp) {
    const StallCase& c = GetParam();
    ScratchDirectory scratch;
    const Ran ran = run(c.program, {.stalls = {c.stall}}, "stalled.rec");
    const std::vector<std::string> lines = linesOf(ran.recording, "stall");
    if (!c.noted) {
        EXPECT_TRUE(ran.notes.empty());
        EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
        ASSERT_EQ(ran.notes.size(), 1u);
        const recording::RunNote& note = ran.notes.front();
        EXPECT_EQ(note.kind, Kind::Stall);
        EXPECT_EQ(note.program, "game");
        EXPECT_NEAR(static_cast<double>(note.length), static_cast<double>(*c.noted),
                    static_cast<double>(paceLead));
        // Noted where the stall came, on the machine's clock, which it left where it was: in a
        // running program at the next comparison of the clocks, in a wait where its sleep was to
        // end.
        EXPECT_GE(note.at, c.stall.at - paceLead);
        EXPECT_LE(note.at, c.stall.at + c.notedWithin);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(
            lines.front().find(" " + std::to_string(note.at) + " " + std::to_string(note.length)),
            std::string::npos)
            << lines.front();
    }
    EXPECT_EQ(!linesOf(ran.recording, "clock").empty(), c.clockMoved);
}

INSTANTIATE_TEST_SUITE_P(
    Pace, StallNotes,
    ::testing::Values(
        StallCase{"a stall in a running program", runBusily, {300 * ms, 500 * ms}, 500 * ms},
        StallCase{"one of 2 s in a running program", runBusily, {300 * ms, 2'000 * ms}, 2'000 * ms},
        StallCase{"a lag too short to be a stall", runBusily, {300 * ms, 40 * ms}, std::nullopt},
        StallCase{"one too long to take up", runBusily, {300 * ms, 2'500 * ms}, std::nullopt, true},
        StallCase{"a stall while the program waits for a key",
                  pollTwoSeconds,
                  {300 * ms, 500 * ms},
                  std::nullopt,
                  true},
        StallCase{"a stall in a tone's wait",
                  playThreeTones,
                  {200 * ms, 300 * ms},
                  300 * ms,
                  false,
                  longestSleepInAWait},
        StallCase{"a stall in a timed pause",
                  pauseFiveTimes,
                  {1'500 * ms, 700 * ms},
                  700 * ms,
                  false,
                  longestSleepInAWait},
        StallCase{"one too long to take up in a timed pause",
                  pauseFiveTimes,
                  {1'500 * ms, 3'000 * ms},
                  std::nullopt,
                  true}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::to_string(info.index); });

// A pause is noted where the machine took its end, at the moment of its clock and with its
// length in real time, in the order it came among the keys; and nothing else of the run changes:
// the keys are read at the same moments, and the recording is the one of the run without the
// pauses, but for their lines. Running or waiting for a key, alike.
TEST(PauseNotes, APauseIsNotedAndChangesNothingOfTheRun) {
    ScratchDirectory scratch;
    for (const Program& program : std::vector<Program>{pollTwoSeconds, runBusily}) {
        const Interruptions keys{.keys = {300 * ms, 800 * ms, 1'200 * ms}};
        Interruptions paused = keys;
        paused.pauses = {{700 * ms, 9'500 * ms}, {800 * ms, 250 * ms}, {1'000 * ms, 60'000 * ms}};
        const Ran plain = run(program, keys, "plain.rec");
        const Ran interrupted = run(program, paused, "paused.rec");
        EXPECT_EQ(interrupted.keysRead, plain.keysRead);
        EXPECT_EQ(interrupted.end, plain.end);
        EXPECT_EQ(withoutNotes(interrupted.recording), plain.recording);
        ASSERT_EQ(interrupted.notes.size(), paused.pauses.size());
        for (std::size_t index = 0; index < paused.pauses.size(); ++index) {
            const recording::RunNote& note = interrupted.notes[index];
            EXPECT_EQ(note.kind, Kind::Pause);
            EXPECT_EQ(note.length, paused.pauses[index].length);
            EXPECT_GE(note.at, paused.pauses[index].at);
            EXPECT_LE(note.at, paused.pauses[index].at + paceLead);
        }
        const std::vector<std::string> lines = linesOf(interrupted.recording, "pause");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(lines[0].ends_with(" 9500000000")) << lines[0];
    }
}

// A replay passes every note on where it stands: its own recording is the recorded one, its
// notes are the recorded run's, and it goes the same way as the replay of the recording without
// them (a recording made before notes were written) and as the recorded run.
TEST(ReplayNotes, AReplayPassesTheNotesOnAndTakesNothingFromThem) {
    ScratchDirectory scratch;
    const Interruptions happens{.pauses = {{400 * ms, 5'000 * ms}, {1'100 * ms, 1'000 * ms}},
                                .stalls = {{600 * ms, 300 * ms}},
                                .keys = {300 * ms, 1'100 * ms, 1'300 * ms}};
    const Ran recorded = run(runBusily, happens, "recorded.rec");
    ASSERT_EQ(recorded.notes.size(), 3u);
    EXPECT_EQ(recorded.notes[1].kind, Kind::Stall);
    const recording::Recording recording = loaded("recorded.rec", recording::RecordingUse::Replay);

    const Ran replayed = run(runBusily, {}, "replayed.rec", &recording);
    EXPECT_TRUE(replayed.disagreements.empty()) << replayed.disagreements.front();
    EXPECT_EQ(replayed.recording, recorded.recording);
    EXPECT_TRUE(sameNotes(replayed.notes, recorded.notes));
    EXPECT_EQ(replayed.keysRead, recorded.keysRead);
    EXPECT_EQ(replayed.end, recorded.end);

    writeFileBytes("old.rec", withoutNotes(recorded.recording));
    const recording::Recording old = loaded("old.rec", recording::RecordingUse::Replay);
    const Ran oldReplayed = run(runBusily, {}, "old-replayed.rec", &old);
    EXPECT_TRUE(oldReplayed.disagreements.empty()) << oldReplayed.disagreements.front();
    EXPECT_EQ(oldReplayed.recording, withoutNotes(recorded.recording));
    EXPECT_TRUE(oldReplayed.notes.empty());
    EXPECT_EQ(oldReplayed.keysRead, recorded.keysRead);
    EXPECT_EQ(oldReplayed.end, recorded.end);
}

// A run whose window was closed, resumed: the notes of the part replayed at once are kept, the
// last one just before the close too, and what comes live is noted after them.
TEST(ReplayNotes, AResumedRunKeepsTheNotesOfWhatItReplayedAndNotesOn) {
    ScratchDirectory scratch;
    const Ran closed = run(pollTwoSeconds,
                           {.pauses = {{300 * ms, 2'000 * ms}, {900 * ms, 4'000 * ms}},
                            .keys = {200 * ms, 600 * ms},
                            .closeAt = 900 * ms},
                           "closed.rec");
    ASSERT_EQ(closed.notes.size(), 2u);
    const recording::Recording recording = loaded("closed.rec", recording::RecordingUse::Resume);
    const Ran resumed = run(pollTwoSeconds, {.pauses = {{500 * ms, 7'000 * ms}}}, "resumed.rec",
                            &recording, recording::ReplayPace::AtOnce);
    ASSERT_EQ(resumed.notes.size(), 3u);
    EXPECT_TRUE(sameNotes({resumed.notes[0], resumed.notes[1]}, closed.notes));
    EXPECT_EQ(resumed.notes[2].length, 7'000 * ms);
    EXPECT_GT(resumed.notes[2].at, closed.notes[1].at);
    const std::vector<std::string> lines = linesOf(resumed.recording, "pause");
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
              linesOf(closed.recording, "pause"));
    // The whole of it replays, its notes with it.
    const recording::Recording whole = loaded("resumed.rec", recording::RecordingUse::Replay);
    const Ran replayed = run(pollTwoSeconds, {}, "whole.rec", &whole);
    EXPECT_TRUE(replayed.disagreements.empty()) << replayed.disagreements.front();
    EXPECT_EQ(replayed.recording, resumed.recording);
    EXPECT_TRUE(sameNotes(replayed.notes, resumed.notes));
}

}  // namespace
}  // namespace pinwheel::testing
