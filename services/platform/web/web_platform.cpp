// The platform of the web page: the page's clock, which stands while the machine is paused,
// sleeps that hand the browser its turn (Asyncify unwinds the program and resumes it from a
// timer), the page's key events, the canvas, Web Audio tones, and console text to the browser's
// console. The JavaScript half is web_platform.js, with the clock and the pause in
// web_pause.js. The page's own controls reach the program through the exported functions at the
// end, as key presses like the keyboard's.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/changed_area.h"
#include "platform/cp437.h"
#include "platform/frame_conversion.h"
#include "platform/key_codes.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/run_recording.h"
#include "platform/utf8.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"

namespace pinwheel {

namespace {

// The page hands the browser at most 30 frames a second (and a key's answer at once): without a
// GPU every frame handed over costs the browser's compositor a fixed share of a core however
// little of it changed, and a turn's flashing cursor changes every frame. A star steps about
// 32 times a second, so every step is still seen.
constexpr Nanoseconds pageFrameInterval = nanosecondsPerSecond / 30;
constexpr std::size_t pendingKeyCapacity = 64;
// A program that never sleeps (a host slower than the emulated machine) still hands the
// browser its turn this often, so the page keeps drawing and reading keys.
constexpr Nanoseconds longestTurnWithoutYield = 50 * nanosecondsPerMillisecond;
// The shortest sleep: every wake is a task of the browser's (the program's stack unwound and
// rewound), and the machine, which sleeps off its lead every emulated millisecond, would take a
// thousand a second. Slept this long, its clock falls behind real time by up to as much and
// catches up in one burst of work, far within the lag at which it would jump to real time.
constexpr double shortestSleepMs = 8.0;
// A sleep that ends this much later than asked (the browser was busy elsewhere) leaves the
// machine's clock far enough behind to jump to real time; the page's record notes it.
constexpr Nanoseconds stallLength = 50 * nanosecondsPerMillisecond;
constexpr std::size_t largestFramePixels = 640 * 200;  // the text console
constexpr std::size_t longestScreenRow = 40;           // of the graphics screen's text
// While the program waits for a key or a line and nothing is left to show or to sound, it rests
// until a key arrives or this long: every wake of a waiting program is work of the browser's.
constexpr double restLongestMs = 500.0;
// The picture has settled when nothing was shown for this long: the machine shows a change once
// a frame's interval has passed, so a change not yet shown cannot be older than one interval.
constexpr Nanoseconds settledAfter = 2 * pageFrameInterval;
// RGBA in memory order, as the canvas's image data holds it.
constexpr PixelLayout canvasLayout{0, 8, 16, 0xFF000000u};

double millisecondsOf(Nanoseconds time) {
    return static_cast<double>(time) / nanosecondsPerMillisecond;
}

}  // namespace

struct Platform::State {
    Nanoseconds startTimeOfDay = 0;
    std::span<const EmbeddedProgram> embeddedPrograms;
    recording::RunRecording* recording = nullptr;
    KeyQueue<pendingKeyCapacity> keys;
    Nanoseconds lastYield = 0;
    bool released = false;
    bool runEnded = false;
    // What the machine last said the program waits for; whether it runs the embedded program.
    ProgramWait wait = ProgramWait::Nothing;
    bool runsEmbeddedProgram = false;
    // Whether the machine took a key since the last sleep: a program resting now would leave
    // it unread.
    bool keyHandedOver = false;
    Nanoseconds lastPresent = 0;
    Nanoseconds soundEnd = 0;
    // The key that ended a pause: its repeats are not the program's either.
    std::string swallowedCode;

    std::array<std::uint8_t, 768> palette{};
    bool paletteKnown = false;
    PaletteTable table{};
    std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(largestFramePixels);
    // The frame on the canvas, as indices: only what differs from it is handed over.
    std::vector<std::uint8_t> shown = std::vector<std::uint8_t>(largestFramePixels);
    int shownWidth = 0;
    int shownHeight = 0;
    std::string consoleLine;

