#pragma once

// A run's recording: everything that came into the machines of a run from outside them, which
// with the programs themselves determines the whole run. It is a text file of lines, written as
// the run goes:
//
//   pinwheel recording 1                     the format and its version
//   run 2026-12-24 15:21:50                  when the run started (local time)
//   daily 2026-12-24                         the run is that day's daily game (daily_game.h);
//                                            only where it is one
//   begin game 55310123456789                a program starts: the time of day, ns since midnight
//   key 1234 1234567890 0 72                 a key went down: input point, ns since the program's
//                                            start, character and scan code
//   file hscore.sco 1,"ANNA",535,0\r\n...    a text file was read: its name and bytes (escaped)
//   clock 1300 2100000000                    the emulated clock moved up to the host's, to that ns
//   child 5000 ran 27.0 32.0                 a child program was started and ran (or was
//                                            missing, or failed): the keys it left unread
//   at 2000 2000000000                       the run reached this input point and moment
//   check score 535                          a value the replay must find again
//   pause 4100 21000000000 9500000000        the machine stood still (paused) at that input point
//                                            and ns of its clock, for that many ns of real time
//   stall 1300 5000000000 800000000          a stall of the host that many ns long was taken up
//                                            there, as time that never passed for the machine
//   closed game 9000 15000000000             the program's window was closed
//   end game 0 15000000000                   the program ended, with its exit status, at that ns
//
// A program's input points count the moments at which the machine takes in what comes from
// outside (its comparisons with the host's clock, its waits, its child starts), so a replay puts
// each input where it came, whatever the host's timing was. A program started by another has its
// lines, begin to end, in the middle of its parent's.
//
// Pauses and stalls are notes: they tell what happened around the run, and a replay passes them
// on without taking anything from them (the machine's own time never saw either). A recording
// made before they were noted has none, and reads and replays as it always did.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace pinwheel::recording {

inline constexpr std::string_view formatName = "pinwheel recording";
inline constexpr int formatVersion = 1;

using InputPoint = std::uint64_t;

struct KeyDown {
    InputPoint point = 0;
    Nanoseconds at = 0;
    KeyPress key;
};
struct FileRead {
    std::string name;
    std::string bytes;
};
struct ClockMove {
    InputPoint point = 0;
    Nanoseconds to = 0;
};
struct ChildEnd {
    InputPoint point = 0;
    ChildStart start = ChildStart::Ran;
    KeyBuffer keys;  // the keys it left unread, which came back
};
struct Progress {
    InputPoint point = 0;
    Nanoseconds at = 0;
};
struct Check {
    std::string name;
    std::int64_t value = 0;
};
struct WindowClosed {
    InputPoint point = 0;
    Nanoseconds at = 0;
};
// The machine stood still (paused: by the Pause key, the window or the page losing the focus,
// the page's question) for `length` of real time, noted at the input point and moment of its
// clock at which it took the pause's end.
struct Pause {
    InputPoint point = 0;
    Nanoseconds at = 0;
    Nanoseconds length = 0;
};
// The pace took up a stall of the host, `length` long, as time that never passed for the
// machine (in a running program, or in a timed wait).
struct Stall {
    InputPoint point = 0;
    Nanoseconds at = 0;
    Nanoseconds length = 0;
};
struct ProgramEnd {
    int status = 0;
    Nanoseconds at = 0;
};

using Event = std::variant<KeyDown, FileRead, ClockMove, ChildEnd, Progress, Check, WindowClosed,
                           Pause, Stall>;

// Whether the event is a note (a pause or a stall), which a replay passes on and takes nothing
// from.
inline bool isNote(const Event& event) {
    return std::holds_alternative<Pause>(event) || std::holds_alternative<Stall>(event);
}

// One event of a program's part, with the line it stands on.
struct Entry {
    Event event;
    int line = 0;
};

// What one program of the run took in, from its begin line to its end line.
struct ProgramTape {
    std::string program;
    Nanoseconds timeOfDay = 0;  // at the program's start
    int beginLine = 0;
    std::vector<Entry> entries;
    std::optional<ProgramEnd> end;  // none when the recording stops before it
    bool closed = false;            // its window was closed
};

struct Recording {
    std::string started;                // the run line's date and time
    std::string daily;                  // the day of a daily game, "YYYY-MM-DD"; empty if none
    std::vector<ProgramTape> programs;  // in the order they began
    bool cutShort = false;              // some program has no end line
    int lines = 0;
};

// The lines of a recording as they are written: the header (with the daily line where `daily`
// names a day), and each line into `line`, which keeps its room from one line to the next.
std::string headerLines(std::string_view started, std::string_view daily = {});
void writeBeginLine(std::string& line, std::string_view program, Nanoseconds timeOfDay);
void writeEventLine(std::string& line, const Event& event, std::string_view program);
void writeEndLine(std::string& line, std::string_view program, const ProgramEnd& end);

struct RecordingError {
    int line = 0;  // 0: the file as a whole
    std::string message;
};

// Reads a whole recording. A spoilt line, a file of another kind or version, or a last line
// without its line end (a write cut off) is an error; a recording whose programs did not all
// end is not (`cutShort` says so).
std::variant<Recording, RecordingError> readRecording(std::string_view text);

// The bytes of a text file in a line, and back: printable characters but the backslash as they
// are, others as \r, \n, \t, \\ or \xHH.
std::string escapeBytes(std::string_view bytes);
std::optional<std::string> unescapeBytes(std::string_view text);

}  // namespace pinwheel::recording
