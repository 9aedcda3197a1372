// The platform of the real programs: SDL2 for the window, keys, gamepads and audio; the
// monotonic clock and precise sleeps from the system; the terminal for console text, and for
// keys while no window is open; the player's settings from their file and the run's options.
//
// Waiting: where the window system lets a program wait for its events (X11, on its connection's
// socket; Wayland, through SDL), every sleep waits on them with a timeout up to the next thing
// due, so that a key wakes the machine at once and nothing wakes it in between; elsewhere sleeps
// are cut into short pieces between reads of the events.

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/daily_game.h"
#include "platform/key_queue.h"
#include "platform/pause_state.h"
#include "platform/platform.h"
#include "platform/sdl/child_process.h"
#include "platform/sdl/end_signals.h"
#include "platform/sdl/platform_clock.h"
#include "platform/sdl/platform_log.h"
#include "platform/sdl/run_recording_setup.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/settings_file.h"
#include "platform/sdl/terminal_input.h"
#include "platform/sdl/x11_window.h"
#include "platform/utf8.h"

namespace pinwheel {

namespace {

constexpr int fallbackRefreshHz = 60;
// The shortest hold of the focus whose loss pauses the game.
constexpr Nanoseconds focusSettleTime = 500 * nanosecondsPerMillisecond;
constexpr int consoleDefaultColour = 7;
// The shortest time between two reads of the window system's events (each read is a round of
// system calls); and, where the window system gives nothing to wait on, the longest piece of a
// sleep between two reads.
constexpr Nanoseconds pumpInterval = 2 * nanosecondsPerMillisecond;
// SDL's wait for events (on Wayland) counts in whole milliseconds; a rest shorter than one is
// slept off.
constexpr Nanoseconds shortestEventWait = nanosecondsPerMillisecond;
constexpr Nanoseconds forever = std::numeric_limits<Nanoseconds>::max();
constexpr std::size_t pendingKeyCapacity = 32;
// Room for the ends of pauses the machine has not yet taken (it takes them at its next look).
constexpr std::size_t endedPausesRoom = 8;

// Where the environment names no video driver: the one the session's display needs (SDL's own
// order on Wayland, X11 under an X display), and on a bare console the console's own. Left to
// itself SDL would end on a console with its invisible offscreen window, which takes no keys.
void chooseVideoDriver() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) {
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("DISPLAY") != nullptr ? "x11" : "kmsdrm");
}

// The drivers whose wait for events sleeps in the window system's own socket; SDL's wait on the
// others polls each millisecond.
bool driverWaitsForEvents() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

Nanoseconds localTimeOfDayNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return seconds * nanosecondsPerSecond + now.tv_nsec;
}

timespec timespecOf(Nanoseconds duration) {
    return {static_cast<time_t>(duration / nanosecondsPerSecond),
            static_cast<long>(duration % nanosecondsPerSecond)};
}

// Sleeps for `duration`, or until a signal asks the program to end.
void sleepFor(Nanoseconds duration) {
    pollfd signals{sdl::endSignalChannel(), POLLIN, 0};
    const timespec pause = timespecOf(duration);
    ::ppoll(&signals, 1, &pause, nullptr);
}

std::vector<Nanoseconds> reservedVector(std::size_t room) {
    std::vector<Nanoseconds> values;
    values.reserve(room);
    return values;
}

// Asked for by the launcher's tests, on machines without a display: no window at all, the
// console's text on the terminal and the keys from there, the frames shown nowhere.
bool terminalOnlyAsked() {
    const char* asked = std::getenv("PINWHEEL_TERMINAL_ONLY");
    return asked != nullptr && std::strcmp(asked, "1") == 0;
}

