/*
 * Asks the X server directly about a window's place, size, window manager and loss. The Xlib
 * functions are looked up at run time in the library SDL has loaded, and without X11 the functions
 * answer with an empty, false or -1 result. Watching for loss rests on the shared state below:
 * watchForLoss sets it, then an X error or a destruction event marks the window lost, and
 * stopWatching ends it. A loss stays on record after that, until another window is watched.
 */
#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <atomic>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using Sync = int (*)(Display*, Bool);
using Pending = int (*)(Display*);
using InternAtom = Atom (*)(Display*, const char*, Bool);
using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                  unsigned long*, unsigned long*, unsigned char**);
using Free = int (*)(void*);
using MoveResizeWindow = int (*)(Display*, Window, int, int, unsigned int, unsigned int);
using Flush = int (*)(Display*);
using TranslateCoordinates = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);
using MoveWindow = int (*)(Display*, Window, int, int);

// 0 while no window is watched. Atomic, like `lost`, because SDL may call an event watch from
// another thread.
std::atomic<unsigned long> watched{0};
Display* watchedDisplay = nullptr;
// This and `pendingEvents` stay null when Xlib was not found, so they are tested before use.
Sync syncDisplay = nullptr;
Pending pendingEvents = nullptr;
std::atomic<bool> lost{false};
ErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;

void markLost() {
    // The error handler, the event watch and tellsOfLoss can all report the same destruction; the
    // exchange lets only the first one log it.
    if (!lost.exchange(true)) {
        platformLog("window destroyed by another program");
    }
}

// An error about the watched window means it is gone (a request made before its destruction was
// known). Once it is, every error follows from that, whatever SDL asked as it went on and then
// took the window's things down (it names other windows, and the window's graphics context),
// and the program is ending. Before, every other error goes to the handler there was.
int handleError(Display* display, XErrorEvent* error) {
    // Xlib forbids requests to the server from within an error handler, so this only compares,
    // sets the flag, logs or passes the error on.
    const unsigned long window = watched.load();
    if (window != 0 && error->resourceid == window) {
        markLost();
        return 0;
    }
    if (lost.load()) {
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

bool destroysWatched(const SDL_Event& event) {
    // The type is tested first because `syswm.msg` is meaningful only in this kind of event. SDL
    // delivers such events only once enabled, which watchForLoss does.
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& x11 = event.syswm.msg->msg.x11.event;
    return x11.type == DestroyNotify && watched.load() != 0 &&
           x11.xdestroywindow.window == watched.load();
}

// Called as SDL reads the destruction, before it goes on with what it read after, whose requests
// about the window then fail.
int SDLCALL watchEvent(void* /*unused*/, SDL_Event* event) {
    if (destroysWatched(*event)) {
        markLost();
    }
    // SDL ignores what an event watch returns; the event is queued either way.
    return 0;
}

// Xlib's handler is a global of the library SDL has loaded; this program does not link Xlib.
void installErrorHandler() {
    // Installing twice would make handleError its own previous handler, and an error passed on
    // would then recurse without end.
    if (handlerInstalled) {
        return;
    }
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so this never
    // brings Xlib in where SDL does without it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setHandler != nullptr) {
        previousHandler = setHandler(&handleError);
        handlerInstalled = true;
    }
    syncDisplay = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
    pendingEvents = reinterpret_cast<Pending>(dlsym(xlib, "XPending"));
    dlclose(xlib);  // SDL still holds it
}

// A function of the Xlib that SDL has loaded; this program does not link Xlib.
template <typename Function>
Function xlibFunction(const char* name) {
    // Null stands for a missing library as well as a missing function, so callers have one test to
    // make. The cast is unchecked: `Function` must match the real signature.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return nullptr;
    }
    const auto function = reinterpret_cast<Function>(dlsym(xlib, name));
    dlclose(xlib);  // SDL still holds it
    return function;
}

std::optional<SDL_SysWMinfo> x11InfoOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller has, so it must be
    // filled in before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return info;
}

#endif

}  // namespace

// Finds the window's own corner on the root window, then subtracts the left and top borders. A
// corner at (105, 130) with borders 5 and 30 gives (100, 100).
std::optional<SDL_Point> x11FramePlace(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const std::optional<SDL_SysWMinfo> info = x11InfoOf(window);
    const auto translate = xlibFunction<TranslateCoordinates>("XTranslateCoordinates");
    const auto internAtom = xlibFunction<InternAtom>("XInternAtom");
    const auto getProperty = xlibFunction<GetWindowProperty>("XGetWindowProperty");
    const auto free = xlibFunction<Free>("XFree");
    if (!info || translate == nullptr || internAtom == nullptr || getProperty == nullptr ||
        free == nullptr) {
        return std::nullopt;
    }
    Display* display = info->info.x11.display;
    const Window own = info->info.x11.window;
    SDL_Point place{};
    Window child = 0;
    if (translate(display, own, DefaultRootWindow(display), 0, 0, &place.x, &place.y, &child) ==
        False) {
        return std::nullopt;
    }
    // True means the atom is looked up but not created; None then says that nothing on this server
    // has used the name, and the window's own corner is the answer.
    const Atom extents = internAtom(display, "_NET_FRAME_EXTENTS", True);
    if (extents == None) {
        return place;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    constexpr long sides = 4;  // left, right, top, bottom
    if (getProperty(display, own, extents, 0, sides, False, XA_CARDINAL, &type, &format, &count,
                    &after, &value) == Success &&
        type == XA_CARDINAL && format == 32 && count == sides) {
        // Xlib hands over format 32 values as an array of long, even where a long has 64 bits;
        // reading them as 32-bit integers would give wrong borders there.
        const auto* side = reinterpret_cast<const long*>(value);
        place.x -= static_cast<int>(side[0]);
        place.y -= static_cast<int>(side[2]);
    }
    // Xlib may have allocated a value even when its type or count was not the expected one, so
    // freeing does not depend on the test above.
    if (value != nullptr) {
        free(value);
    }
    return place;
#else
    static_cast<void>(window);
    return std::nullopt;
#endif
}

bool x11MoveFrameTo(SDL_Window* window, SDL_Point place) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const std::optional<SDL_SysWMinfo> info = x11InfoOf(window);
    const auto move = xlibFunction<MoveWindow>("XMoveWindow");
    const auto flush = xlibFunction<Flush>("XFlush");
    if (!info || move == nullptr || flush == nullptr) {
        return false;
    }
    move(info->info.x11.display, info->info.x11.window, place.x, place.y);
    // Xlib buffers requests; without the flush the move could wait until something else sends the
    // buffer. True means the request went out, not that the window has moved.
    flush(info->info.x11.display);
    return true;
#else
    static_cast<void>(window);
    static_cast<void>(place);
    return false;
#endif
}

