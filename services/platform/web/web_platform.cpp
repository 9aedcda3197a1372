// The platform of the web page: the page's clock, sleeps that hand the browser its turn
// (Asyncify unwinds the program and resumes it from a timer), the page's key events, the canvas,
// Web Audio tones, and console text to the browser's console. The JavaScript half is
// web_platform.js.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/frame_conversion.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"

namespace pinwheel {

namespace {

constexpr Nanoseconds pageRefreshInterval = nanosecondsPerSecond / 60;
constexpr std::size_t pendingKeyCapacity = 64;
// A program that never sleeps (a host slower than the emulated machine) still hands the
// browser its turn this often, so the page keeps drawing and reading keys.
constexpr Nanoseconds longestTurnWithoutYield = 50 * nanosecondsPerMillisecond;
// The shortest sleep: every wake is a task of the browser's (the program's stack unwound and
// rewound), and the machine, which sleeps off its lead every emulated millisecond, would take a
// thousand a second. Slept this long, its clock falls behind real time by up to as much and
// catches up in one burst of work, far within the lag at which it would jump to real time.
constexpr double shortestSleepMs = 4.0;
// A sleep that ends this much later than asked (the browser was busy elsewhere) leaves the
// machine's clock far enough behind to jump to real time; the page's record notes it.
constexpr Nanoseconds stallLength = 50 * nanosecondsPerMillisecond;
constexpr std::size_t largestFramePixels = 640 * 200;  // the text console
// RGBA in memory order, as the canvas's image data holds it.
constexpr PixelLayout canvasLayout{0, 8, 16, 0xFF000000u};

double millisecondsOf(Nanoseconds time) {
    return static_cast<double>(time) / nanosecondsPerMillisecond;
}

}  // namespace

struct Platform::State {
    double originMs = emscripten_get_now();
    Nanoseconds startTimeOfDay = 0;
    std::span<const EmbeddedProgram> embeddedPrograms;
    recording::RunRecording* recording = nullptr;
    KeyQueue<pendingKeyCapacity> keys;
    Nanoseconds lastYield = 0;
    bool released = false;
    bool runEnded = false;

    std::array<std::uint8_t, 768> palette{};
    bool paletteKnown = false;
    PaletteTable table{};
    std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(largestFramePixels);
    std::string consoleLine;

    Nanoseconds now() const {
        return static_cast<Nanoseconds>((emscripten_get_now() - originMs) *
                                        nanosecondsPerMillisecond);
    }
    double pageMs(Nanoseconds time) const { return originMs + millisecondsOf(time); }
    void sleepFor(double milliseconds, bool onInput) {
        const Nanoseconds deadline =
            now() + static_cast<Nanoseconds>(milliseconds * nanosecondsPerMillisecond);
        pinwheel_web_sleep(milliseconds, onInput ? 1 : 0);
        lastYield = now();
        if (lastYield - deadline > stallLength) {
            pinwheel_web_stalled(millisecondsOf(lastYield), millisecondsOf(lastYield - deadline));
        }
    }
};

namespace {

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* userData) {
    auto& state = *static_cast<Platform::State*>(userData);
    const web::PageKey key{event->key,          event->code,        event->shiftKey != 0,
                           event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0};
    if (web::togglesFullScreen(key)) {
        if (event->repeat == 0) {
            pinwheel_web_toggle_full_screen();
        }
        return EM_TRUE;
    }
    const std::optional<KeyPress> press = web::keyFromPage(key);
    if (!press || state.released) {
        return EM_FALSE;
    }
    state.keys.push(*press);
    pinwheel_web_input_arrived(millisecondsOf(state.now()), press->character, press->scanCode);
    return web::leftToBrowser(key) ? EM_FALSE : EM_TRUE;
}

}  // namespace

Platform::Platform(const PlatformOptions& options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.startTimeOfDay =
        static_cast<Nanoseconds>(pinwheel_web_time_of_day_ms() * nanosecondsPerMillisecond);
    state.embeddedPrograms = options.embeddedPrograms;
    state.recording = options.recording;
    pinwheel_web_started(state.originMs);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &state, EM_TRUE, onKeyDown);
}