// Where no video driver opens, nobody would see the game, nor could they end it: one line says
// so and what to do, and the program ends before anything else.
[[noreturn]] void endForWantOfADisplay() {
    std::fprintf(stderr,
                 "pinwheel: no display to show the game on (%s): start it in a desktop session "
                 "(X11 or Wayland), or on a Linux console with the kmsdrm video driver, as a "
                 "user of the video group\n",
                 SDL_GetError());
    std::exit(1);
}

// A program started by the game (the logo) was handed its window's place and a way back.
bool startedByAnotherProgram(const sdl::ParentHandover& handover) {
    return handover.place.has_value() || handover.handBackChannel >= 0;
}

}  // namespace

struct Platform::State {
    sdl::PlatformClock clock;
    Nanoseconds startTimeOfDay = localTimeOfDayNow();
    std::string title;
    Nanoseconds refreshInterval = nanosecondsPerSecond / fallbackRefreshHz;
    bool eventsStarted = false;
    bool waitsForWindowEvents = false;
    Nanoseconds lastPump = -pumpInterval;  // on the clock that never stands
    Nanoseconds focusGainedAt = 0;         // on that clock too
    bool released = false;
    bool runEnded = false;
    bool consoleIsTerminal = isatty(STDOUT_FILENO) == 1;

    // What the program that started this one handed it: where to open the window, and where
    // to say where it was last.
    sdl::ParentHandover handover = sdl::takeParentHandover();
    sdl::RunRecordingSetup recording;
    sdl::RunOptions options = sdl::runOptionsFromEnvironment();
    // The player's settings file, read and written back by a program nobody started.
    std::string settingsPath;
    sdl::SettingsRead fileSettings;
    sdl::Settings settings;  // this run's

    sdl::SdlWindow window;
    sdl::ToneSpeaker speaker{clock};
    sdl::TerminalInput terminal;
    sdl::SdlGamepads gamepads;
    PauseState pause;

    bool dropNextText = false;
    // A key that ended a pause: its repeats and its text are not the program's either.
    SDL_Scancode swallowedKey = SDL_SCANCODE_UNKNOWN;
    // Keys taken from the window system and not yet passed on.
    KeyQueue<pendingKeyCapacity> pendingKeys;
    // How long each pause lasted that has ended and that the machine has not yet been told of.
    std::vector<Nanoseconds> endedPauses = reservedVector(endedPausesRoom);
    bool closeRequested = false;

    void readSettings();
    // A daily game's clock reads the day's start now, as the machine is made.
    void startDaily(const daily::Day& day) {
        startTimeOfDay = daily::startTimeOfDay(day) - clock.elapsed();
        if (startTimeOfDay < 0) {
            startTimeOfDay += nanosecondsPerDay;
        }
    }
    bool readsTerminal() const { return !window.isOpen() && terminal.usable(); }
    bool inputWaiting();
    void drainKeysInto(KeyBuffer& keys);
    void shutDown(KeyBuffer& keys);
    void takeEvents();
    void handle(const SDL_Event& sdlEvent);
    void handleKeyDown(const SDL_KeyboardEvent& key);
    void handleText(const SDL_TextInputEvent& text);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void passOn(const KeyPress& key) { pendingKeys.push(key); }
    void applyPause();
    void waitUntil(Nanoseconds deadline, WakeOn wake);
    void waitOnConnection(int connection, Nanoseconds rest);
    void handSettingsToChild();
    void keepSettings();
    void startVideo();
    void fitWindowSizes();

    // Where the child's window was last, when the whole run ended in the child: this program's
    // window never comes back, and that place is the one to keep.
    std::optional<sdl::WindowPlace> childPlaceAtEnd;
};

void Platform::State::readSettings() {
    for (const std::string& problem : options.problems) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    if (startedByAnotherProgram(handover)) {
        // The game hands its logo program what this run's settings are, in the environment.
        settings = sdl::settingsForRun({}, options);
        return;
    }
    settingsPath = sdl::settingsPathFromEnvironment();
    if (!settingsPath.empty()) {
        fileSettings = sdl::readSettings(settingsPath);
    }
    if (!fileSettings.problem.empty()) {
        std::fprintf(stderr, "%s\n", fileSettings.problem.c_str());
    }
    settings = sdl::settingsForRun(fileSettings.settings, options);
}

