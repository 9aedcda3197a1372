/*
 * Turns the settings file and one run's options into the settings in use, and turns the window's
 * final state back into a file. Reading goes from the bytes on disk through the INI parser, which
 * hands over one setting at a time to be checked and gathered, so a bad value costs only itself.
 * The run's options are laid over the file's settings for the run and weighed against them again
 * at its end, so the same file settings and options must be given both times. Writing goes through
 * a temporary file in the target's folder. Nothing is kept between calls, and errors come back as
 * text.
 */
#include "platform/sdl/settings_file.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace pinwheel::sdl {

namespace {

// Names both the file itself and, with a dot before it and a random ending, the temporary file a
// write goes through.
constexpr std::string_view fileName = "pinwheel.conf";
constexpr std::string_view folderName = "pinwheel";
// Sizes and places beyond these are no window's.
constexpr int largestWindowSide = 16'384;
// 1,048,576 either side of zero, since a window's place may be negative.
constexpr int largestCoordinate = 1 << 20;
// A settings file is a few lines; one far longer is something else.
constexpr std::size_t largestFileBytes = 64 * 1024;
// Folders made for the file: the configuration home itself is the user's alone.
constexpr mode_t configHomeMode = 0700;
// For the last folder alone; missing folders above it get the stricter mode. The process's umask
// can take further bits from either.
constexpr mode_t settingsFolderMode = 0755;

// Folds only the ASCII letters, so the result does not depend on the locale.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& character : lower) {
        if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return lower;
}

std::optional<bool> parseFlag(std::string_view text) {
    const std::string word = lowerCase(text);
    if (word == "true" || word == "yes" || word == "on" || word == "1") {
        return true;
    }
    if (word == "false" || word == "no" || word == "off" || word == "0") {
        return false;
    }
    return std::nullopt;
}