Platform::~Platform() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

Nanoseconds Platform::now() {
    return state_->now();
}

Nanoseconds Platform::timeOfDayAtStart() const {
    return state_->startTimeOfDay;
}

void Platform::sleepUntil(Nanoseconds deadline, WakeOn wake) {
    State& state = *state_;
    const bool onInput = wake == WakeOn::DeadlineOrInput;
    if (onInput && !state.keys.empty()) {
        return;
    }
    const Nanoseconds now = state.now();
    if (now < deadline) {
        state.sleepFor(std::max(millisecondsOf(deadline - now), shortestSleepMs), onInput);
    } else if (now - state.lastYield >= longestTurnWithoutYield) {
        state.sleepFor(0, false);
    }
}

bool Platform::nextEvent(InputEvent& event) {
    State& state = *state_;
    if (state.now() - state.lastYield >= longestTurnWithoutYield) {
        state.sleepFor(0, false);
    }
    if (state.runEnded) {
        event = {InputKind::WindowClosed, {}};
        return true;
    }
    KeyPress key;
    if (!state.keys.pop(key)) {
        return false;
    }
    event = {InputKind::Key, key};
    return true;
}

void Platform::present(const Frame& frame) {
    State& state = *state_;
    const auto pixels =
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    if (state.released || pixels > state.rgba.size()) {
        return;
    }
    if (!state.paletteKnown ||
        !std::equal(frame.palette.begin(), frame.palette.end(), state.palette.begin())) {
        std::copy(frame.palette.begin(), frame.palette.end(), state.palette.begin());
        buildPaletteTable(frame.palette, state.table, canvasLayout);
        state.paletteKnown = true;
    }
    convertFrame(frame.pixels, frame.width, frame.height, state.table, state.rgba.data(),
                 frame.width);
    pinwheel_web_show(reinterpret_cast<const std::uint8_t*>(state.rgba.data()), frame.width,
                      frame.height, millisecondsOf(state.now()));
}

Nanoseconds Platform::refreshInterval() const {
    return pageRefreshInterval;
}

void Platform::scheduleTone(const Tone& tone) {
    pinwheel_web_tone(state_->pageMs(tone.start), state_->pageMs(tone.end), tone.speakerHz);
}

void Platform::silenceTones(Nanoseconds from) {
    pinwheel_web_silence(state_->pageMs(from));
}

void Platform::writeConsole(std::string_view text, int) {
    std::string& line = state_->consoleLine;
    for (const char byte : text) {
        const auto code = static_cast<std::uint8_t>(byte);
        if (code == '\n') {
            pinwheel_web_console(line.c_str());
            line.clear();
            continue;
        }
        if (code == '\r' || code == '\a') {
            continue;
        }
        std::array<char, longestUtf8Bytes> utf8{};
        const char32_t character = code == 0 ? U' ' : code == '\t' ? U'\t' : cp437ToUnicode(code);
        line.append(utf8.data(), putUtf8Character(character, utf8.data()));
    }
}

ChildStart Platform::runChildProgram(std::string_view name) {
    if (!runEmbeddedProgram(state_->embeddedPrograms, name, *this)) {
        return ChildStart::NotFound;
    }
    state_->released = false;  // the child gave the display back, not this program
    return ChildStart::Ran;
}

recording::RunRecording* Platform::runRecording() {
    return state_->recording;
}

bool Platform::canReadKeys() {
    return !state_->released;
}

void Platform::endRun() {
    state_->runEnded = true;
}

void Platform::releaseDisplay() {
    State& state = *state_;
    if (!state.consoleLine.empty()) {
        pinwheel_web_console(state.consoleLine.c_str());
        state.consoleLine.clear();
    }
    state.released = true;
    state.keys.clear();
    pinwheel_web_release();
}

}  // namespace pinwheel
