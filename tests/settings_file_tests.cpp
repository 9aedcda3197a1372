// The player's settings file (platform/sdl/settings_file.h): where it lies, what it reads as
// (and what makes it spoilt), how it is written and survives a kill, the options of one run in
// the environment, and what goes back into the file at the end of a run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "case_names.h"
#include "platform/sdl/settings_file.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

using sdl::Settings;
using sdl::WindowPosition;
using sdl::WindowSize;

// The paths are built from the two arguments alone, so the result does not depend on the real
// environment. A usable first argument wins outright: "/xdg" gives "/xdg/pinwheel/pinwheel.conf"
// whatever the second holds. A null or empty one falls back to ".config" under the second.
TEST(SettingsPath, FollowsTheXdgBaseDirectories) {
    EXPECT_EQ(sdl::settingsPath("/xdg", "/home/ann"), "/xdg/pinwheel/pinwheel.conf");
    EXPECT_EQ(sdl::settingsPath(nullptr, "/home/ann"), "/home/ann/.config/pinwheel/pinwheel.conf");
    EXPECT_EQ(sdl::settingsPath("", "/home/ann"), "/home/ann/.config/pinwheel/pinwheel.conf");
    // Only an absolute path counts.
    EXPECT_EQ(sdl::settingsPath("xdg", "/home/ann"), "/home/ann/.config/pinwheel/pinwheel.conf");
    // With no absolute directory in either argument the answer is an empty string, never a
    // relative path: "home" is refused as a base just as "xdg" is above.
    EXPECT_EQ(sdl::settingsPath(nullptr, nullptr), "");
    EXPECT_EQ(sdl::settingsPath(nullptr, "home"), "");
}

// These values are the same as the text in the "every setting" parse case, so the two must change
// together. The negative x covers a window that starts left of the screen. The scoreboard's
// address is not set here; a test that wants it adds it.
Settings everythingSet() {
    Settings settings;
    settings.fullScreen = true;
    settings.windowSize = WindowSize{800, 600};
    settings.windowPosition = WindowPosition{-40, 25};
    settings.volume = 35;
    settings.focusPause = FocusPause::Off;
    return settings;
}

// Each set goes out as text and comes back through the parser. The empty problem matters as much
// as the equality: a set with a size but no place, such as windowOnly, must not be written with
// half a pair, which the parser would complain of.
TEST(SettingsText, ReadsBackAsTheSettingsItWasWrittenFrom) {
    Settings windowOnly;
    windowOnly.windowSize = WindowSize{1280, 960};
    Settings withScoreboard = everythingSet();
    withScoreboard.scoreboardUrl = "http://127.0.0.1:8040/";
    for (const Settings& settings : {Settings{}, everythingSet(), windowOnly, withScoreboard}) {
        const sdl::SettingsRead read = sdl::parseSettings(sdl::settingsText(settings), "f");
        EXPECT_EQ(read.problem, "");
        EXPECT_TRUE(read.settings == settings) << sdl::settingsText(settings);
    }
}

// One text for the parser, the settings that must be left once its unsound parts are dropped, and
// a fragment of the message expected for them.
struct ParseCase {
    const char* name;
    const char* text;
    Settings wanted;
    const char* problem;  // part of the line told; "" for a sound file
};

// GoogleTest finds this function by its name and argument type when it prints a parameter; without
// it, a failure would show the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsParse : public ::testing::TestWithParam<ParseCase> {};