// Empty means the question could not be asked, which callers must keep apart from false, the
// answer that none runs.
std::optional<bool> x11WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const std::optional<SDL_SysWMinfo> info = x11InfoOf(window);
    const auto internAtom = xlibFunction<InternAtom>("XInternAtom");
    const auto getProperty = xlibFunction<GetWindowProperty>("XGetWindowProperty");
    const auto free = xlibFunction<Free>("XFree");
    if (!info || internAtom == nullptr || getProperty == nullptr || free == nullptr) {
        return std::nullopt;
    }
    Display* display = info->info.x11.display;
    const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;  // no window manager ever said so on this server
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    const int read = getProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                 &type, &format, &count, &after, &value);
    const bool says = read == Success && type == XA_WINDOW && count == 1;
    if (value != nullptr) {
        free(value);
    }
    return says;
#else
    static_cast<void>(window);
    return std::nullopt;
#endif
}

void x11Cover(SDL_Window* window, const SDL_Rect& area) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const std::optional<SDL_SysWMinfo> info = x11InfoOf(window);
    const auto moveResize = xlibFunction<MoveResizeWindow>("XMoveResizeWindow");
    const auto flush = xlibFunction<Flush>("XFlush");
    if (!info || moveResize == nullptr || flush == nullptr) {
        return;
    }
    // Place and size go in one request, so the window is never seen with only one of them changed.
    // The width and height must be above zero: X refuses 0, and the cast turns a negative number
    // into a huge one.
    moveResize(info->info.x11.display, info->info.x11.window, area.x, area.y,
               static_cast<unsigned int>(area.w), static_cast<unsigned int>(area.h));
    flush(info->info.x11.display);
#else
    static_cast<void>(window);
    static_cast<void>(area);
#endif
}

// The descriptor becomes readable when the server sends something. The -1 for other windows suits
// TerminalInput::waitFor, which takes it as none.
int x11ConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        return ConnectionNumber(info.info.x11.display);
    }
#else
    static_cast<void>(window);
#endif
    return -1;
}

void watchForLoss(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Set before the handler and the event watch are in place, so that their first call already
    // knows the window.
    watched.store(info.info.x11.window);
    watchedDisplay = info.info.x11.display;
    lost.store(false);
    installErrorHandler();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(&watchEvent, nullptr);
#else
    static_cast<void>(window);
#endif
}

void stopWatching() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (lost.load() && watchedDisplay != nullptr && syncDisplay != nullptr) {
        // The errors of taking the lost window down, read now, while this handler takes them:
        // SDL puts Xlib's own back when it quits.
        syncDisplay(watchedDisplay, False);
    }
    // After a loss the window stays noted, so that late errors about it are still recognised;
    // otherwise the handler goes back to passing errors on.
    if (!lost.load()) {
        watched.store(0);
    }
    // From here on x11EventsHeld answers empty and x11CatchUp does nothing, so neither touches a
    // connection that SDL may close.
    watchedDisplay = nullptr;
    SDL_DelEventWatch(&watchEvent, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
#endif
}

// The same test for an event taken from SDL's queue; it answers true even when the event watch has
// already marked the loss.
bool tellsOfLoss(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (destroysWatched(event)) {
        markLost();
        return true;
    }
#else
    static_cast<void>(event);
#endif
    return false;
}

std::optional<bool> x11EventsHeld() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (watchedDisplay == nullptr || pendingEvents == nullptr) {
        return std::nullopt;
    }
    // Events that Xlib has already read into its own queue no longer make the connection readable,
    // so waiting on the descriptor alone would sleep past them.
    return pendingEvents(watchedDisplay) > 0;
#else
    return std::nullopt;
#endif
}

void x11CatchUp() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (watchedDisplay != nullptr && syncDisplay != nullptr && !lost.load()) {
        // Waits until the server has handled every request sent so far, so errors they caused have
        // reached the handler on return. False keeps the queued events.
        syncDisplay(watchedDisplay, False);
    }
#endif
}

bool windowLost() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return lost.load();
#else
    return false;
#endif
}

}  // namespace pinwheel::sdl