    Nanoseconds now() const {
        return static_cast<Nanoseconds>(pinwheel_web_now_ms() * nanosecondsPerMillisecond);
    }
    void sleepFor(double milliseconds, bool onInput) {
        const Nanoseconds deadline =
            now() + static_cast<Nanoseconds>(milliseconds * nanosecondsPerMillisecond);
        pinwheel_web_sleep(milliseconds, onInput ? 1 : 0);
        lastYield = now();
        keyHandedOver = false;
        if (lastYield - deadline > stallLength) {
            pinwheel_web_stalled(millisecondsOf(lastYield), millisecondsOf(lastYield - deadline));
        }
    }
    // Nothing can happen until a key: the program waits for one, has taken none it has not
    // read, and the picture and the sound are settled. (A replay's keys come from its
    // recording, at their moments: it never rests.)
    bool mayRest() const {
        const Nanoseconds time = now();
        const bool replaying = recording != nullptr && recording->player != nullptr;
        return wait != ProgramWait::Nothing && !released && !keyHandedOver && keys.empty() &&
               !replaying && time - lastPresent >= settledAfter && time >= soundEnd;
    }
    // Sleeps until a key arrives (or for the longest rest); the machine's clock, left behind
    // meanwhile, moves up to real time as it goes on.
    void rest() {
        pinwheel_web_sleep(restLongestMs, 1);
        lastYield = now();
        keyHandedOver = false;
    }
    void pressKey(KeyPress key) {
        if (released) {
            return;
        }
        keys.push(key);
        pinwheel_web_input_arrived(millisecondsOf(now()), key.character, key.scanCode);
    }
    void tellWait() const {
        pinwheel_web_waits(static_cast<int>(released ? ProgramWait::Nothing : wait),
                           runsEmbeddedProgram ? 1 : 0);
    }
};

namespace {

// The platform of the program that runs now, for the page's controls.
Platform::State* activeState = nullptr;

// The Pause key stops the machine, or goes on; any other key (but the modifiers alone and the
// browser's) goes on, and neither reaches the program, nor the key's repeats, nor a field of the
// page. The full-screen keys act also while it stands.
bool takenByPause(Platform::State& state, const web::PageKey& key, bool repeat) {
    if (web::isPauseKey(key)) {
        if (!repeat) {
            pinwheel_web_pause_key();
        }
        return true;
    }
    if (repeat && key.code == state.swallowedCode) {
        return true;
    }
    if (web::isModifierKey(key)) {
        return false;
    }
    if (!repeat) {
        state.swallowedCode.clear();
    }
    const bool goesOn = !web::leftToBrowser(key) && !key.meta;
    if (goesOn && pinwheel_web_go_on() != 0) {
        state.swallowedCode = key.code;
        return true;
    }
    return false;
}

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
    const auto owner = static_cast<web::KeyOwner>(pinwheel_web_key_is_the_pages());
    if (owner == web::KeyOwner::Question) {
        return EM_FALSE;  // the page's question is answered by keys too
    }
    if (!state.released && takenByPause(state, key, event->repeat != 0)) {
        return EM_TRUE;
    }
    if (owner == web::KeyOwner::PageField) {
        return EM_FALSE;  // typed into a field of the page, which hands on what it takes
    }
    const std::optional<KeyPress> press = web::keyFromPage(key);
    if (!press || state.released) {
        return EM_FALSE;
    }
    state.pressKey(*press);
    return web::leftToBrowser(key) ? EM_FALSE : EM_TRUE;
}

}  // namespace

Platform::Platform(const PlatformOptions& options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.startTimeOfDay = options.webStartTimeOfDay.value_or(
        static_cast<Nanoseconds>(pinwheel_web_time_of_day_ms() * nanosecondsPerMillisecond));
    state.embeddedPrograms = options.embeddedPrograms;
    state.recording = options.recording;
    pinwheel_web_started();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &state, EM_TRUE, onKeyDown);
    activeState = &state;
    state.tellWait();
}

Platform::~Platform() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    if (activeState == state_.get()) {
        activeState = nullptr;
    }
    pinwheel_web_stopped();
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
    if (state.mayRest()) {
        state.rest();
        return;
    }
    const Nanoseconds now = state.now();
    if (now < deadline) {
        // Every sleep ends when a key arrives: a key is read at once however long the sleep.
        state.sleepFor(std::max(millisecondsOf(deadline - now), shortestSleepMs), true);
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
    if (const double pausedMs = pinwheel_web_take_pause_end(); pausedMs >= 0) {
        event = {InputKind::PauseEnded,
                 {},
                 static_cast<Nanoseconds>(pausedMs * nanosecondsPerMillisecond)};
        return true;
    }
    KeyPress key;
    if (!state.keys.pop(key)) {
        return false;
    }
    event = {InputKind::Key, key};
    state.keyHandedOver = true;
    return true;
}

