// The headless runner's two parsers: key scripts (times, key names, typed texts, comments) and
// the command line (each option, its defaults, and what it refuses with which words).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "key_script.h"
#include "platform/daily_game.h"
#include "platform/key_codes.h"
#include "runner_options.h"

namespace pinwheel::runner {
namespace {

// Script times are written in milliseconds and held in nanoseconds, so a case can say "100 * ms"
// for the 100 at the start of a script line.
constexpr Nanoseconds ms = nanosecondsPerMillisecond;

// A key that has a character: the code goes into the first field of KeyPress and the scan code
// stays 0. Enter, Esc and the control letters are made this way too, as they have character codes
// below 32.
KeyPress character(std::uint8_t code) {
    return {code, 0};
}
// A key without a character, such as an arrow or a function key: the first field is 0 and the scan
// code alone tells which key it is.
KeyPress scan(std::uint8_t code) {
    return {0, code};
}

// readKeyScript takes a stream, so the text is wrapped in one. A KeyScriptError passes through to
// the caller, which the refusal tests count on.
std::vector<ScriptedKey> parse(const std::string& text) {
    std::istringstream script(text);
    return readKeyScript(script);
}

// --- Key scripts --------------------------------------------------------------------------

struct ScriptCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must
    // differ from the other names in the table.
    const char* name;
    std::string script;
    std::vector<ScriptedKey> keys;

    // GoogleTest finds this by argument-dependent lookup and calls it to show the parameter.
    // Without it a failure would print the raw bytes of the struct.
    friend void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }
};

// Carries only the parameter type. TEST_P and the instantiation below are joined by this class
// name, so all three have to change together.
class KeyScriptReads : public ::testing::TestWithParam<ScriptCase> {};

// Compares the parsed keys with the wanted ones place by place. The test does not sort either
// list, so the order in the script counts as well as the time of each key.
TEST_P(KeyScriptReads, TheKeysInOrderAtTheirTimes) {
    const ScriptCase& c = GetParam();
    const std::vector<ScriptedKey> keys = parse(c.script);
    // This has to be an ASSERT: the loop below uses one index for both lists, and going on with
    // different lengths would read past the end of the shorter one.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t index = 0; index < keys.size(); ++index) {
        SCOPED_TRACE("key " + std::to_string(index));
        EXPECT_EQ(keys[index].at, c.keys[index].at);
        EXPECT_EQ(keys[index].key, c.keys[index].key);
    }
}

