#include "platform/sdl/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/key_text.h"
#include "platform/sdl/end_signals.h"
#include "platform/sdl/platform_log.h"

extern char** environ;

namespace pinwheel::sdl {

namespace {

constexpr std::string_view placeVariable = "PINWHEEL_WINDOW_PLACE";
constexpr std::string_view keysVariable = "PINWHEEL_KEYS";
constexpr std::string_view handBackVariable = "PINWHEEL_HAND_BACK_FD";
constexpr std::string_view parentVariable = "PINWHEEL_PARENT_PID";
constexpr std::array<std::string_view, 4> handoverVariables = {placeVariable, keysVariable,
                                                               handBackVariable, parentVariable};
// The child finds the write end of the hand-back pipe here (the first after the standard three).
constexpr int handBackChildChannel = 3;
// The parent's own copy of that end is kept above it, so that the child's copy is a duplicate,
// which never closes on exec.
constexpr int handBackParentChannelFloor = 10;
// Coordinates and sizes beyond these are no window's.
constexpr int largestCoordinate = 1 << 20;
// Room for a place and a full key buffer; well within what one write into a pipe keeps whole.
constexpr std::size_t longestHandBack = 512;
constexpr std::string_view placeTag = "place ";
constexpr std::string_view keysTag = "keys ";
constexpr std::string_view runEndedLine = "run ended";
constexpr std::string_view mutedTag = "muted ";
constexpr std::string_view replayDisagreedLine = "replay disagreed";

std::filesystem::path ownExecutableFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

bool startsWithVariable(const char* entry, std::string_view name) {
    return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

bool isHandoverVariable(const char* entry) {
    return std::any_of(handoverVariables.begin(), handoverVariables.end(),
                       [&](std::string_view name) { return startsWithVariable(entry, name); });
}

// This program's environment without the handover's variables, with `added` after it.
std::vector<std::string> childEnvironment(const std::vector<std::string>& added) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!isHandoverVariable(*entry)) {
            entries.emplace_back(*entry);
        }
    }
    entries.insert(entries.end(), added.begin(), added.end());
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& entries) {
    std::vector<char*> pointers;
    for (std::string& entry : entries) {
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The pipe a child writes its window's last place into: the parent's read end and write end,
// both closed on exec; the write end reaches the child as a duplicate.
struct HandBackPipe {
    int readEnd = -1;
    int writeEnd = -1;

    bool open() {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            return false;
        }
        readEnd = ends[0];
        writeEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, handBackParentChannelFloor);
        ::close(ends[1]);
        if (writeEnd < 0) {
            close();
            return false;
        }
        return true;
    }
    void closeWriteEnd() {
        if (writeEnd >= 0) {
            ::close(writeEnd);
            writeEnd = -1;
        }
    }
    void close() {
        closeWriteEnd();
        if (readEnd >= 0) {
            ::close(readEnd);
            readEnd = -1;
        }
    }
    // What the child wrote before it ended (it has, so nothing more can come); none when it
    // wrote nothing.
    std::optional<HandBack> read() const {
        std::array<char, longestHandBack> text{};
        const ssize_t count = ::read(readEnd, text.data(), text.size());
        if (count <= 0) {
            return std::nullopt;
        }
        HandBack handBack = parseHandBack({text.data(), static_cast<std::size_t>(count)});
        platformLog("keys taken back: %s", formatKeys(handBack.keys).c_str());
        return handBack;
    }
};

// A child that did not run: nothing came back from it.
ChildRun notRun(ChildStart start) {
    ChildRun run;
    run.start = start;
    return run;
}

ChildStart startFailure(int failure) {
    if (failure == ENOMEM || failure == EAGAIN) {
        return ChildStart::OutOfMemory;
    }
    if (failure == ENOENT || failure == EACCES || failure == ENOEXEC || failure == ENOTDIR) {
        return ChildStart::NotFound;
    }
    return ChildStart::Failed;
}

// Where the system cannot tell a child's end through a descriptor (Linux before 5.3), how often
// the wait looks for it.
constexpr int childEndPollMilliseconds = 100;
// How long a child asked to end (a signal passed on) is given before it is killed.
constexpr int childEndGraceMilliseconds = 5'000;