bool Platform::State::inputWaiting() {
    if (closeRequested) {
        return true;
    }
    if (!pause.paused() && (!pendingKeys.empty() || !endedPauses.empty())) {
        return true;
    }
    return readsTerminal() && terminal.waiting();
}

// Reads the window system's events (at most once a pump interval), the gamepads with them, and
// handles all that came: the window's own, the machine's keys, and the program's keys, which
// wait in pendingKeys.
void Platform::State::takeEvents() {
    if (sdl::endSignalCame()) {
        closeRequested = true;
    }
    if (!eventsStarted) {
        return;
    }
    const Nanoseconds real = clock.sinceStart();
    if (real - lastPump >= pumpInterval) {
        SDL_PumpEvents();
        gamepads.read(real);
        lastPump = real;
    }
    SDL_Event sdlEvent;
    while (SDL_PeepEvents(&sdlEvent, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        handle(sdlEvent);
    }
    if (!pause.paused()) {
        while (const std::optional<KeyPress> key = gamepads.due(clock.elapsed())) {
            passOn(*key);
        }
    }
    if (sdl::windowLost()) {
        closeRequested = true;
    }
}

void Platform::State::handle(const SDL_Event& sdlEvent) {
    switch (sdlEvent.type) {
        case SDL_QUIT:
            closeRequested = true;
            return;
        case SDL_WINDOWEVENT:
            handleWindowEvent(sdlEvent.window);
            return;
        case SDL_SYSWMEVENT:
            closeRequested = sdl::tellsOfLoss(sdlEvent) || closeRequested;
            return;
        case SDL_RENDER_TARGETS_RESET:  // the scaled texture is drawn anew each time anyway
            window.redraw();
            return;
        case SDL_RENDER_DEVICE_RESET:
            window.recoverDevice();
            return;
        case SDL_KEYDOWN:
            handleKeyDown(sdlEvent.key);
            return;
        case SDL_KEYUP:
            dropNextText = false;
            if (sdlEvent.key.keysym.scancode == swallowedKey) {
                swallowedKey = SDL_SCANCODE_UNKNOWN;
            }
            return;
        case SDL_TEXTINPUT:
            handleText(sdlEvent.text);
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: {
            const bool wasPaused = pause.paused();
            if (const std::optional<KeyPress> key =
                    gamepads.handle(sdlEvent, clock.elapsed(), pause)) {
                passOn(*key);
            }
            if (wasPaused != pause.paused()) {
                applyPause();
            }
            return;
        }
        default:
            return;
    }
}

void Platform::State::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested = true;
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusGainedAt = clock.sinceStart();
            pause.focusGained();
            applyPause();
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A focus held only a moment is the window system settling (the window made anew
            // for its renderer as it opens, another program's window going), not the player
            // looking away.
            if (clock.sinceStart() - focusGainedAt < focusSettleTime) {
                pause.focusHandedAway();
            } else {
                pause.focusLost();
            }
            applyPause();
            return;
        default:
            window.handle(event);
            return;
    }
}

// The machine's own keys act at once and go no further, also while it is paused; any other key
// ends a pause and goes no further either; the rest are the program's.
void Platform::State::handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    const bool firstPress = event.repeat == 0;
    if (sdl::togglesFullScreen(key.sym, key.mod)) {
        if (firstPress) {
            window.toggleFullScreen();
        }
        return;
    }
    if (sdl::isPauseKey(key.scancode)) {
        if (firstPress) {
            pause.pauseKey();
            applyPause();
        }
        return;
    }
    if (sdl::isMuteKey(key.scancode)) {
        if (firstPress) {
            speaker.setMuted(!speaker.muted());
        }
        return;
    }
    if (key.scancode == swallowedKey || sdl::isModifierKey(key.scancode)) {
        return;
    }
    if (pause.paused()) {
        pause.keyDown();
        applyPause();
        swallowedKey = key.scancode;
        dropNextText = true;  // the character it types, too
        return;
    }
    dropNextText = sdl::isAltLetter(key.scancode, key.mod);
    if (const std::optional<KeyPress> press = sdl::keyFromKeyDown(key.scancode, key.sym, key.mod)) {
        passOn(*press);
    }
}

