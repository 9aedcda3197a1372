#pragma once

// Starting a child program as a process of its own: the executable of that name beside this
// program's own, started directly (no shell, no search of the path) in the same current
// directory, and waited for; its exit status, or a crash, is not this program's business.
//
// The two programs share one place on the screen and one keyboard. The parent hands its window's
// place and the keys waiting in its buffer to the child in the environment, hides its own window
// while the child runs, and the child hands back, through a pipe the parent gives it, the place
// its window had when it closed and the keys it left unread, so that the player sees one window
// throughout, where the last one was, and no key is lost or read twice. A close of the child's
// window goes back the same way, and ends the parent too.
//
// The two live and end together: the child ends when the parent does, killed or not
// (end_signals.h), and a signal asking the parent to end is passed on to the child. The waiting
// parent sleeps until the child ends.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pinwheel::sdl {

// Where a window stands on the desktop and its size when not full screen, in the window system's
// units; and whether it is full screen.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    bool operator==(const WindowPlace&) const = default;
};

// The place as a line of text, and back; a line that is not a sound place reads as none.
std::string formatWindowPlace(const WindowPlace& place);
std::optional<WindowPlace> parseWindowPlace(std::string_view text);

// What a child hands back when it ends, as the lines of text it writes, and back. Lines that are
// not sound are ignored.
struct HandBack {
    std::optional<WindowPlace> place;  // where the child's window was when it closed
    KeyBuffer keys;                    // the keys it left unread
    bool runEnded = false;             // it ended the whole run (Platform::endRun, or its
                                       // window closed, or a signal asked it to end)
    std::optional<bool> muted;         // whether its speaker was silenced when it ended
    bool replayDisagreed = false;      // its part of a watched replay went another way
};
std::string formatHandBack(const HandBack& handBack);
HandBack parseHandBack(std::string_view text);

struct ChildRun {
    ChildStart start = ChildStart::Ran;
    std::optional<WindowPlace> placeBack;  // where the child's window was when it closed
    bool runEnded = false;                 // the child ended the whole run
    std::optional<bool> muted;             // whether the child's speaker was silenced
    bool replayDisagreed = false;          // the child's replay went another way
};

// Runs the executable `name` beside this one and waits for it to end. `place`, when there is
// one, is handed to the child for its window. The keys of `keys` go to the child, and the keys
// it leaves unread take their place (none when it did not say: it failed or crashed).
ChildRun runExecutableBesideThisOne(std::string_view name, const std::optional<WindowPlace>& place,
                                    KeyBuffer& keys);

// What a program started this way was handed, read once at its start and taken out of its
// environment (a program it starts in turn gets its own).
struct ParentHandover {
    std::optional<WindowPlace> place;  // where to open the window
    KeyBuffer keys;                    // the keys waiting in the parent's buffer
    int handBackChannel = -1;          // where to write what goes back; -1 for nowhere
    pid_t parent = 0;                  // the program that started this one; 0 for none
};
ParentHandover takeParentHandover();

// Writes the window's last place and the keys left unread to the parent's channel, once, and
// closes the channel.
void handBack(ParentHandover& handover, const HandBack& what);

}  // namespace pinwheel::sdl