// The settings are compared whole, so a bad line that disturbs some other setting fails the case
// too. The message must also name the file and stay on one line.
TEST_P(SettingsParse, ReadsASoundFileAndLeavesOutOnlyWhatIsNotSound) {
    const ParseCase& c = GetParam();
    const sdl::SettingsRead read = sdl::parseSettings(c.text, "/cfg/pinwheel.conf");
    EXPECT_TRUE(read.found);
    // An empty fragment needs a branch of its own: find("") succeeds at position 0 in any string,
    // so the search below would pass whatever problem was reported.
    if (std::string(c.problem).empty()) {
        EXPECT_EQ(read.problem, "");
    } else {
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
        EXPECT_NE(read.problem.find("/cfg/pinwheel.conf"), std::string::npos) << read.problem;
        EXPECT_EQ(read.problem.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_TRUE(read.settings == c.wanted) << sdl::settingsText(read.settings);
}

// Starts from the defaults, so a case states only what its text changes. The parameter is a plain
// function pointer, to which a lambda converts only if it captures nothing.
Settings with(void (*change)(Settings&)) {
    Settings settings;
    change(settings);
    return settings;
}

// What must be left in the two cases of a bad volume: the volume stays at its default while the
// pause setting holds, whether it stands before the bad line or after it.
Settings pauseOff() {
    return with([](Settings& s) { s.focusPause = FocusPause::Off; });
}

// When several lines are bad, only the first is told but all are dropped: volume = 300 is
// reported, and on_focus_loss = maybe goes silently with it. In "a section left open" the broken
// "[sound" opens no section, so the volume after it counts as outside one, and that is what the
// message tells.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsParse,
    ::testing::Values(
        ParseCase{"an empty file: the defaults", "", Settings{}, ""},
        ParseCase{"every setting",
                  "[window]\nfullscreen = yes\nwidth = 800\nheight = 600\nx = -40\ny = 25\n"
                  "[sound]\nvolume = 35\n[pause]\non_focus_loss = off\n",
                  everythingSet(), ""},
        ParseCase{"comments and blanks", "# mine\n; also mine\n\n[sound]\n  volume=7   ; quiet\n",
                  with([](Settings& s) { s.volume = 7; }), ""},
        ParseCase{"flags in any case", "[window]\nfullscreen = TRUE\n[pause]\non_focus_loss = No\n",
                  with([](Settings& s) {
                      // Flags are read without regard to case. Over all the cases yes, TRUE, on
                      // and 1 mean set, off and No mean not set, and maybe is refused.
                      s.fullScreen = true;
                      s.focusPause = FocusPause::Off;
                  }),
                  ""},
        // A setting that is not sound is left out alone: the rest of the file holds.
        ParseCase{"a volume beyond 100", "[pause]\non_focus_loss = off\n[sound]\nvolume = 101\n",
                  pauseOff(), "[sound] volume = 101 is no value for it"},
        ParseCase{"a volume in words", "[sound]\nvolume = loud\n[pause]\non_focus_loss = off\n",
                  pauseOff(), "[sound] volume = loud is no value for it"},
        ParseCase{
            "a size that is no number",
            "[window]\nwidth = 8O0\nheight = 600\nx = 5\ny = 6\n[pause]\non_focus_loss = off\n",
            with([](Settings& s) {
                // The "8O0" in the text has a letter O in the middle, so the width is no number.
                // Its height of 600 is dropped with it, since a size needs both halves, and the
                // message tells the bad width, not the missing half. The place is a pair of its
                // own and holds.
                s.focusPause = FocusPause::Off;
                s.windowPosition = sdl::WindowPosition{5, 6};
            }),
            "[window] width = 8O0 is no value for it"},
        ParseCase{"a width without a height", "[window]\nwidth = 800\nfullscreen = on\n",
                  with([](Settings& s) { s.fullScreen = true; }), "a width without a height"},
        ParseCase{"a place without its y", "[window]\nx = 10\n[sound]\nvolume = 9\n",
                  with([](Settings& s) { s.volume = 9; }), "an x without a y"},
        ParseCase{"a setting there is not", "[window]\ncolour = red\n[sound]\nvolume = 9\n",
                  with([](Settings& s) { s.volume = 9; }), "[window] colour is no setting"},
        ParseCase{"a setting in the wrong section", "[sound]\nfullscreen = true\nvolume = 9\n",
                  with([](Settings& s) { s.volume = 9; }), "[sound] fullscreen is no setting"},
        ParseCase{"a line that is no setting", "[sound]\nvolume = 5\nthis is not a setting\n",
                  with([](Settings& s) { s.volume = 5; }), "line 3 is no setting"},
        ParseCase{
            "two bad values: the first told, both left out",
            "[sound]\nvolume = 300\n[pause]\non_focus_loss = maybe\n[window]\nfullscreen = 1\n",
            with([](Settings& s) { s.fullScreen = true; }),
            "[sound] volume = 300 is no value for it"},
        ParseCase{"a section left open", "[sound\nvolume = 5\n", Settings{},
                  "volume outside a [section] is no setting"},
        ParseCase{"the scoreboard's address, before the sections",
                  "scoreboard_url = https://scores.example.org/pinwheel\n[sound]\nvolume = 9\n",
                  with([](Settings& s) {
                      // The address is accepted before the first section, where a volume is
                      // refused, as the case before this one shows.
                      s.volume = 9;
                      s.scoreboardUrl = "https://scores.example.org/pinwheel";
                  }),
                  ""},
        ParseCase{"a scoreboard that is no web address",
                  "scoreboard_url = ftp://x\n[sound]\nvolume = 9\n",
                  with([](Settings& s) { s.volume = 9; }),
                  "scoreboard_url = ftp://x is no value for it"}),
    ByCaseName{});

// The found flag tells a missing file from one that merely holds the defaults. A missing file is
// no problem; one that is there but cannot be read as text is.
TEST(SettingsFile, AMissingFileIsTheDefaultsAndOneThatIsNoTextIsSpoilt) {
    // Made first because the relative file names below are resolved inside it.
    ScratchDirectory scratch;
    const sdl::SettingsRead missing = sdl::readSettings("none.conf");
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.problem, "");
    EXPECT_TRUE(missing.settings == Settings{});

    // The explicit length carries the string past its null byte; built from the literal alone it
    // would stop there and be a sound file of 19 bytes. The 22 are those 19, the two control bytes
    // and the literal's own closing null.
    writeFileBytes("binary.conf", std::string("[sound]\nvolume = 5\n\0\x01", 22));
    EXPECT_NE(sdl::readSettings("binary.conf").problem.find("is no text"), std::string::npos);
    // A folder under the file's name must give a problem and not pass for a missing file, which
    // gives none.
    std::filesystem::create_directory("folder.conf");
    EXPECT_NE(sdl::readSettings("folder.conf").problem, "");

    writeFileBytes("mine.conf", sdl::settingsText(everythingSet()));
    const sdl::SettingsRead read = sdl::readSettings("mine.conf");
    EXPECT_TRUE(read.found);
    EXPECT_TRUE(read.settings == everythingSet());
}

