#pragma once

// The player's settings, remembered from run to run in an INI file,
// $XDG_CONFIG_HOME/pinwheel/pinwheel.conf (else ~/.config/pinwheel/pinwheel.conf): full screen,
// the window's size and place, the speaker's volume and whether the machine stands still while
// its window is in the background. The game writes the window's part back at the end of each
// run; the file is always written whole (a new file renamed over the old), so that a kill
// leaves the old file or the new one.
//
// The options of one run come in the environment, from the `pinwheel` launcher or ./play (the
// programs themselves take no arguments): PINWHEEL_FULLSCREEN=1, PINWHEEL_WINDOW_SIZE=WxH,
// PINWHEEL_VOLUME=N, PINWHEEL_FOCUS_PAUSE=0; and, from the game to its logo program,
// PINWHEEL_MUTED.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pause_state.h"

namespace pinwheel::sdl {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct WindowPosition {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPosition&) const = default;
};

inline constexpr int loudestVolume = 100;

// The smallest window, the 4:3 shape of the picture at its own size.
inline constexpr WindowSize smallestWindow{320, 240};

// `wanted`, side by side no smaller than the smallest window and no larger than `largest` (the
// screen's room for a window).
WindowSize fitWindowSize(const WindowSize& wanted, const WindowSize& largest);

struct Settings {
    bool fullScreen = false;
    std::optional<WindowSize> windowSize;          // none: the largest that fits
    std::optional<WindowPosition> windowPosition;  // none: centred
    int volume = loudestVolume;
    FocusPause focusPause = FocusPause::On;
    // Where `pinwheel --send` sends recordings: an http:// or https:// address; empty: nowhere.
    std::string scoreboardUrl;
    bool operator==(const Settings&) const = default;
};

// Where the file is: under XDG_CONFIG_HOME when that is an absolute path, else under HOME's
// .config; empty when neither gives a place.
std::string settingsPath(const char* configHome, const char* home);
std::string settingsPathFromEnvironment();

struct SettingsRead {
    Settings settings;    // the defaults where the file is missing or spoilt
    bool found = false;   // the file is there
    std::string problem;  // one line saying what is wrong with a spoilt file; empty if none
};

// The file's settings. A line that is no setting, a setting there is not, or a value out of its
// range (or half a pair: a width without a height, an x without a y) is left out and told, in
// one line for the first: the rest of the file holds, and the default where it was left out. A
// file that cannot be read at all is told, and the defaults hold for everything. Either way the
// file is spoilt, and left as it is for the player to mend.
SettingsRead readSettings(const std::string& path);
SettingsRead parseSettings(const std::string& text, const std::string& path);

// The file's text for these settings, with a word on each.
std::string settingsText(const Settings& settings);

// Writes the file whole: the settings go to a new file beside it, which is flushed and renamed
// over it (over the file a symbolic link names, so that the link stays); the folder is made if
// need be. Answers what went wrong, in one line; empty when it was written.
std::string writeSettings(const std::string& path, const Settings& settings);

// What the environment gives for one run.
struct RunOptions {
    std::optional<bool> fullScreen;
    std::optional<WindowSize> windowSize;
    std::optional<int> volume;
    std::optional<FocusPause> focusPause;
    std::optional<bool> muted;
    std::vector<std::string> problems;  // a line for each variable whose value is no value
};
// `lookUp` answers a variable's value, or nullptr when it is not set.
RunOptions runOptions(const char* (*lookUp)(const char* name));
RunOptions runOptionsFromEnvironment();

// The settings of this run: the file's, with the run's options over them. A window size given
// for the run means a window, unless full screen is asked for too.
Settings settingsForRun(const Settings& file, const RunOptions& options);

// How the window stood at the end of a run.
struct WindowAtEnd {
    bool fullScreen = false;
    WindowSize windowedSize;                         // its size when not full screen
    std::optional<WindowPosition> windowedPosition;  // none where the window system chose it
};

// What to write back at the end of a run: the file's settings with the window as it stood at
// the end, except where an option of the run set it and the player left it so (the option was
// for that run only). The volume and the focus pause are the file's, whatever the options.
Settings settingsToKeep(const Settings& file, const RunOptions& options, const WindowAtEnd& end);

}  // namespace pinwheel::sdl
