#pragma once

// Starting a child program as a process of its own: the executable of that name beside this
// program's own, started directly (no shell, no search of the path) in the same current
// directory, and waited for; its exit status, or a crash, is not this program's business.
//
// The two programs share one place on the screen. The parent hands its window's place to the
// child in the environment, hides its own window while the child runs, and the child hands back,
// through a pipe the parent gives it, the place its window had when it closed, so that the
// player sees one window throughout, where the last one was.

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

struct ChildRun {
    ChildStart start = ChildStart::Ran;
    std::optional<WindowPlace> placeBack;  // where the child's window was when it closed
};

// Runs the executable `name` beside this one and waits for it to end. `place`, when there is
// one, is handed to the child for its window.
ChildRun runExecutableBesideThisOne(std::string_view name, const std::optional<WindowPlace>& place);

// What a program started this way was handed, read once at its start and taken out of its
// environment (a program it starts in turn gets its own).
struct ParentHandover {
    std::optional<WindowPlace> place;  // where to open the window
    int placeBackChannel = -1;         // where to write the window's last place; -1 for nowhere
};
ParentHandover takeParentHandover();

// Writes the window's last place to the parent's channel, once, and closes the channel.
void handPlaceBack(ParentHandover& handover, const std::optional<WindowPlace>& place);

}  // namespace pinwheel::sdl
