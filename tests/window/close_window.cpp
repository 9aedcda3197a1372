// Closes a window as a window manager's close button does: a WM_DELETE_WINDOW client message
// of the WM_PROTOCOLS kind, sent to the window (which must have asked for it in WM_PROTOCOLS).
// xdotool's windowclose destroys the window instead, which no window manager does.
//
// close_window WINDOW_ID

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: close_window WINDOW_ID\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "close_window: no display\n");
        return 1;
    }
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom* wanted = nullptr;
    int count = 0;
    bool asksForDelete = false;
    if (XGetWMProtocols(display, window, &wanted, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            asksForDelete = asksForDelete || wanted[i] == deleteWindow;
        }
        XFree(wanted);
    }
    if (!asksForDelete) {
        std::fprintf(stderr, "close_window: window %#lx takes no WM_DELETE_WINDOW\n", window);
        XCloseDisplay(display);
        return 1;
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
