#pragma once

// What the host gives the services: a monotonic clock and the time of day, sleep, input events, a
// place to show the picture, a tone schedule, and the text console. One implementation is linked
// into each program: SDL for the real programs, headless for tests, benches and the runner.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/key_press.h"
#include "platform/key_queue.h"

namespace pinwheel {

// Nanoseconds of the platform's monotonic clock, counted from the platform's creation.
using Nanoseconds = std::int64_t;

inline constexpr Nanoseconds nanosecondsPerSecond = 1'000'000'000;
inline constexpr Nanoseconds nanosecondsPerMillisecond = 1'000'000;
inline constexpr Nanoseconds nanosecondsPerDay = 86'400 * nanosecondsPerSecond;

// The keys pressed and not yet read, oldest first. It holds 15; a key pressed while it is full
// is dropped.
using KeyBuffer = KeyQueue<15>;

enum class InputKind {
    Key,           // a key went down (auto-repeat included); `key` says which
    WindowClosed,  // the user closed the window: the program ends at once
    PauseEnded,    // the machine stood still (paused) and goes on; `pausedFor` says how long
};

struct InputEvent {
    InputKind kind = InputKind::Key;
    KeyPress key;               // for InputKind::Key
    Nanoseconds pausedFor = 0;  // for InputKind::PauseEnded: real time, which the clock never saw
};

// A picture to show: `width` × `height` palette indices, row after row, through 256 palette entries
// of three 6-bit components (red, green, blue).
struct Frame {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
    std::span<const std::uint8_t, 768> palette;
};

// A tone on the machine's clock, which runs on the platform's monotonic clock.
struct Tone {
    Nanoseconds start = 0;
    Nanoseconds end = 0;
    int lengthInSoundTicks = 0;
    int requestedHz = 0;     // what the program asked for; 0 is silence
    double speakerHz = 0.0;  // what the speaker's divider makes of it; 0 is silence
};

enum class WakeOn {
    Deadline,         // sleep the whole time
    DeadlineOrInput,  // return early when an input event is waiting
};

// What the program waits for now, as the machine sees it from the operations called.
enum class ProgramWait {
    Nothing,  // the program runs on by itself (a turn, a drawing, a timed pause)
    Key,      // it waits for a key: it polls the keyboard and finds none, again and again
    Line,     // it reads a typed line
};

class Platform;

namespace recording {
struct RunRecording;
}

// A program that runs inside this process when another program starts it, where no child
// process is started (the headless runner, the web page): its name and its entry, which runs it
// on the same platform and answers its exit status.
struct EmbeddedProgram {
    std::string_view name;
    int (*run)(Platform& platform) = nullptr;
};

// How the start of a child program went.
enum class ChildStart {
    Ran,          // it ran to its end (whatever its status)
    NotFound,     // there is no such program, or it cannot be executed
    OutOfMemory,  // the system had too little memory to start it
    Failed,       // the start failed for another reason
};

struct PlatformOptions {
    std::string_view programName = "pinwheel";  // the window title
    // Headless only: the time of day at the platform's creation (the SDL one reads the real one).
    Nanoseconds startTimeOfDay = 12 * 3600 * nanosecondsPerSecond;
    // Web only: the time of day at the platform's creation where it is not the page's (the real
    // one, or the address's ?clock=): a daily game's start.
    std::optional<Nanoseconds> webStartTimeOfDay = std::nullopt;
    // The programs a child start runs in this process (headless and web; the SDL platform
    // starts child processes instead).
    std::span<const EmbeddedProgram> embeddedPrograms = {};
    // Headless and web: where the run is recorded and what it replays (the SDL platform finds
    // them in its environment). None: neither.
    recording::RunRecording* recording = nullptr;
};

class Platform {
  public:
    explicit Platform(const PlatformOptions& options = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Nanoseconds now();
    // The local time of day at now() = 0, in nanoseconds since midnight.
    Nanoseconds timeOfDayAtStart() const;
    void sleepUntil(Nanoseconds deadline, WakeOn wake);
    // The oldest waiting input event, if there is one; never waits. A pause's end comes as an
    // event as soon as the pause is over (a sleep that wakes for input wakes for it).
    bool nextEvent(InputEvent& event);

    // Shows the frame. The caller presents at most once per refresh interval.
    void present(const Frame& frame);
    Nanoseconds refreshInterval() const;

    // Tones play in the order scheduled; a tone whose start is past plays from now.
    void scheduleTone(const Tone& tone);
    // Stops the sounding tone and drops every tone scheduled after `from`.
    void silenceTones(Nanoseconds from);

    // Starts the program `name` and waits for it to end. The SDL platform starts the executable
    // of that name beside its own, directly (no shell, no search of the path), in the same current
    // directory; the others run the embedded program of that name.
    ChildStart runChildProgram(std::string_view name);

    // Writes text to the terminal the program was started from (console colour 0..15).
    void writeConsole(std::string_view text, int colour);

    // Whether a key press can reach the program at all: false with no window and no terminal
    // input (as under CI), where nothing should wait for one.
    bool canReadKeys();

    // Gives the display back (the window closes); called once at the program's end.
    void releaseDisplay();

    // Ends the whole run: from now on every program of it that reads input finds its window
    // closed, the one that started this one too (a watched replay stopped with Esc in the logo).
    void endRun();

    // The key buffer of the machine the programs share, as one PC's keyboard: a program started
    // by another finds the keys that were waiting, and the keys it leaves unread go back to the
    // one that started it, in order. The SDL platform hands them across with the child start;
    // the others run both programs on this one platform and so on this one buffer.
    KeyBuffer& keyBuffer() { return keys_; }

    // Where this run is recorded and what it replays, for every machine that runs on this
    // platform; none for a run that is neither recorded nor replayed.
    recording::RunRecording* runRecording();

    // The machine says what the program waits for, each time that changes (never on every
    // poll): the web page words its hint and rests while nothing can happen but a key.
    void programWaits(ProgramWait wait);

    // The text the program printed on the graphics screen, told with the present that shows it,
    // only for the rows that changed: `codes` are the 40 code page 437 codes of row `row` (1..25),
    // a blank where no text stands. The web page voices the game's state from it for screen
    // readers; the headless platform keeps it for tests; the SDL one needs nothing of it. Told
    // while the program plays, so it allocates nothing.
    void screenTextChanged(int row, std::span<const std::uint8_t> codes);

    // Each implementation's own state; its extra controls (headless_platform.h) reach it here.
    struct State;
    State& state() { return *state_; }

  private:
    std::unique_ptr<State> state_;
    KeyBuffer keys_;
};

// Runs the program of `programs` named `name` on `platform`, if there is one: the child start of
// the platforms that embed their programs. False when none has that name.
inline bool runEmbeddedProgram(std::span<const EmbeddedProgram> programs, std::string_view name,
                               Platform& platform) {
    for (const EmbeddedProgram& program : programs) {
        if (program.name == name && program.run != nullptr) {
            program.run(platform);
            return true;
        }
    }
    return false;
}

}  // namespace pinwheel
