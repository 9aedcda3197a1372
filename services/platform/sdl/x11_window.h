#pragma once

// What the platform needs of X11 itself, beside SDL. The connection to the X server, whose
// socket a sleep waits on: SDL's own wait for events reads the connection many times over on
// each wake, which costs more than the wait.
//
// And a window destroyed by another program rather than closed (xdotool windowclose, a window
// manager gone wrong). On X11 every later request that names the window fails, and Xlib's own
// error handler answers the first failure by ending the process. The platform watches for it
// instead: the window's destruction, and any error about it, mark the window lost, and the
// program then ends in order as when its window is closed, with its files closed. Where the
// window system is not X11 there is nothing to watch.

#include <SDL.h>

#include <optional>

namespace pinwheel::sdl {

// The X connection's socket, for waiting until events come; -1 where the window is not X11's.
int x11ConnectionOf(SDL_Window* window);
// Whether events have come that are held already, read from the socket while a reply was
// awaited (by OpenGL's own requests too), which the socket then no longer shows; the requests
// held are sent as it looks. No answer where there is no X display to look at.
std::optional<bool> x11EventsHeld();

// Reads in everything the X server has sent so far (one round trip), so that the keys it took
// in before now can be pumped: what a program ending leaves unread is then all there to hand
// back. Nothing where the window is not X11's.
void x11CatchUp();

// Where the window's frame stands on the X display: the window's own place on the screen, less
// the left and top of the frame the window manager drew around it (as it tells them in
// _NET_FRAME_EXTENTS; none drawn, none told). None where the window is not X11's. Read from the
// server, not from SDL's idea of it, which a window hidden and shown again leaves stale.
std::optional<SDL_Point> x11FramePlace(SDL_Window* window);
// Asks for the window's frame to stand at `place`, as a window manager takes a place asked for
// (the frame's corner, by the gravity X11 windows have unless they say otherwise); without one
// the window itself stands there. False where the window is not X11's.
bool x11MoveFrameTo(SDL_Window* window, SDL_Point place);

// Whether a window manager runs on the window's X display, as one says by the root window's
// _NET_SUPPORTING_WM_CHECK; none where the window is not X11's.
std::optional<bool> x11WindowManagerRuns(SDL_Window* window);
// Moves and sizes the window over `area` itself, as a window manager does with a window made
// full screen: where none runs, SDL's full screen only changes what SDL takes the window's size
// to be, and the window shows the top-left part of a picture drawn for the whole screen.
void x11Cover(SDL_Window* window, const SDL_Rect& area);

// Starts watching the window; the window system's own events then come as SDL_SYSWMEVENT.
void watchForLoss(SDL_Window* window);
// The window is gone by this program's own doing (called after SDL destroyed it). A lost one
// stays watched, and what its taking down brought about is read at once: errors about it come.
void stopWatching();
// Whether the event tells that the watched window was destroyed; it is then lost.
bool tellsOfLoss(const SDL_Event& event);
bool windowLost();

}  // namespace pinwheel::sdl