int childEndChannel(pid_t child) {
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
}

bool childEnded(pid_t child) {
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(child, &status, WNOHANG);
    } while (ended == -1 && errno == EINTR);
    return ended == child || ended == -1;
}

// Waits for the child to end, asleep until it does: the program is woken by the child's end and
// by a signal asking it to end, which the signal's handler has passed on to the child already.
// A child that does not end within its grace after that is killed.
void waitForChild(pid_t child) {
    passEndSignalsTo(child);
    const int endChannel = childEndChannel(child);
    bool killed = false;
    while (!childEnded(child)) {
        const bool asked = endSignalCame();
        std::array<pollfd, 2> channels{};
        channels[0] = {endChannel, POLLIN, 0};
        // Once a signal came the channel stays readable; from then on the child's end is waited.
        channels[1] = {asked ? -1 : endSignalChannel(), POLLIN, 0};
        int timeout = endChannel >= 0 ? -1 : childEndPollMilliseconds;
        if (asked && !killed) {
            timeout = childEndGraceMilliseconds;
        }
        const int ready = ::poll(channels.data(), channels.size(), timeout);
        if (ready == 0 && asked && !killed) {
            platformLog("the child program did not end when asked: killed");
            ::kill(child, SIGKILL);
            killed = true;
        }
    }
    passEndSignalsTo(0);
    if (endChannel >= 0) {
        ::close(endChannel);
    }
}

bool readInt(std::string_view& text, int& value, int lowest, int highest) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < lowest || value > highest) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool readCoordinate(std::string_view& text, int& value) {
    return readInt(text, value, -largestCoordinate, largestCoordinate);
}

// The lines of `text`, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

}  // namespace

std::string formatWindowPlace(const WindowPlace& place) {
    return std::to_string(place.x) + " " + std::to_string(place.y) + " " +
           std::to_string(place.width) + " " + std::to_string(place.height) + " " +
           (place.fullScreen ? "1" : "0");
}

std::optional<WindowPlace> parseWindowPlace(std::string_view text) {
    WindowPlace place;
    int fullScreen = 0;
    if (!readCoordinate(text, place.x) || !readCoordinate(text, place.y) ||
        !readCoordinate(text, place.width) || !readCoordinate(text, place.height) ||
        !readCoordinate(text, fullScreen)) {
        return std::nullopt;
    }
    if (!text.empty() && text != "\n") {
        return std::nullopt;
    }
    if (place.width <= 0 || place.height <= 0 || (fullScreen != 0 && fullScreen != 1)) {
        return std::nullopt;
    }
    place.fullScreen = fullScreen == 1;
    return place;
}

std::string formatHandBack(const HandBack& handBack) {
    std::string text;
    if (handBack.place) {
        text += std::string(placeTag) + formatWindowPlace(*handBack.place) + "\n";
    }
    text += std::string(keysTag) + formatKeys(handBack.keys) + "\n";
    if (handBack.runEnded) {
        text += std::string(runEndedLine) + "\n";
    }
    if (handBack.muted) {
        text += std::string(mutedTag) + (*handBack.muted ? "1" : "0") + "\n";
    }
    if (handBack.replayDisagreed) {
        text += std::string(replayDisagreedLine) + "\n";
    }
    return text;
}

HandBack parseHandBack(std::string_view text) {
    HandBack handBack;
    for (const std::string_view line : linesOf(text)) {
        if (line.starts_with(placeTag)) {
            handBack.place = parseWindowPlace(line.substr(placeTag.size()));
        } else if (line.starts_with(keysTag)) {
            handBack.keys = parseKeys(line.substr(keysTag.size())).value_or(KeyBuffer{});
        } else if (line == runEndedLine) {
            handBack.runEnded = true;
        } else if (line == std::string(mutedTag) + "0" || line == std::string(mutedTag) + "1") {
            handBack.muted = line.back() == '1';
        } else if (line == replayDisagreedLine) {
            handBack.replayDisagreed = true;
        }
    }
    return handBack;
}

