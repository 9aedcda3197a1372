#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

std::atomic<unsigned long> watched{0};
std::atomic<bool> lost{false};
ErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;

// Errors about the watched window mean it is gone (a request made before its destruction was
// known); every other error goes to the handler there was.
int handleError(Display* display, XErrorEvent* error) {
    const unsigned long window = watched.load();
    if (window != 0 && error->resourceid == window) {
        if (!lost.exchange(true)) {
            platformLog("window destroyed by another program");
        }
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

// Xlib's handler is a global of the library SDL has loaded; this program does not link Xlib.
void installErrorHandler() {
    if (handlerInstalled) {
        return;
    }
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setHandler != nullptr) {
        previousHandler = setHandler(&handleError);
        handlerInstalled = true;
    }
    dlclose(xlib);  // SDL still holds it
}

#endif

}  // namespace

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
    watched.store(info.info.x11.window);
    lost.store(false);
    installErrorHandler();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    static_cast<void>(window);
#endif
}

void stopWatching() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!lost.load()) {
        watched.store(0);
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
#endif
}

bool tellsOfLoss(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& x11 = event.syswm.msg->msg.x11.event;
    if (x11.type == DestroyNotify && x11.xdestroywindow.window == watched.load() &&
        watched.load() != 0) {
        if (!lost.exchange(true)) {
            platformLog("window destroyed by another program");
        }
        return true;
    }
#else
    static_cast<void>(event);
#endif
    return false;
}

bool windowLost() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return lost.load();
#else
    return false;
#endif
}

}  // namespace pinwheel::sdl