// Keys on one line share that line's time, and a quoted text becomes one key for each character,
// all at the same time: 20 "a, B" Enter gives five keys at 20 ms. F1 to F10 have the scan codes 59
// to 68, but F11 and F12 are 133 and 134, so they cannot be counted on from F10. Ctrl+A is
// character 1 and Ctrl+Z is 26. A later line may carry an earlier time: 3000 before 1000 stays in
// that order. An empty script is valid and gives no keys.
INSTANTIATE_TEST_SUITE_P(
    Runner, KeyScriptReads,
    ::testing::Values(
        ScriptCase{"OneKey", "100 Enter\n", {{100 * ms, character(keys::enter)}}},
        ScriptCase{"Arrows",
                   "0 Up Down Left Right",
                   {{0, scan(keys::scan::up)},
                    {0, scan(keys::scan::down)},
                    {0, scan(keys::scan::left)},
                    {0, scan(keys::scan::right)}}},
        ScriptCase{"EditingKeys",
                   "5 Home End PgUp PgDn Ins Del",
                   {{5 * ms, scan(keys::scan::home)},
                    {5 * ms, scan(keys::scan::end)},
                    {5 * ms, scan(keys::scan::pageUp)},
                    {5 * ms, scan(keys::scan::pageDown)},
                    {5 * ms, scan(keys::scan::insert)},
                    {5 * ms, scan(keys::scan::del)}}},
        ScriptCase{"CharacterKeys",
                   "7 Esc Space Tab Backspace",
                   {{7 * ms, character(keys::escape)},
                    {7 * ms, character(keys::space)},
                    {7 * ms, character(keys::tab)},
                    {7 * ms, character(keys::backspace)}}},
        ScriptCase{
            "FunctionKeys",
            "9 F1 F10 F11 F12",
            {{9 * ms, scan(59)}, {9 * ms, scan(68)}, {9 * ms, scan(133)}, {9 * ms, scan(134)}}},
        ScriptCase{
            "ControlLetters", "9 Ctrl+A Ctrl+Z", {{9 * ms, character(1)}, {9 * ms, character(26)}}},
        ScriptCase{"TypedText",
                   "20 \"a, B\" Enter",
                   {{20 * ms, character('a')},
                    {20 * ms, character(',')},
                    {20 * ms, character(' ')},
                    {20 * ms, character('B')},
                    {20 * ms, character(keys::enter)}}},
        // UTF-8 in the script, code page 437 on the keyboard: é is 130, ü is 129.
        ScriptCase{"TypedTextInCodePage437",
                   "1 \"\xC3\xA9\xC3\xBC\"",
                   {{1 * ms, character(130)}, {1 * ms, character(129)}}},
        ScriptCase{"CommentsBlankLinesTabsAndCarriageReturns",
                   "# a game\n\n   \n\t40\tEnter\r\n  # later\n50  Space  \n",
                   {{40 * ms, character(keys::enter)}, {50 * ms, character(keys::space)}}},
        ScriptCase{"TimesAsWritten",
                   "3000 Up\n1000 Down\n",
                   {{3000 * ms, scan(keys::scan::up)}, {1000 * ms, scan(keys::scan::down)}}},
        ScriptCase{"EmptyScript", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A script that must be refused, with the full text of the error. The message includes the line
// number, counted from 1.
struct ScriptErrorCase {
    const char* name;
    std::string script;
    std::string message;

    friend void PrintTo(const ScriptErrorCase& c, std::ostream* out) { *out << c.name; }
};

class KeyScriptRefuses : public ::testing::TestWithParam<ScriptErrorCase> {};

// Passes only if parse throws KeyScriptError with exactly the wanted message. An exception of
// another type is not caught here, and GoogleTest then reports the test as failed.
TEST_P(KeyScriptRefuses, NamingTheLineAndTheFault) {
    const ScriptErrorCase& c = GetParam();
    try {
        parse(c.script);
        // Reached only when parse returned normally. Without this line a script that is wrongly
        // accepted would let the test pass without a single check.
        ADD_FAILURE() << "the script was read";
    } catch (const KeyScriptError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runner, KeyScriptRefuses,
    ::testing::Values(
        ScriptErrorCase{"NoTime", "Enter\n",
                        "line 1: the line does not start with a time in milliseconds"},
        ScriptErrorCase{"NegativeTime", "-5 Enter\n",
                        "line 1: the line does not start with a time in milliseconds"},
        ScriptErrorCase{"FractionalTime", "1.5 Enter\n",
                        "line 1: the line does not start with a time in milliseconds"},
        ScriptErrorCase{"TimeOnly", "10 Enter\n20\n", "line 2: a time without keys"},
        ScriptErrorCase{"UnknownKey", "10 Return\n", "line 1: unknown key \"Return\""},
        ScriptErrorCase{"LowerCaseName", "10 enter\n", "line 1: unknown key \"enter\""},
        ScriptErrorCase{"NoSuchFunctionKey", "10 F13\n", "line 1: unknown key \"F13\""},
        ScriptErrorCase{"FunctionKeyZero", "10 F0\n", "line 1: unknown key \"F0\""},
        ScriptErrorCase{"ControlLowerCase", "10 Ctrl+a\n", "line 1: unknown key \"Ctrl+a\""},
        ScriptErrorCase{"ControlDigit", "10 Ctrl+1\n", "line 1: unknown key \"Ctrl+1\""},
        ScriptErrorCase{"UnclosedText", "10 \"abc\n",
                        "line 1: a text without its closing double quote"},
        // The euro sign has no place in code page 437.
        ScriptErrorCase{"TextOutsideCodePage437", "10 \"\xE2\x82\xAC\"\n",
                        "line 1: a character that code page 437 has not"},
        ScriptErrorCase{"CommentsCountAsLines", "# one\n\n30 Jump\n",
                        "line 3: unknown key \"Jump\""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The command line ---------------------------------------------------------------------

RunnerOptions parseOptions(std::vector<std::string> arguments) {
    // The list starts with the program to run, "game" or "prelude". The name of the runner's own
    // executable is not part of it.
    return parseRunnerOptions(arguments);
}

// Gives the program and nothing else, so each check below pins down the value that holds when an
// option is left out.
TEST(RunnerOptions, DefaultsForTheGame) {
    const RunnerOptions options = parseOptions({"game"});
    EXPECT_EQ(options.program, Program::Game);
    // Noon, as nanoseconds since midnight: 12 * 3600 = 43,200 seconds.
    EXPECT_EQ(options.startTimeOfDay, 12 * 3600 * nanosecondsPerSecond);
    EXPECT_TRUE(options.keysFile.empty());
    // No end time is an empty optional and not 0, because 0 is a time that can be asked for.
    EXPECT_FALSE(options.until.has_value());
    EXPECT_TRUE(options.shots.empty());
    EXPECT_TRUE(options.dumps.empty());
    EXPECT_TRUE(options.tonesFile.empty());
    EXPECT_TRUE(options.reportFile.empty());
    EXPECT_TRUE(options.prelude);
}

// The date is kept as the text that was typed, while the clock is worked out from it by the same
// function the game uses. The wanted value is computed with that function, so this test does not
// fix the time of day itself.
TEST(RunnerOptions, ADailyGameStartsAtItsDaysClock) {
    const RunnerOptions options = parseOptions({"game", "--daily", "2026-12-24"});
    EXPECT_EQ(options.daily, "2026-12-24");
    EXPECT_EQ(options.startTimeOfDay, daily::startTimeOfDay({2026, 12, 24}));
}

// One command line with many options mixed together. Those given twice, --shot and --pause, must
// add to their lists in the order written, and a --stall between two pauses must not end up among
// them.
TEST(RunnerOptions, EveryOptionTakesItsValue) {
    const RunnerOptions options = parseOptions(
        {"game",    "--clock",   "07:08:09.10", "--keys",   "k.txt",     "--until",
         "1500",    "--shot",    "250:a.png",   "--shot",   "end:b.png", "--dump",
         "0:c.raw", "--tones",   "t.txt",       "--report", "r.json",    "--no-prelude",
         "--pause", "2000:9500", "--stall",     "300:800",  "--pause",   "0:0"});
    // 07:08:09.10 is (7 * 60 + 8) * 60 + 9 = 25,689 seconds, and its 10 hundredths are 100 ms.
    EXPECT_EQ(options.startTimeOfDay, ((7 * 60 + 8) * 60 + 9) * nanosecondsPerSecond + 100 * ms);
    EXPECT_EQ(options.keysFile, "k.txt");
    EXPECT_EQ(options.until, 1500 * ms);
    // The sizes are asserted before the entries are used, here and for the dumps, pauses and
    // stalls below, so that a missing entry stops the test before an index goes out of range.
    ASSERT_EQ(options.shots.size(), 2u);
    EXPECT_EQ(options.shots[0].at, 250 * ms);
    EXPECT_EQ(options.shots[0].file, "a.png");
    EXPECT_FALSE(options.shots[1].at.has_value()) << "end: as the program ends";
    EXPECT_EQ(options.shots[1].file, "b.png");
    ASSERT_EQ(options.dumps.size(), 1u);
    EXPECT_EQ(options.dumps[0].at, 0);
    EXPECT_EQ(options.dumps[0].file, "c.raw");
    EXPECT_EQ(options.tonesFile, "t.txt");
    EXPECT_EQ(options.reportFile, "r.json");
    EXPECT_FALSE(options.prelude);
    ASSERT_EQ(options.pauses.size(), 2u);
    EXPECT_EQ(options.pauses[0].at, 2000 * ms);
    EXPECT_EQ(options.pauses[0].length, 9500 * ms);
    // "0:0" is accepted: a pause may begin at time 0 and may have no length.
    EXPECT_EQ(options.pauses[1].at, 0);
    EXPECT_EQ(options.pauses[1].length, 0);
    ASSERT_EQ(options.stalls.size(), 1u);
    EXPECT_EQ(options.stalls[0].at, 300 * ms);
    EXPECT_EQ(options.stalls[0].length, 800 * ms);
}

// A time of day as typed after --clock, and the nanoseconds since midnight it stands for.
struct ClockCase {
    const char* text;
    Nanoseconds timeOfDay;

    friend void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.text; }
};

class RunnerClock : public ::testing::TestWithParam<ClockCase> {};

// Uses "prelude" as the program, which also shows that --clock is not kept for the game.
TEST_P(RunnerClock, ReadsTheTimeOfDay) {
    EXPECT_EQ(parseOptions({"prelude", "--clock", GetParam().text}).startTimeOfDay,
              GetParam().timeOfDay);
}

// The hundredths may be left out, as in "00:00:30". The last time that fits is 23:59:59.99, which
// is 10 ms short of a full day. The texts contain colons and points, which a test name may not
// have, so the name is made by caseNameOf.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerClock,
    ::testing::Values(ClockCase{"00:00:00.00", 0}, ClockCase{"00:00:30", 30 * nanosecondsPerSecond},
                      ClockCase{"23:59:59.99", nanosecondsPerDay - 10 * ms},
                      ClockCase{"12:00:00.05", 12 * 3600 * nanosecondsPerSecond + 50 * ms}),
    [](const auto& info) { return caseNameOf(info.param.text); });

// Arguments that must be refused and the complete message. The message names the option at fault,
// so a change of wording in the parser has to be made here too.
struct OptionErrorCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;

    friend void PrintTo(const OptionErrorCase& c, std::ostream* out) { *out << c.name; }
};

class RunnerOptionsRefuse : public ::testing::TestWithParam<OptionErrorCase> {};

// Same pattern as for the key scripts: only a UsageError with the exact text passes, and an
// accepted command line is a failure of its own.
TEST_P(RunnerOptionsRefuse, NamingTheFault) {
    const OptionErrorCase& c = GetParam();
    try {
        parseOptions(c.arguments);
        ADD_FAILURE() << "the command line was accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

// Each field of the clock needs two digits and must be in range, so "7:00:00", "07:00:00.5" and
// "24:00:00" all get the same message. For MS:FILE and MS:LENGTH the shape is judged apart from
// the number: "a.png" has no colon and is not MS:FILE, whereas "later:a.png" has the shape and
// only "later" is named as the fault. A date must exist in the calendar, so 2026-02-30 is refused.
// The last cases cover options that are valid alone but not together, or not for the prelude.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerOptionsRefuse,
    ::testing::Values(
        OptionErrorCase{"NoProgram", {}, "no program named (game or prelude)"},
        OptionErrorCase{"UnknownProgram", {"Game"}, "unknown program \"Game\" (game or prelude)"},
        OptionErrorCase{"UnknownOption", {"game", "--speed", "2"}, "unknown option \"--speed\""},
        OptionErrorCase{"StrayWord", {"game", "fast", "--until", "5"}, "unknown option \"fast\""},
        OptionErrorCase{"ValueMissing", {"game", "--keys"}, "--keys needs a value"},
        OptionErrorCase{"HourPastTheDay",
                        {"game", "--clock", "24:00:00"},
                        "--clock: \"24:00:00\" is not HH:MM:SS.cc"},
        OptionErrorCase{"MinutePastTheHour",
                        {"game", "--clock", "12:60:00"},
                        "--clock: \"12:60:00\" is not HH:MM:SS.cc"},
        OptionErrorCase{"OneDigitHour",
                        {"game", "--clock", "7:00:00"},
                        "--clock: \"7:00:00\" is not HH:MM:SS.cc"},
        OptionErrorCase{"OneDigitHundredths",
                        {"game", "--clock", "07:00:00.5"},
                        "--clock: \"07:00:00.5\" is not HH:MM:SS.cc"},
        OptionErrorCase{"SignedField",
                        {"game", "--clock", "-1:00:00"},
                        "--clock: \"-1:00:00\" is not HH:MM:SS.cc"},
        OptionErrorCase{"UntilNotANumber",
                        {"game", "--until", "soon"},
                        "--until: \"soon\" is no time in milliseconds"},
        OptionErrorCase{"UntilNegative",
                        {"game", "--until", "-1"},
                        "--until: \"-1\" is no time in milliseconds"},
        OptionErrorCase{
            "ShotWithoutTime", {"game", "--shot", "a.png"}, "--shot: \"a.png\" is not MS:FILE"},
        OptionErrorCase{
            "ShotWithoutFile", {"game", "--shot", "5:"}, "--shot: \"5:\" is not MS:FILE"},
        OptionErrorCase{"ShotAtNoTime",
                        {"game", "--shot", "later:a.png"},
                        "--shot: \"later\" is no time in milliseconds"},
        OptionErrorCase{
            "DumpWithoutTime", {"game", "--dump", "d.raw"}, "--dump: \"d.raw\" is not MS:FILE"},
        OptionErrorCase{"PauseWithoutLength",
                        {"game", "--pause", "5000"},
                        "--pause: \"5000\" is not MS:LENGTH"},
        OptionErrorCase{"PauseOfNoLength",
                        {"game", "--pause", "5000:long"},
                        "--pause: \"long\" is no time in milliseconds"},
        OptionErrorCase{"StallAtNoTime",
                        {"game", "--stall", "-5:100"},
                        "--stall: \"-5\" is no time in milliseconds"},
        OptionErrorCase{"PauseInAReplay",
                        {"game", "--replay", "a.rec", "--pause", "1:1"},
                        "--pause cannot go with --replay: the recording decides it"},
        OptionErrorCase{"NoPreludeForThePrelude",
                        {"prelude", "--no-prelude"},
                        "--no-prelude is for the game only"},
        OptionErrorCase{"DailyOfNoDay",
                        {"game", "--daily", "2026-02-30"},
                        "--daily: \"2026-02-30\" is no day (YYYY-MM-DD)"},
        OptionErrorCase{"DailyWithAClock",
                        {"game", "--daily", "2026-02-03", "--clock", "10:00:00"},
                        "--clock cannot go with --daily: the day decides the clock"},
        OptionErrorCase{
            "DailyForThePrelude", {"prelude", "--daily", "2026-02-03"}, "--daily is for the game"},
        OptionErrorCase{"DailyWithAReplay",
                        {"game", "--replay", "a.rec", "--daily", "2026-02-03"},
                        "--daily cannot go with --replay: the recording decides it"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown option as the last word is taken for an option that lacks its value: the runner
// says "--speed needs a value" where it should name the option as unknown.
TEST(RunnerOptions, AnUnknownLastOptionIsCalledUnknown) {
    try {
        parseOptions({"game", "--speed"});
        ADD_FAILURE() << "the command line was accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), "unknown option \"--speed\"");
    }
}

}  // namespace
}  // namespace pinwheel::runner