void Platform::State::handleText(const SDL_TextInputEvent& text) {
    if (dropNextText || pause.paused()) {
        dropNextText = false;  // the letter of an Alt+letter already came as its key
        return;
    }
    std::array<KeyPress, SDL_TEXTINPUTEVENT_TEXT_SIZE> keys{};
    const std::size_t count = sdl::keysFromText(text.text, keys);
    for (std::size_t index = 0; index < count; ++index) {
        passOn(keys[index]);
    }
}

// The clock, the speaker and the window follow the pause.
void Platform::State::applyPause() {
    if (pause.paused() == clock.standing() || closeRequested || sdl::windowLost()) {
        return;  // a window that is gone takes its focus with it: the program ends anyway
    }
    if (pause.paused()) {
        clock.stand();
        speaker.setPaused(true);
        window.setPaused(true);
    } else {
        window.setPaused(false);
        speaker.setPaused(false);
        endedPauses.push_back(clock.goOn());
    }
}

// Waits for the window system's events, the terminal's keys or the time, whichever comes first,
// up to `deadline` on the platform's clock (while paused, for as long as it takes), waking for
// the gamepads when they are due.
void Platform::State::waitUntil(Nanoseconds deadline, WakeOn wake) {
    const Nanoseconds real = clock.sinceStart();
    if (gamepads.nextRead() <= real) {
        gamepads.read(real);  // what they did comes as events, taken after the wait
    }
    Nanoseconds rest = pause.paused() ? forever : deadline - clock.elapsed();
    rest = std::min(rest, gamepads.nextRead() - real);
    if (!pause.paused()) {
        if (const std::optional<Nanoseconds> keyDue = gamepads.nextKeyDue()) {
            rest = std::min(rest, *keyDue - clock.elapsed());
        }
    }
    rest = std::max<Nanoseconds>(rest, 0);
    const bool eventsToWaitFor = waitsForWindowEvents && window.isOpen();
    if (eventsToWaitFor && window.x11Connection() >= 0) {
        waitOnConnection(window.x11Connection(), rest);
        return;
    }
    if (eventsToWaitFor && rest >= shortestEventWait) {
        // In whole milliseconds, rounded up: the wait never ends before what is due.
        const Nanoseconds milliseconds = std::min<Nanoseconds>(
            (rest + nanosecondsPerMillisecond - 1) / nanosecondsPerMillisecond, INT_MAX);
        SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
        lastPump = clock.sinceStart();  // the wait read the events
        return;
    }
    if (!eventsToWaitFor) {
        const Nanoseconds nextPump = eventsStarted ? lastPump + pumpInterval : real + pumpInterval;
        rest = std::min(rest, std::max<Nanoseconds>(0, nextPump - real));
    }
    if (wake == WakeOn::DeadlineOrInput && readsTerminal()) {
        terminal.waitFor(rest, sdl::endSignalChannel());
        return;
    }
    sleepFor(rest);
}

