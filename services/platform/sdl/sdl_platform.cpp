// The platform of the real programs: SDL2 for the window, keys and audio; the monotonic clock
// and precise sleeps from the system; the terminal for console text, and for keys while no
// window is open.

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/cp437.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/sdl/child_process.h"
#include "platform/sdl/monotonic_clock.h"
#include "platform/sdl/platform_log.h"
#include "platform/sdl/run_recording_setup.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/terminal_input.h"
#include "platform/utf8.h"

namespace pinwheel {

namespace {

constexpr int fallbackRefreshHz = 60;
constexpr int consoleDefaultColour = 7;
// How often SDL reads the window system's events: sleeps are cut into pieces this long, and
// reading them more often only costs time (each read is a round of system calls).
constexpr Nanoseconds pumpInterval = 2 * nanosecondsPerMillisecond;
constexpr std::size_t pendingKeyCapacity = 32;

// Where the environment names no video driver: the one the session's display needs (SDL's own
// order on Wayland, X11 under an X display), and on a bare console the console's own. Left to
// itself SDL would end on a console with its invisible offscreen window, which takes no keys.
void chooseVideoDriver() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) {
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("DISPLAY") != nullptr ? "x11" : "kmsdrm");
}

Nanoseconds localTimeOfDayNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return seconds * nanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

struct Platform::State {
    sdl::MonotonicClock clock;
    Nanoseconds startTimeOfDay = localTimeOfDayNow();
    std::string title;
    Nanoseconds refreshInterval = nanosecondsPerSecond / fallbackRefreshHz;
    bool eventsStarted = false;
    Nanoseconds lastPump = -pumpInterval;
    bool released = false;
    bool runEnded = false;
    bool consoleIsTerminal = isatty(STDOUT_FILENO) == 1;

    // What the program that started this one handed it: where to open the window, and where
    // to say where it was last.
    sdl::ParentHandover handover = sdl::takeParentHandover();
    sdl::RunRecordingSetup recording;
    sdl::SdlWindow window;
    sdl::ToneSpeaker speaker{clock};
    sdl::TerminalInput terminal;

    bool dropNextText = false;
    // Characters of one text event beyond the first wait here for the next calls.
    KeyQueue<pendingKeyCapacity> pendingKeys;

    bool readsTerminal() const { return !window.isOpen() && terminal.usable(); }
    void pumpIfDue(Nanoseconds now) {
        if (eventsStarted && now - lastPump >= pumpInterval) {
            SDL_PumpEvents();
            lastPump = now;
        }
    }
    bool inputWaiting();
    bool translate(const SDL_Event& sdlEvent, InputEvent& event);
    void drainKeysInto(KeyBuffer& keys);
    void shutDown(KeyBuffer& keys);
};

bool Platform::State::inputWaiting() {
    if (!pendingKeys.empty()) {
        return true;
    }
    if (eventsStarted) {
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) > 0 ||
            SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0 ||
            SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
            return true;
        }
    }
    return readsTerminal() && terminal.waiting();
}

// Answers whether the SDL event is one for the program; handles the window's own ones.
bool Platform::State::translate(const SDL_Event& sdlEvent, InputEvent& event) {
    switch (sdlEvent.type) {
        case SDL_QUIT:
            event = {InputKind::WindowClosed, {}};
            return true;
        case SDL_WINDOWEVENT:
            if (sdlEvent.window.event == SDL_WINDOWEVENT_CLOSE) {
                event = {InputKind::WindowClosed, {}};
                return true;
            }
            window.handle(sdlEvent.window);
            return false;
        case SDL_RENDER_TARGETS_RESET:  // the scaled texture is drawn anew each time anyway
            window.redraw();
            return false;
        case SDL_RENDER_DEVICE_RESET:
            window.recoverDevice();
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = sdlEvent.key.keysym;
            if (sdl::togglesFullScreen(key.sym, key.mod)) {
                if (sdlEvent.key.repeat == 0) {
                    window.toggleFullScreen();
                }
                return false;
            }
            dropNextText = sdl::isAltLetter(key.scancode, key.mod);
            if (const std::optional<KeyPress> press =
                    sdl::keyFromKeyDown(key.scancode, key.sym, key.mod)) {
                event = {InputKind::Key, *press};
                return true;
            }
            return false;
        }
        case SDL_KEYUP:
            dropNextText = false;
            return false;
        case SDL_TEXTINPUT: {
            if (dropNextText) {
                dropNextText = false;  // the letter of an Alt+letter already came as its key
                return false;
            }
            std::array<KeyPress, SDL_TEXTINPUTEVENT_TEXT_SIZE> keys{};
            const std::size_t count = sdl::keysFromText(sdlEvent.text.text, keys);
            if (count == 0) {
                return false;
            }
            event = {InputKind::Key, keys[0]};
            for (std::size_t index = 1; index < count; ++index) {
                pendingKeys.push(keys[index]);
            }
            return true;
        }
        default:
            return false;
    }
}