// writeSettings answers with an empty string on success and a message otherwise. Neither "config"
// nor "pinwheel" exists before the first call, so both levels have to be made by it.
TEST(SettingsFile, IsWrittenWholeIntoFoldersItMakesAndThroughALink) {
    ScratchDirectory scratch;
    const std::string path = (scratch.path() / "config/pinwheel/pinwheel.conf").string();
    EXPECT_EQ(sdl::writeSettings(path, everythingSet()), "");
    EXPECT_EQ(readFileBytes(path), sdl::settingsText(everythingSet()));
    // The folder may hold this one name only: a temporary file left over from the write would show
    // up here.
    EXPECT_EQ(namesIn(scratch.path() / "config/pinwheel"),
              std::vector<std::string>{"pinwheel.conf"});

    // A file kept elsewhere and linked into place (as dotfile managers do) stays linked.
    std::filesystem::create_directory("dotfiles");
    // The link's target is an absolute path because a relative one would be resolved from the
    // folder of the link, config/pinwheel, and not from the current folder.
    const std::filesystem::path kept = scratch.path() / "dotfiles/pinwheel.conf";
    writeFileBytes(kept, "[sound]\nvolume = 9\n");
    // The plain file has to go first: a symbolic link cannot be made under a name already taken.
    std::filesystem::remove(path);
    std::filesystem::create_symlink(kept, path);
    // The write has to follow the link. Renaming a new file onto this path would replace the link
    // itself and leave the kept file at volume 9; the two checks after this tell those outcomes
    // apart.
    EXPECT_EQ(sdl::writeSettings(path, Settings{}), "");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFileBytes(kept), sdl::settingsText(Settings{}));

    // Where the folder cannot be made, the write is refused in one line.
    writeFileBytes("plain-file", "");
    // A plain file stands where the first folder would have to be, so making the folders fails
    // whatever the user's rights.
    const std::string problem = sdl::writeSettings("plain-file/pinwheel/pinwheel.conf", {});
    EXPECT_NE(problem.find("not saved"), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
}