// Sleeps until the X server has something for this program, or for `rest`. The events read
// already, and the requests held (sent by the look at Xlib's queue), are dealt with first: the
// socket tells only of what is still to come. Where the wait ran its time, nothing came, and the
// events count as read; else what came is read at once. (A whole read of the events is a dozen
// system calls; the look, one.)
void Platform::State::waitOnConnection(int connection, Nanoseconds rest) {
    const std::optional<bool> held = sdl::x11EventsHeld();
    if (!held) {
        SDL_PumpEvents();  // no look at Xlib's queue: a whole read instead
    }
    bool arrived = held.value_or(false) ||
                   SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    if (!arrived) {
        std::array<pollfd, 2> channels{
            {{connection, POLLIN, 0}, {sdl::endSignalChannel(), POLLIN, 0}}};
        const timespec timeout = timespecOf(rest);
        arrived = ::ppoll(channels.data(), channels.size(), &timeout, nullptr) != 0;
    }
    lastPump = clock.sinceStart() - (arrived ? pumpInterval : 0);
}

// The logo program runs on what this run's settings are; its mute follows the game's.
void Platform::State::handSettingsToChild() {
    ::setenv("PINWHEEL_VOLUME", std::to_string(settings.volume).c_str(), 1);
    ::setenv("PINWHEEL_FOCUS_PAUSE", settings.focusPause == FocusPause::On ? "1" : "0", 1);
    ::setenv("PINWHEEL_MUTED", speaker.muted() ? "1" : "0", 1);
}

// The window's size, place and full screen go back into the player's file at the end of a run
// of a program nobody started; a spoilt file is left for the player to mend.
void Platform::State::keepSettings() {
    if (settingsPath.empty() || !fileSettings.problem.empty() ||
        startedByAnotherProgram(handover)) {
        return;
    }
    const std::optional<sdl::WindowPlace> place =
        childPlaceAtEnd ? childPlaceAtEnd : window.place();
    if (!place) {
        return;  // no window was shown
    }
    sdl::WindowAtEnd end;
    end.fullScreen = place->fullScreen;
    end.windowedSize = {place->width, place->height};
    if (!SDL_WINDOWPOS_ISCENTERED(place->x) && !SDL_WINDOWPOS_ISUNDEFINED(place->x) &&
        !SDL_WINDOWPOS_ISCENTERED(place->y) && !SDL_WINDOWPOS_ISUNDEFINED(place->y)) {
        end.windowedPosition = sdl::WindowPosition{place->x, place->y};
    }
    const sdl::Settings kept = sdl::settingsToKeep(fileSettings.settings, options, end);
    if (fileSettings.found && kept == fileSettings.settings) {
        return;
    }
    const std::string problem = sdl::writeSettings(settingsPath, kept);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    } else {
        sdl::platformLog("settings written to %s", settingsPath.c_str());
    }
}

// The keys that went down and were not yet taken into the buffer: a program that hands its keys
// back to the one that started it hands these too.
void Platform::State::drainKeysInto(KeyBuffer& keys) {
    sdl::x11CatchUp();
    lastPump = clock.sinceStart() - pumpInterval;  // read the window system's events now
    takeEvents();
    KeyPress key;
    while (pendingKeys.pop(key) || (readsTerminal() && terminal.next(key))) {
        keys.push(key);
    }
}

void Platform::State::shutDown(KeyBuffer& keys) {
    keepSettings();
    if (handover.handBackChannel >= 0) {
        drainKeysInto(keys);
    }
    // A close of this program's window, or a signal, ends the program that started it too.
    sdl::handBack(handover, {window.place(), keys, runEnded || closeRequested, speaker.muted(),
                             recording.replayDisagreed()});
    window.close();
    speaker.close();
    gamepads.stop();
    SDL_Quit();
    eventsStarted = false;
    terminal.restore();
    released = true;
}

// The display, before anything is shown or recorded: without one the program does not run (but
// where a terminal alone is asked for).
void Platform::State::startVideo() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (terminalOnlyAsked()) {
        sdl::platformLog("no video: the terminal alone, as asked");
        eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        return;
    }
    chooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        endForWantOfADisplay();
    }
    eventsStarted = true;
    waitsForWindowEvents = driverWaitsForEvents();
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        refreshInterval = nanosecondsPerSecond / mode.refresh_rate;
    }
}