// The whole text must be the number: "80%", " 80", "+80" and an empty text all give none, and so
// does a number too large for an int, which from_chars reports as an error. A minus sign is read,
// so the range decides whether negatives pass.
std::optional<int> parseWhole(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

// "640x480" splits at index 3 into 640 and 480. Only a small x divides, and it is the first one
// that does: "640x480x2" leaves "480x2" as the height, which is no whole number, so the text is
// refused.
std::optional<WindowSize> parseSize(std::string_view text) {
    const std::size_t times = text.find('x');
    if (times == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> width = parseWhole(text.substr(0, times), 1, largestWindowSide);
    const std::optional<int> height = parseWhole(text.substr(times + 1), 1, largestWindowSide);
    if (!width || !height) {
        return std::nullopt;
    }
    return WindowSize{*width, *height};
}

const char* flagText(bool value) {
    return value ? "true" : "false";
}

// What the INI parser finds, setting by setting.
struct Parse {
    Settings settings;
    // The halves of a pair come as separate settings in either order, so they wait here until the
    // whole text is read and parseSettings can tell whether both came.
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> x;
    std::optional<int> y;
    // The first problem met, without the path; empty as long as there is none, which is what lets
    // a later one be told.
    std::string problem;
};

// OutOfRange means the name is known but its value is not usable; NoSuchSetting means the section
// and name together are unknown. The two are worded differently for the player.
enum class Taken { Yes, OutOfRange, NoSuchSetting };

Taken taken(bool sound) {
    return sound ? Taken::Yes : Taken::OutOfRange;
}

// An address of a web server, as the scoreboard's is given: nothing but printable characters.
bool isWebAddress(std::string_view text) {
    constexpr std::size_t longestAddress = 2048;
    // The schemes are 7 and 8 characters long, so at least one character must follow. They are
    // matched in small letters only.
    const bool schemed = (text.starts_with("http://") && text.size() > 7) ||
                         (text.starts_with("https://") && text.size() > 8);
    return schemed && text.size() <= longestAddress &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

// Section and name must match exactly, capitals included. A refused value puts the default or none
// in its place, so when a name is given twice the last one counts even if it is bad: volume 50 and
// then 200 ends at 100, not 50.
Taken take(Parse& parse, std::string_view section, std::string_view name, std::string_view value) {
    if (section.empty() && name == "scoreboard_url") {
        parse.settings.scoreboardUrl = isWebAddress(value) ? std::string(value) : std::string();
        return taken(isWebAddress(value));
    }
    if (section == "window") {
        if (name == "fullscreen") {
            const std::optional<bool> flag = parseFlag(value);
            parse.settings.fullScreen = flag.value_or(false);
            return taken(flag.has_value());
        }
        if (name == "width" || name == "height") {
            const std::optional<int> side = parseWhole(value, 1, largestWindowSide);
            (name == "width" ? parse.width : parse.height) = side;
            return taken(side.has_value());
        }
        if (name == "x" || name == "y") {
            const std::optional<int> at = parseWhole(value, -largestCoordinate, largestCoordinate);
            (name == "x" ? parse.x : parse.y) = at;
            return taken(at.has_value());
        }
    }
    if (section == "sound" && name == "volume") {
        const std::optional<int> volume = parseWhole(value, 0, loudestVolume);
        parse.settings.volume = volume.value_or(loudestVolume);
        return taken(volume.has_value());
    }
    if (section == "pause" && name == "on_focus_loss") {
        const std::optional<bool> flag = parseFlag(value);
        parse.settings.focusPause = flag.value_or(true) ? FocusPause::On : FocusPause::Off;
        return taken(flag.has_value());
    }
    return Taken::NoSuchSetting;
}

// A setting that is not sound is left out, and the rest read on; the first problem is the one
// told.
int handleSetting(void* user, const char* section, const char* name, const char* value) {
    auto& parse = *static_cast<Parse*>(user);
    const Taken result = take(parse, section, name, value);
    if (result == Taken::Yes || !parse.problem.empty()) {
        // The INI parser takes 0 as an error on this line, so 1 is answered even for a refused
        // setting; its problem travels in the Parse instead.
        return 1;
    }
    // A setting outside the sections where one is no setting there; the scoreboard's address
    // is the one that belongs there.
    const bool outside = section[0] == '\0' && result == Taken::NoSuchSetting;
    // Gives "[sound] volume = 200 is no value for it" for a bad value, and "volume outside a
    // [section] is no setting" for a name before the first section.
    const std::string setting = section[0] == '\0'
                                    ? std::string(name) + (outside ? " outside a [section]" : "")
                                    : "[" + std::string(section) + "] " + name;
    parse.problem = result == Taken::OutOfRange ? setting + " = " + value + " is no value for it"
                                                : setting + " is no setting";
    return 1;
}

// A file that cannot be read at all: the defaults hold.
SettingsRead spoilt(const std::string& path, const std::string& problem) {
    // Marked as found although the settings are the defaults, which tells this case from a missing
    // file.
    SettingsRead read;
    read.found = true;
    read.problem = "pinwheel: " + path + ": " + problem + "; the defaults hold this time, and " +
                   "the file is left as it is";
    return read;
}

std::string leftOut(const std::string& path, const std::string& problem) {
    return "pinwheel: " + path + ": " + problem + "; it is left out this time, and the file " +
           "is left as it is";
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and those above it that are missing; answers whether it is there.
bool makeFolders(const std::string& folder, mode_t mode) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    // Parents are made first, from the top down. The recursion ends at "/" or ".", each of which
    // is its own parent here.
    const std::string parent = directoryOf(folder);
    if (parent != folder && !makeFolders(parent, configHomeMode)) {
        return false;
    }
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

// The file a write replaces: through a symbolic link, the file it names.
std::string fileToReplace(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // Given no buffer, realpath allocates the result with malloc, so it has to be released
        // with free.
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// A write may take only part of the bytes or be interrupted by a signal; what is left is tried
// again until nothing remains or a real error comes, which stays in errno for the caller.
bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads errno when called, so it must still hold the failed call's error.
std::string failure(const std::string& path, const char* what) {
    return "pinwheel: the settings were not saved: " + path + ": " + what + ": " +
           std::strerror(errno);
}

}  // namespace

std::string settingsPath(const char* configHome, const char* home) {
    std::string base;
    if (configHome != nullptr && configHome[0] == '/') {
        base = configHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/" + std::string(folderName) + "/" + std::string(fileName);
}

std::string settingsPathFromEnvironment() {
    return settingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

SettingsRead parseSettings(const std::string& text, const std::string& path) {
    Parse parse;
    // The handler never answers 0, so a line number here comes from a line the parser itself could
    // not make out.
    const int errorLine = ini_parse_string(text.c_str(), &handleSetting, &parse);
    if (parse.problem.empty() && errorLine != 0) {
        parse.problem = "line " + std::to_string(errorLine) + " is no setting";
    }
    // Half a pair can only be recognised once the whole text is read. With a width of 800 and no
    // height, the size stays none below and the other settings still hold.
    if (parse.problem.empty() && parse.width.has_value() != parse.height.has_value()) {
        parse.problem = "[window] has a width without a height, or a height without a width";
    }
    if (parse.problem.empty() && parse.x.has_value() != parse.y.has_value()) {
        parse.problem = "[window] has an x without a y, or a y without an x";
    }
    SettingsRead read;
    read.found = true;
    read.settings = parse.settings;
    if (parse.width && parse.height) {
        read.settings.windowSize = WindowSize{*parse.width, *parse.height};
    }
    if (parse.x && parse.y) {
        read.settings.windowPosition = WindowPosition{*parse.x, *parse.y};
    }
    if (!parse.problem.empty()) {
        read.problem = leftOut(path, parse.problem);
    }
    return read;
}

SettingsRead readSettings(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe at this path would wait for a writer; O_NOCTTY
    // keeps a terminal there from becoming the controlling one. Whatever is not a regular file is
    // refused after the open.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            return {};  // none yet: the defaults
        }
        return spoilt(path, std::string("cannot be read: ") + std::strerror(errno));
    }
    std::string text;
    std::array<char, 4096> block{};
    bool failed = false;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        failed = true;
    }
    while (!failed) {
        const ssize_t got = ::read(descriptor, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The size is checked before a block is added and again at the end of the file, so 65,536
        // bytes pass and 65,537 fail, while memory stays within one block of the limit.
        if (got <= 0 || text.size() > largestFileBytes) {
            failed = got < 0 || text.size() > largestFileBytes;
            break;
        }
        text.append(block.data(), static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    if (failed) {
        return spoilt(path, "cannot be read as a settings file");
    }
    // The parser takes a C string and would stop at a zero byte, silently dropping the settings
    // after it.
    if (text.find('\0') != std::string::npos) {
        return spoilt(path, "is no text");
    }
    return parseSettings(text, path);
}

std::string settingsText(const Settings& settings) {
    std::ostringstream text;
    text << "# Pinwheel's settings. The game writes the window's part back at the end of each "
            "run.\n\n";
    // Has to come before the first section, because take() knows this name only outside one.
    if (!settings.scoreboardUrl.empty()) {
        text << "# Where pinwheel --send sends a recording.\n";
        text << "scoreboard_url = " << settings.scoreboardUrl << "\n\n";
    }
    text << "[window]\n";
    text << "fullscreen = " << flagText(settings.fullScreen) << "\n";
    // An absent size or place is left out altogether, so that reading the text back gives none
    // again.
    if (settings.windowSize) {
        text << "width = " << settings.windowSize->width << "\n";
        text << "height = " << settings.windowSize->height << "\n";
    }
    if (settings.windowPosition) {
        text << "x = " << settings.windowPosition->x << "\n";
        text << "y = " << settings.windowPosition->y << "\n";
    }
    text << "\n[sound]\n";
    text << "# The speaker's level, from 0 (silent) to " << loudestVolume << ".\n";
    text << "volume = " << settings.volume << "\n";
    text << "\n[pause]\n";
    text << "# Whether the game stands still while its window is in the background.\n";
    text << "on_focus_loss = " << flagText(settings.focusPause == FocusPause::On) << "\n";
    return text.str();
}

std::string writeSettings(const std::string& path, const Settings& settings) {
    const std::string target = fileToReplace(path);
    const std::string folder = directoryOf(target);
    if (!makeFolders(folder, settingsFolderMode)) {
        return failure(folder, "cannot make the folder");
    }
    // In the target's own folder, since a rename replaces a file in one step only within one file
    // system.
    std::string temporary = folder + "/." + std::string(fileName) + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so the string then holds the real path for the
    // rename or the unlink.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return failure(folder, "cannot write in the folder");
    }
    // The mask can only be read by setting it, so it is put back at once. mkostemp makes the file
    // for its owner alone; with a mask of 022 it becomes 0644, as an ordinary new file would be.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    // Flushed before the rename, so that the new name does not reach the disk ahead of the
    // contents.
    const bool written = writeAll(descriptor, settingsText(settings)) && ::fsync(descriptor) == 0;
    // Kept because close() may change errno even when the write was what failed.
    const int writeError = errno;
    if (::close(descriptor) != 0 || !written) {
        errno = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return failure(temporary, "cannot be written");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // The unlink may overwrite errno, which failure() still has to report.
        const int renameError = errno;
        ::unlink(temporary.c_str());
        errno = renameError;
        return failure(target, "cannot be replaced");
    }
    // Flushing the folder puts the rename itself on the disk.
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);  // best effort: the rename itself is done
        ::close(folderDescriptor);
    }
    return {};
}

RunOptions runOptions(const char* (*lookUp)(const char* name)) {
    RunOptions options;
    // A value that cannot be parsed leaves the option empty, just as if the variable were not set,
    // so the file's setting holds for the run. A variable that is set but empty is reported too,
    // unlike one that is not set.
    const auto value = [&](const char* name, auto parse, auto& into) {
        const char* text = lookUp(name);
        if (text == nullptr) {
            return;
        }
        into = parse(std::string_view(text));
        if (!into) {
            options.problems.push_back(std::string("pinwheel: ") + name + "=" + text +
                                       " is no value for it; it is left out");
        }
    };
    value("PINWHEEL_FULLSCREEN", parseFlag, options.fullScreen);
    value("PINWHEEL_WINDOW_SIZE", parseSize, options.windowSize);
    value(
        "PINWHEEL_VOLUME", [](std::string_view text) { return parseWhole(text, 0, loudestVolume); },
        options.volume);
    value(
        "PINWHEEL_FOCUS_PAUSE",
        [](std::string_view text) -> std::optional<FocusPause> {
            const std::optional<bool> flag = parseFlag(text);
            if (!flag) {
                return std::nullopt;
            }
            return *flag ? FocusPause::On : FocusPause::Off;
        },
        options.focusPause);
    value("PINWHEEL_MUTED", parseFlag, options.muted);
    return options;
}

RunOptions runOptionsFromEnvironment() {
    // Wrapped because getenv returns a char* that is not const, so its own type does not match the
    // pointer asked for.
    return runOptions([](const char* name) -> const char* { return std::getenv(name); });
}

WindowSize fitWindowSize(const WindowSize& wanted, const WindowSize& largest) {
    // The smallest side wins over the room: with a smallest of 320, a wanted 1000 becomes 800
    // where there is room for 800, but 320 where there is room for only 200.
    const auto fit = [](int side, int smallest, int room) {
        return std::max(smallest, std::min(side, std::max(room, smallest)));
    };
    return {fit(wanted.width, smallestWindow.width, largest.width),
            fit(wanted.height, smallestWindow.height, largest.height)};
}

Settings settingsForRun(const Settings& file, const RunOptions& options) {
    Settings run = file;
    if (options.windowSize) {
        run.windowSize = options.windowSize;
        run.fullScreen = false;
    }
    // Must come after the window size, which has just turned full screen off: with both given, an
    // explicit full screen option has the last word.
    if (options.fullScreen) {
        run.fullScreen = *options.fullScreen;
    }
    if (options.volume) {
        run.volume = *options.volume;
    }
    if (options.focusPause) {
        run.focusPause = *options.focusPause;
    }
    return run;
}

Settings settingsToKeep(const Settings& file, const RunOptions& options, const WindowAtEnd& end) {
    // Worked out again as the run began, to tell what the player changed from what an option set.
    const Settings run = settingsForRun(file, options);
    Settings kept = file;
    kept.windowPosition = end.windowedPosition;
    // A window size counts as well, because settingsForRun turns full screen off for it. If the
    // file says full screen and the run was given 800x600, ending in a window leaves the file at
    // full screen.
    const bool fullScreenWasAnOption = options.fullScreen || options.windowSize;
    if (!fullScreenWasAnOption || end.fullScreen != run.fullScreen) {
        kept.fullScreen = end.fullScreen;
    }
    // Given 800x600 for the run, ending at that size keeps the file's own size; ending at 900x700
    // means the player resized the window, and that is kept.
    if (!options.windowSize || end.windowedSize != *options.windowSize) {
        kept.windowSize = end.windowedSize;
    }
    return kept;
}

}  // namespace pinwheel::sdl