// The keys that went down and were not yet taken into the buffer: a program that hands its keys
// back to the one that started it hands these too.
void Platform::State::drainKeysInto(KeyBuffer& keys) {
    KeyPress key;
    const auto takePending = [&] {
        while (pendingKeys.pop(key)) {
            keys.push(key);
        }
    };
    takePending();
    if (eventsStarted) {
        SDL_PumpEvents();
        SDL_Event sdlEvent;
        InputEvent event;
        while (SDL_PeepEvents(&sdlEvent, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) == 1) {
            if (translate(sdlEvent, event) && event.kind == InputKind::Key) {
                keys.push(event.key);
            }
            takePending();
        }
    }
    while (readsTerminal() && terminal.next(key)) {
        keys.push(key);
    }
}

void Platform::State::shutDown(KeyBuffer& keys) {
    if (handover.handBackChannel >= 0) {
        drainKeysInto(keys);
    }
    sdl::handBack(handover, {window.place(), keys, runEnded});
    window.close();
    speaker.close();
    SDL_Quit();
    eventsStarted = false;
    terminal.restore();
    released = true;
}

Platform::Platform(const PlatformOptions& options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.title = std::string(options.programName);
    if (state.handover.place) {
        state.window.openAt(*state.handover.place);
    }
    keys_ = state.handover.keys;
    state.recording.fromEnvironment();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Without a display the program still runs: console text goes to the terminal, keys come
    // from there, and frames are shown nowhere.
    chooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        state.eventsStarted = true;
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
            state.refreshInterval = nanosecondsPerSecond / mode.refresh_rate;
        }
    } else {
        sdl::platformLog("no video: %s", SDL_GetError());
        // Events still run for Ctrl+C, which SDL turns into a quit.
        state.eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    }
    state.speaker.open();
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
        const Nanoseconds now = state.clock.elapsed();
        state.pumpIfDue(now);
        if (wake == WakeOn::DeadlineOrInput && state.inputWaiting()) {
            return;
        }
        if (now >= deadline) {
            return;
        }
        const Nanoseconds nextPump =
            state.eventsStarted ? state.lastPump + pumpInterval : now + pumpInterval;
        const Nanoseconds until = std::min(deadline, nextPump);
        if (wake == WakeOn::DeadlineOrInput && state.readsTerminal()) {
            state.terminal.waitFor(until - now);
            continue;
        }
        const timespec at = state.clock.absolute(until);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
}

bool Platform::nextEvent(InputEvent& event) {
    State& state = *state_;
    if (state.released) {
        return false;
    }
    if (state.runEnded) {
        event = {InputKind::WindowClosed, {}};
        return true;
    }
    KeyPress key;
    if (state.pendingKeys.pop(key)) {
        event = {InputKind::Key, key};
        return true;
    }
    if (state.eventsStarted) {
        state.pumpIfDue(state.clock.elapsed());
        SDL_Event sdlEvent;
        while (SDL_PeepEvents(&sdlEvent, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (state.translate(sdlEvent, event)) {
                return true;
            }
        }
    }
    if (state.readsTerminal() && state.terminal.next(key)) {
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
// window's last place.
ChildStart Platform::runChildProgram(std::string_view name) {
    State& state = *state_;
    const std::optional<sdl::WindowPlace> place = state.window.place();
    state.window.hide();
    const sdl::ChildRun run = sdl::runExecutableBesideThisOne(name, place, keys_);
    state.runEnded = state.runEnded || run.runEnded;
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

}  // namespace pinwheel