// A window no smaller than the picture's shape and no larger than the screen's room for one. A
// size asked for the run is made to fit, and said so; that is then the run's size, so that a
// window left at it is not written over the remembered size. A remembered size is made to fit
// without a word (it may be another screen's).
void Platform::State::fitWindowSizes() {
    SDL_Rect usable{0, 0, INT_MAX, INT_MAX};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, INT_MAX, INT_MAX};
    }
    const sdl::WindowSize room{usable.w, usable.h};
    if (options.windowSize) {
        const sdl::WindowSize asked = *options.windowSize;
        const sdl::WindowSize fitted = sdl::fitWindowSize(asked, room);
        if (fitted != asked) {
            std::fprintf(stderr,
                         "pinwheel: a window of %d x %d does not fit (at least %d x %d, at most "
                         "the screen's %d x %d); it opens at %d x %d\n",
                         asked.width, asked.height, sdl::smallestWindow.width,
                         sdl::smallestWindow.height, room.width, room.height, fitted.width,
                         fitted.height);
        }
        options.windowSize = fitted;
    }
    if (settings.windowSize) {
        settings.windowSize = sdl::fitWindowSize(*settings.windowSize, room);
    }
}

Platform::Platform(const PlatformOptions& options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    // First: a question about a recording is answered before anything starts.
    state.recording.answerIfAsked();
    state.title = std::string(options.programName);
    state.readSettings();
    keys_ = state.handover.keys;
    state.startVideo();
    // Then, before anything shows: a recording refused ends the program here.
    state.recording.fromEnvironment();
    if (state.handover.place) {
        state.window.openAt(*state.handover.place);
    } else {
        state.fitWindowSizes();
        state.window.openAs(
            {state.settings.windowSize, state.settings.windowPosition, state.settings.fullScreen});
    }
    sdl::watchEndSignals();
    sdl::endWithParent(state.handover.parent);
    state.pause = PauseState(state.settings.focusPause);
    state.speaker.setVolume(state.settings.volume);
    state.speaker.setMuted(state.options.muted.value_or(false));
    state.gamepads.start();
    state.speaker.open();
    if (!state.recording.dailyStart.empty()) {
        state.startDaily(*daily::parseDay(state.recording.dailyStart));
    }
}

Platform::~Platform() {
    if (!state_->released) {
        state_->shutDown(keys_);
    }
}

Nanoseconds Platform::now() {
    return state_->clock.elapsed();
}

Nanoseconds Platform::timeOfDayAtStart() const {
    return state_->startTimeOfDay;
}

void Platform::sleepUntil(Nanoseconds deadline, WakeOn wake) {
    State& state = *state_;
    for (;;) {
        state.takeEvents();
        if (state.closeRequested || (wake == WakeOn::DeadlineOrInput && state.inputWaiting())) {
            return;
        }
        if (!state.pause.paused() && state.clock.elapsed() >= deadline) {
            return;
        }
        state.waitUntil(deadline, wake);
    }
}

bool Platform::nextEvent(InputEvent& event) {
    State& state = *state_;
    if (state.released) {
        return false;
    }
    state.takeEvents();
    if (state.closeRequested || state.runEnded) {
        event = {InputKind::WindowClosed, {}};
        return true;
    }
    if (state.pause.paused()) {
        return false;
    }
    if (!state.endedPauses.empty()) {
        event = {InputKind::PauseEnded, {}, state.endedPauses.front()};
        state.endedPauses.erase(state.endedPauses.begin());
        return true;
    }
    KeyPress key;
    if (state.pendingKeys.pop(key) || (state.readsTerminal() && state.terminal.next(key))) {
        event = {InputKind::Key, key};
        return true;
    }
    return false;
}

void Platform::present(const Frame& frame) {
    State& state = *state_;
    if (!state.released) {
        state.window.present(frame, state.title);
    }
}