// A child writes two sets of settings in turn as fast as it can; killed at random moments, it
// leaves the one or the other, whole, every time. The child tells each write it finished, and
// the kill comes only after one or two of them (and a random delay), so that both sets are
// seen however slowly a loaded host starts the child.
TEST(SettingsFile, AKillWhileItIsWrittenLeavesTheOldFileOrTheNew) {
    ScratchDirectory scratch;
    const std::string path = (scratch.path() / "pinwheel.conf").string();
    // The two sets must differ in their text, or the tally at the end could not tell which one a
    // kill left behind. The first is written before any child starts, so a whole file exists from
    // the beginning.
    const Settings first = everythingSet();
    const Settings second;
    ASSERT_EQ(sdl::writeSettings(path, first), "");
    const std::string firstText = sdl::settingsText(first);
    const std::string secondText = sdl::settingsText(second);

    constexpr int kills = 100;
    // The fixed seed repeats the same delays and counts in every run; where exactly a kill lands
    // still depends on the host.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3'000);
    std::uniform_int_distribution<int> writesBeforeTheKill(1, 2);
    std::map<std::string, int> left;
    for (int kill = 0; kill < kills; ++kill) {
        // Each round has its own pipe, so a byte left unread from the last child cannot be counted
        // as a write of this one.
        int finished[2];
        ASSERT_EQ(::pipe(finished), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(finished[0]);
            // An endless loop, so the child never falls through into the parent's code and the
            // rest of the tests. It begins with the second set: after one finished write the file
            // holds `second` and `first` is on its way, after two it is the reverse.
            for (int write = 0;; ++write) {
                sdl::writeSettings(path, write % 2 == 0 ? second : first);
                const char written = 'w';
                // Once the parent is gone nothing holds the read end, and the child is ended by
                // SIGPIPE or by this failed write, so it does not go on writing for ever.
                if (::write(finished[1], &written, 1) != 1) {
                    ::_exit(1);
                }
            }
        }
        ::close(finished[1]);
        // The parent has closed its own copy of the write end, so if the child dies early the read
        // returns 0 and the assertion fails, where it would otherwise block.
        for (int wanted = writesBeforeTheKill(random); wanted > 0; --wanted) {
            char written = 0;
            ASSERT_EQ(::read(finished[0], &written, 1), 1);
        }
        // Up to 3 ms more of writing spreads the kills over different points of the later writes.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        ::close(finished[0]);
        // SIGKILL takes effect at some moment after it is sent. Waiting for the child's end makes
        // sure that nobody is still writing when the file is read, and leaves no zombie behind.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string now = readFileBytes(path);
        // A whole comparison with both texts: an empty, cut or mixed file fails at once and is
        // shown.
        ASSERT_TRUE(now == firstText || now == secondText) << "kill " << kill << " left:\n" << now;
        ++left[now == firstText ? "first" : "second"];
    }
    // Without these counts a writeSettings that changed nothing would pass, since every kill would
    // then leave the first text.
    EXPECT_GT(left["first"], 0);
    EXPECT_GT(left["second"], 0);
}

