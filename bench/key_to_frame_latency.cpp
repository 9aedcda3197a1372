// The delay from a key press to the first frame on the screen that shows it, measured on the
// real game's window as a player meets it: the key goes in through XTEST, as a keyboard's does,
// and the window's pixels are read back from the X server until the cursor has moved. The game
// must show the board with its cursor at cell 9,6; Right moves it to 10,6 (an outline appears
// on cells 11,6 and 11,7), Left moves it back (their backdrop returns). Pressed in turns, at
// random moments of the frame, N times each.
//
// key_to_frame_latency WINDOW_ID [N]
// Prints the delays of each direction and of all: median, 90th percentile and largest, in ms.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int pictureWidth = 320;
constexpr int pictureHeight = 200;
constexpr int cellPixels = 16;
// A pixel in the middle of the top outline row of cells 11,6 and 11,7.
constexpr int probeX = 11 * cellPixels + cellPixels / 2;
constexpr int probeYs[2] = {6 * cellPixels, 7 * cellPixels};
constexpr auto pollInterval = std::chrono::microseconds(200);
constexpr auto giveUpAfter = std::chrono::seconds(2);

using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);

struct Probe {
    Display* display = nullptr;
    Window window = 0;
    int x[2] = {};
    int y[2] = {};
    unsigned long pixel(int which) const {
        XImage* image = XGetImage(display, window, x[which], y[which], 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return ~0UL;
        }
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }
};

// Where picture pixel (px, py) lies in the window: the largest 4:3 rectangle in its middle.
void place(const XWindowAttributes& attributes, int px, int py, int& x, int& y) {
    int width = attributes.width;
    int height = attributes.width * 3 / 4;
    if (height > attributes.height) {
        height = attributes.height;
        width = attributes.height * 4 / 3;
    }
    x = (attributes.width - width) / 2 + static_cast<int>((px + 0.5) * width / pictureWidth);
    y = (attributes.height - height) / 2 + static_cast<int>((py + 0.5) * height / pictureHeight);
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

void report(const char* what, const std::vector<double>& delays) {
    if (delays.empty()) {
        return;
    }
    std::printf("%-6s %3zu presses: median %.1f ms, 90th percentile %.1f ms, largest %.1f ms\n",
                what, delays.size(), percentile(delays, 0.5), percentile(delays, 0.9),
                *std::max_element(delays.begin(), delays.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_to_frame_latency WINDOW_ID [N]\n");
        return 2;
    }
    const int presses = argc > 2 ? std::atoi(argv[2]) : 40;
    Probe probe;
    probe.window = std::strtoul(argv[1], nullptr, 0);
    probe.display = XOpenDisplay(nullptr);
    if (probe.display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // XTEST from its runtime library, as xdotool uses it: the key comes in as a keyboard's.
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey =
        xtest != nullptr ? reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent")) : nullptr;
    if (fakeKey == nullptr) {
        std::fprintf(stderr, "no XTEST (libXtst.so.6)\n");
        return 1;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(probe.display, probe.window, &attributes);
    for (int which = 0; which < 2; ++which) {
        place(attributes, probeX, probeYs[which], probe.x[which], probe.y[which]);
    }
    XSetInputFocus(probe.display, probe.window, RevertToParent, CurrentTime);
    XSync(probe.display, False);
    const unsigned long backdrop[2] = {probe.pixel(0), probe.pixel(1)};
    const unsigned int keycodes[2] = {XKeysymToKeycode(probe.display, XK_Right),
                                      XKeysymToKeycode(probe.display, XK_Left)};

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseMs(30, 80);
    std::vector<double> delays[2];
    for (int press = 0; press < 2 * presses; ++press) {
        const int direction = press % 2;  // 0 Right: the outline appears; 1 Left: it goes
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
        const Clock::time_point sent = Clock::now();
        fakeKey(probe.display, keycodes[direction], True, CurrentTime);
        XFlush(probe.display);
        bool shown = false;
        while (!shown && Clock::now() - sent < giveUpAfter) {
            const bool outlined = probe.pixel(0) != backdrop[0];
            shown = direction == 0 ? outlined : !outlined && probe.pixel(1) == backdrop[1];
            if (!shown) {
                std::this_thread::sleep_for(pollInterval);
            }
        }
        const Clock::time_point seen = Clock::now();
        fakeKey(probe.display, keycodes[direction], False, CurrentTime);
        XFlush(probe.display);
        if (!shown) {
            std::fprintf(stderr, "press %d was never shown\n", press + 1);
            return 1;
        }
        delays[direction].push_back(std::chrono::duration<double, std::milli>(seen - sent).count());
    }
    std::vector<double> all = delays[0];
    all.insert(all.end(), delays[1].begin(), delays[1].end());
    report("Right", delays[0]);
    report("Left", delays[1]);
    report("all", all);
    XCloseDisplay(probe.display);
    return 0;
}