Nanoseconds Platform::refreshInterval() const {
    return state_->refreshInterval;
}

void Platform::scheduleTone(const Tone& tone) {
    state_->speaker.schedule(tone);
}

void Platform::silenceTones(Nanoseconds from) {
    state_->speaker.silence(from);
}

namespace {

// The console's 16 colours (blue, green, red bits, then bright) as ANSI colours (red, green,
// blue bits); light grey, the console's usual colour, is the terminal's own.
void selectTerminalColour(int colour) {
    if (colour == consoleDefaultColour) {
        std::fputs("\x1b[39m", stdout);
        return;
    }
    const int ansi = (colour & 1) << 2 | (colour & 2) | (colour & 4) >> 2;
    std::fprintf(stdout, "\x1b[%dm", ((colour & 8) != 0 ? 90 : 30) + ansi);
}

// Code page 437 text as UTF-8; line ends, tabs and the bell stay control characters.
void writeAsUtf8(std::string_view text) {
    std::array<char, 256> buffer{};
    std::size_t used = 0;
    for (const char byte : text) {
        if (used + longestUtf8Bytes > buffer.size()) {
            std::fwrite(buffer.data(), 1, used, stdout);
            used = 0;
        }
        const auto code = static_cast<std::uint8_t>(byte);
        const bool control = code == '\n' || code == '\r' || code == '\t' || code == '\a';
        const char32_t character = control ? code : code == 0 ? U' ' : cp437ToUnicode(code);
        used += putUtf8Character(character, buffer.data() + used);
    }
    std::fwrite(buffer.data(), 1, used, stdout);
}

}  // namespace

void Platform::writeConsole(std::string_view text, int colour) {
    const bool terminal = state_->consoleIsTerminal;
    if (terminal) {
        selectTerminalColour(colour);
    }
    writeAsUtf8(text);
    if (terminal) {
        selectTerminalColour(consoleDefaultColour);
    }
    std::fflush(stdout);
}

// The child shows its pictures in a window of its own, where this one stands; this one is hidden
// meanwhile, so that there is one window on the screen at a time, and then takes the child's
// window's last place. The audio device is given up meanwhile, as many sound cards take one
// program at a time.
ChildStart Platform::runChildProgram(std::string_view name) {
    State& state = *state_;
    const std::optional<sdl::WindowPlace> place = state.window.place();
    state.pause.focusHandedAway();
    state.window.hide();
    state.speaker.close();
    state.handSettingsToChild();
    const sdl::ChildRun run = sdl::runExecutableBesideThisOne(name, place, keys_);
    state.runEnded = state.runEnded || run.runEnded;
    if (run.replayDisagreed) {
        state.recording.childReplayDisagreed(name);
    }
    if (run.muted) {
        state.speaker.setMuted(*run.muted);  // as the player left it in the logo
    }
    if (state.runEnded || sdl::endSignalCame()) {
        // The run ends here: this window stays hidden, and the child's last place is kept.
        state.childPlaceAtEnd = run.placeBack ? run.placeBack : place;
        state.closeRequested = true;
        return run.start;
    }
    state.speaker.open();
    state.window.showAt(run.placeBack ? run.placeBack : place);
    return run.start;
}

recording::RunRecording* Platform::runRecording() {
    return state_->recording.forMachines();
}

bool Platform::canReadKeys() {
    const State& state = *state_;
    return !state.released && (state.window.isOpen() || state.terminal.usable());
}

void Platform::endRun() {
    state_->runEnded = true;
}

void Platform::releaseDisplay() {
    if (!state_->released) {
        state_->shutDown(keys_);
    }
}

// The window's program shows its own picture; nothing here is worded after the wait.
void Platform::programWaits(ProgramWait) {}

void Platform::screenTextChanged(int, std::span<const std::uint8_t>) {}

}  // namespace pinwheel