// The environment the launcher hands over, as a lookup table.
std::map<std::string, std::string> environment;
// Null stands for an unset variable, as with getenv. The pointer belongs to the string in the map
// and dies when the map is assigned or cleared, so it is good only until the next stage of the
// test.
const char* lookUp(const char* name) {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

TEST(RunOptions, ComeFromTheEnvironmentAndABadValueIsLeftOutWithALine) {
    // The zeros matter: a volume of "0" must come out as a value of 0, distinct from a volume not
    // given.
    environment = {{"PINWHEEL_FULLSCREEN", "1"},
                   {"PINWHEEL_WINDOW_SIZE", "640x480"},
                   {"PINWHEEL_VOLUME", "0"},
                   {"PINWHEEL_FOCUS_PAUSE", "0"},
                   {"PINWHEEL_MUTED", "1"}};
    sdl::RunOptions options = sdl::runOptions(&lookUp);
    EXPECT_EQ(options.fullScreen, true);
    EXPECT_EQ(options.windowSize, (WindowSize{640, 480}));
    EXPECT_EQ(options.volume, 0);
    EXPECT_EQ(options.focusPause, FocusPause::Off);
    EXPECT_EQ(options.muted, true);
    EXPECT_TRUE(options.problems.empty());

    // An asterisk in place of the x, and a volume above 100. Each option stays unset and adds its
    // own line to the problems, the window's size first.
    environment = {{"PINWHEEL_WINDOW_SIZE", "640*480"}, {"PINWHEEL_VOLUME", "110"}};
    options = sdl::runOptions(&lookUp);
    EXPECT_EQ(options.windowSize, std::nullopt);
    EXPECT_EQ(options.volume, std::nullopt);
    ASSERT_EQ(options.problems.size(), 2u);
    EXPECT_NE(options.problems[0].find("PINWHEEL_WINDOW_SIZE=640*480"), std::string::npos);

    environment.clear();
    options = sdl::runOptions(&lookUp);
    // The optional values are tested for presence, not content: a fullScreen that was set to false
    // would fail here too.
    EXPECT_FALSE(options.fullScreen || options.windowSize || options.volume || options.focusPause ||
                 options.muted);
}

// The file's settings ask for full screen at 800 by 600 with volume 35. The size and the volume
// are replaced, and the size also turns full screen off; the place and the pause setting, which no
// option names, come through from the file.
TEST(RunOptions, SetThisRunOverTheFile) {
    sdl::RunOptions options;
    options.windowSize = WindowSize{640, 480};
    options.volume = 20;
    const Settings run = sdl::settingsForRun(everythingSet(), options);
    EXPECT_FALSE(run.fullScreen) << "a size asked for is a window";
    EXPECT_EQ(run.windowSize, options.windowSize);
    EXPECT_EQ(run.windowPosition, everythingSet().windowPosition);
    EXPECT_EQ(run.volume, 20);
    EXPECT_EQ(run.focusPause, FocusPause::Off);
    options.fullScreen = true;
    EXPECT_TRUE(sdl::settingsForRun(Settings{}, options).fullScreen) << "unless full screen is too";
}

// The options and the window's end state vary from case to case, while the file is always
// fileBefore(). The wanted settings therefore show what the run may change in it.
struct KeepCase {
    const char* name;
    sdl::RunOptions options;
    sdl::WindowAtEnd end;
    Settings wanted;
};

void PrintTo(const KeepCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsKept : public ::testing::TestWithParam<KeepCase> {};

// The file before these runs: a window of 800 × 600 at (10, 20), volume 35.
Settings fileBefore() {
    Settings settings;
    settings.windowSize = WindowSize{800, 600};
    settings.windowPosition = WindowPosition{10, 20};
    settings.volume = 35;
    return settings;
}

// The volume stays at the 35 of fileBefore(), so a case built with this also demands that the
// volume is untouched. A null position removes the remembered place.
Settings fileWith(bool fullScreen, WindowSize size, std::optional<WindowPosition> position) {
    Settings settings = fileBefore();
    settings.fullScreen = fullScreen;
    settings.windowSize = size;
    settings.windowPosition = position;
    return settings;
}

// A null argument means that the option was not given, which is different from giving it as false.
sdl::RunOptions optionsOf(std::optional<bool> fullScreen, std::optional<WindowSize> size,
                          std::optional<int> volume = {}) {
    sdl::RunOptions options;
    options.fullScreen = fullScreen;
    options.windowSize = size;
    options.volume = volume;
    return options;
}

// A value that still equals what its option set is taken as the option's doing, and the file keeps
// its own. A value that has moved away from it is the player's and is written.
TEST_P(SettingsKept, AreTheWindowAtTheEndSaveWhatAnOptionSetForTheRun) {
    const KeepCase& c = GetParam();
    EXPECT_TRUE(sdl::settingsToKeep(fileBefore(), c.options, c.end) == c.wanted)
        << sdl::settingsText(sdl::settingsToKeep(fileBefore(), c.options, c.end));
}

// With an option of 640 by 480, ending at that size keeps the file's 800 by 600, while ending at
// 700 by 525 writes 700 by 525. No option sets the place, so it is taken from the end of the run
// in both.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsKept,
    ::testing::Values(
        KeepCase{"moved and resized",
                 {},
                 {false, {1024, 700}, WindowPosition{5, 6}},
                 fileWith(false, {1024, 700}, WindowPosition{5, 6})},
        KeepCase{"full screen at the end",
                 {},
                 {true, {800, 600}, WindowPosition{10, 20}},
                 fileWith(true, {800, 600}, WindowPosition{10, 20})},
        KeepCase{"--fullscreen, left so: the file keeps its window",
                 optionsOf(true, std::nullopt),
                 {true, {800, 600}, WindowPosition{10, 20}},
                 fileWith(false, {800, 600}, WindowPosition{10, 20})},
        KeepCase{"--window 640x480, then full screen by the player: full screen is remembered",
                 optionsOf(std::nullopt, WindowSize{640, 480}),
                 {true, {640, 480}, WindowPosition{10, 20}},
                 fileWith(true, {800, 600}, WindowPosition{10, 20})},
        KeepCase{"--window 640x480, left so: the file keeps its size",
                 optionsOf(std::nullopt, WindowSize{640, 480}),
                 {false, {640, 480}, WindowPosition{30, 40}},
                 fileWith(false, {800, 600}, WindowPosition{30, 40})},
        KeepCase{"--window 640x480, resized by the player: the new size",
                 optionsOf(std::nullopt, WindowSize{640, 480}),
                 {false, {700, 525}, WindowPosition{30, 40}},
                 fileWith(false, {700, 525}, WindowPosition{30, 40})},
        KeepCase{"--volume is for the run only",
                 optionsOf(std::nullopt, std::nullopt, 80),
                 {false, {800, 600}, WindowPosition{10, 20}},
                 fileBefore()},
        KeepCase{"a place the window system chose is none",
                 {},
                 {false, {800, 600}, std::nullopt},
                 fileWith(false, {800, 600}, std::nullopt)}),
    ByCaseName{});

struct FitCase {
    WindowSize asked;
    WindowSize room;
    WindowSize wanted;
};

// Each side is fitted by itself: 100 by 5000 becomes 320 by 1024. Where the two limits conflict
// the lower one wins, so a screen of 300 by 200 still gives 320 by 240.
TEST(WindowFit, NoSmallerThanThePictureNorLargerThanTheScreen) {
    const std::array<FitCase, 6> cases = {{
        {{640, 480}, {1280, 1024}, {640, 480}},
        {{100, 100}, {1280, 1024}, {320, 240}},
        {{5000, 5000}, {1280, 1024}, {1280, 1024}},
        {{100, 5000}, {1280, 1024}, {320, 1024}},
        {{1280, 1024}, {1280, 1024}, {1280, 1024}},
        {{640, 480}, {300, 200}, {320, 240}},  // a screen smaller than the picture's shape
    }};
    for (const FitCase& c : cases) {
        EXPECT_EQ(sdl::fitWindowSize(c.asked, c.room), c.wanted)
            << c.asked.width << " x " << c.asked.height;
    }
}

// The options must carry the fitted size, not the one asked for. Here 100 by 100 becomes 320 by
// 240; with the raw 100 by 100 in the options, a window ending at 320 by 240 would look resized by
// the player and would overwrite the remembered 800 by 600.
TEST(WindowFit, ASizeFittedForTheRunIsNotWrittenOverTheRememberedOne) {
    const WindowSize fitted = sdl::fitWindowSize({100, 100}, {1280, 1024});
    const sdl::RunOptions options = optionsOf(std::nullopt, fitted);
    const sdl::WindowAtEnd end{false, fitted, WindowPosition{10, 20}};
    EXPECT_TRUE(sdl::settingsToKeep(fileBefore(), options, end) == fileBefore())
        << sdl::settingsText(sdl::settingsToKeep(fileBefore(), options, end));
}

}  // namespace
}  // namespace pinwheel::testing