ChildRun runExecutableBesideThisOne(std::string_view name, const std::optional<WindowPlace>& place,
                                    KeyBuffer& keys) {
    const std::filesystem::path folder = ownExecutableFolder();
    if (folder.empty()) {
        return notRun(ChildStart::Failed);
    }
    const std::string path = (folder / std::string(name)).string();
    if (::access(path.c_str(), X_OK) != 0) {
        return notRun(ChildStart::NotFound);
    }

    HandBackPipe handBackPipe;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return notRun(ChildStart::OutOfMemory);
    }
    std::vector<std::string> added;
    if (place) {
        added.push_back(std::string(placeVariable) + "=" + formatWindowPlace(*place));
    }
    if (!keys.empty()) {
        added.push_back(std::string(keysVariable) + "=" + formatKeys(keys));
    }
    added.push_back(std::string(parentVariable) + "=" + std::to_string(::getpid()));
    if (handBackPipe.open()) {
        if (posix_spawn_file_actions_adddup2(&actions, handBackPipe.writeEnd,
                                             handBackChildChannel) == 0) {
            added.push_back(std::string(handBackVariable) + "=" +
                            std::to_string(handBackChildChannel));
        } else {
            handBackPipe.close();
        }
    }
    std::vector<std::string> environment = childEnvironment(added);
    const std::vector<char*> environmentPointers = pointersTo(environment);
    std::string argument0(name);
    char* const arguments[] = {argument0.data(), nullptr};

    pid_t child = 0;
    const int failure = ::posix_spawn(&child, path.c_str(), &actions, nullptr, arguments,
                                      environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // Only the child holds the write end now, so the pipe ends when the child does.
    handBackPipe.closeWriteEnd();
    if (failure != 0) {
        handBackPipe.close();
        return notRun(startFailure(failure));
    }
    waitForChild(child);
    // The keys went to the child; those it did not read come back (none if it said nothing).
    keys.clear();
    ChildRun run;
    if (handBackPipe.readEnd >= 0) {
        if (const std::optional<HandBack> back = handBackPipe.read()) {
            run.placeBack = back->place;
            keys = back->keys;
            run.runEnded = back->runEnded;
            run.muted = back->muted;
            run.replayDisagreed = back->replayDisagreed;
        }
    }
    handBackPipe.close();
    return run;
}

ParentHandover takeParentHandover() {
    ParentHandover handover;
    if (const char* place = std::getenv(placeVariable.data())) {
        handover.place = parseWindowPlace(place);
    }
    if (const char* keys = std::getenv(keysVariable.data())) {
        handover.keys = parseKeys(keys).value_or(KeyBuffer{});
    }
    if (const char* channelText = std::getenv(handBackVariable.data())) {
        int channel = -1;
        const std::string_view text(channelText);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
        struct stat about {};
        // Only a pipe beyond the standard three: never a terminal or a file by mistake.
        if (error == std::errc() && end == text.data() + text.size() && channel > 2 &&
            ::fstat(channel, &about) == 0 && S_ISFIFO(about.st_mode)) {
            handover.handBackChannel = channel;
            ::fcntl(channel, F_SETFD, FD_CLOEXEC);
        }
    }
    if (const char* parent = std::getenv(parentVariable.data())) {
        const std::string_view text(parent);
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
        if (error == std::errc() && end == text.data() + text.size() && pid > 1) {
            handover.parent = pid;
        }
    }
    for (const std::string_view variable : handoverVariables) {
        ::unsetenv(variable.data());
    }
    return handover;
}

void handBack(ParentHandover& handover, const HandBack& what) {
    if (handover.handBackChannel < 0) {
        return;
    }
    const std::string text = formatHandBack(what);
    platformLog("keys handed back: %s", formatKeys(what.keys).c_str());
    // A parent gone leaves no reader: the write then fails rather than ending this program.
    ::signal(SIGPIPE, SIG_IGN);
    // One short write into an empty pipe: whole or not at all.
    [[maybe_unused]] const ssize_t written =
        ::write(handover.handBackChannel, text.data(), text.size());
    ::close(handover.handBackChannel);
    handover.handBackChannel = -1;
}

}  // namespace pinwheel::sdl