void Platform::present(const Frame& frame) {
    State& state = *state_;
    const auto pixels =
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    if (state.released || pixels > state.rgba.size()) {
        return;
    }
    FrameArea area{0, 0, frame.width, frame.height};
    if (!state.paletteKnown ||
        !std::equal(frame.palette.begin(), frame.palette.end(), state.palette.begin())) {
        std::copy(frame.palette.begin(), frame.palette.end(), state.palette.begin());
        buildPaletteTable(frame.palette, state.table, canvasLayout);
        state.paletteKnown = true;
    } else if (frame.width == state.shownWidth && frame.height == state.shownHeight) {
        area = changedArea(std::span(state.shown).first(pixels), frame.pixels, frame.width,
                           frame.height);
        if (area.width == 0) {
            return;  // the canvas shows it already
        }
    }
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto start = static_cast<std::size_t>(y * frame.width + area.x);
        const auto row = frame.pixels.subspan(start, static_cast<std::size_t>(area.width));
        convertFrame(row, area.width, 1, state.table, state.rgba.data() + start, frame.width);
        std::copy(row.begin(), row.end(), state.shown.begin() + static_cast<std::ptrdiff_t>(start));
    }
    state.shownWidth = frame.width;
    state.shownHeight = frame.height;
    state.lastPresent = state.now();
    pinwheel_web_show(reinterpret_cast<const std::uint8_t*>(state.rgba.data()), frame.width,
                      frame.height, area.x, area.y, area.width, area.height,
                      millisecondsOf(state.lastPresent));
}

Nanoseconds Platform::refreshInterval() const {
    return pageFrameInterval;
}

void Platform::scheduleTone(const Tone& tone) {
    state_->soundEnd = std::max(state_->soundEnd, tone.end);
    pinwheel_web_tone(millisecondsOf(tone.start), millisecondsOf(tone.end), tone.speakerHz);
}

void Platform::silenceTones(Nanoseconds from) {
    pinwheel_web_silence(millisecondsOf(from));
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
    State& state = *state_;
    state.runsEmbeddedProgram = true;
    state.wait = ProgramWait::Nothing;
    state.tellWait();
    const bool ran = runEmbeddedProgram(state.embeddedPrograms, name, *this);
    state.runsEmbeddedProgram = false;
    state.released = false;  // the child gave the display back, not this program
    state.wait = ProgramWait::Nothing;
    state.tellWait();
    return ran ? ChildStart::Ran : ChildStart::NotFound;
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
    state.tellWait();
    pinwheel_web_release();
}

void Platform::programWaits(ProgramWait wait) {
    state_->wait = wait;
    state_->tellWait();
}

void Platform::screenTextChanged(int row, std::span<const std::uint8_t> codes) {
    State& state = *state_;
    if (state.released) {
        return;
    }
    // In place: the status line is told while the game plays.
    std::array<char, longestScreenRow * longestUtf8Bytes + 1> text{};
    std::size_t length = 0;
    for (const std::uint8_t code : codes.first(std::min(codes.size(), longestScreenRow))) {
        const char32_t character = code == 0 ? U' ' : cp437ToUnicode(code);
        length += putUtf8Character(character, text.data() + length);
    }
    text[length] = '\0';
    pinwheel_web_text(row, text.data(), state.runsEmbeddedProgram ? 1 : 0);
}

}  // namespace pinwheel

// The page's controls: a key pressed, or text typed into its name field (UTF-8; characters
// outside code page 437 and control characters are dropped, as from the keyboard), each
// answering how many keys reached the program: none when it has ended, or when the machine was
// paused, which they end instead (but the page's question, which only its answer ends). And the
// run ended from the page, as by a closed window, whatever stood the machine.
extern "C" {

EMSCRIPTEN_KEEPALIVE int pinwheel_web_press_key(int character, int scanCode) {
    if (pinwheel::activeState == nullptr || pinwheel::activeState->released ||
        pinwheel_web_go_on() != 0) {
        return 0;
    }
    pinwheel::activeState->pressKey(
        {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scanCode)});
    return 1;
}

EMSCRIPTEN_KEEPALIVE int pinwheel_web_type_text(const char* utf8) {
    if (pinwheel::activeState == nullptr || pinwheel::activeState->released ||
        pinwheel_web_go_on() != 0) {
        return 0;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = text + std::strlen(utf8);
    int typed = 0;
    while (text != end) {
        const std::optional<std::uint8_t> code =
            pinwheel::unicodeToCp437(pinwheel::nextUtf8Character(text, end));
        if (code && *code >= pinwheel::keys::space) {
            pinwheel::activeState->pressKey({*code, 0});
            ++typed;
        }
    }
    return typed;
}

EMSCRIPTEN_KEEPALIVE void pinwheel_web_end_run() {
    if (pinwheel::activeState != nullptr) {
        pinwheel_web_end_pause();
        pinwheel::activeState->runEnded = true;
        pinwheel_web_wake();
    }
}
}
