#include "platform/sdl/sdl_window.h"

#include <algorithm>

#include "platform/sdl/platform_log.h"
#include "platform/sdl/x11_window.h"

namespace pinwheel::sdl {

namespace {

// The window opens at the largest of these multiples of 320 × 240 that fits the desktop.
constexpr int shapeWidth = 320;
constexpr int shapeHeight = 240;
constexpr int largestWindowFactor = 3;
// Of the desktop's usable area, the share a new window may take.
constexpr int fitPercent = 95;

// Tries 3, then 2, on the first display, in whole numbers so that nothing is rounded. A usable
// area of 1024 x 740 fails 3 on height (720 * 100 = 72000 against 740 * 95 = 70300) and passes 2
// (48000). Factor 1 is answered untested, so a tiny desktop still gets 320 x 240; where SDL cannot
// tell the area, the answer is 3.
int windowFactor() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return largestWindowFactor;
    }
    for (int factor = largestWindowFactor; factor > 1; --factor) {
        if (shapeWidth * factor * 100 <= usable.w * fitPercent &&
            shapeHeight * factor * 100 <= usable.h * fitPercent) {
            return factor;
        }
    }
    return 1;
}

// Whether any of the window's rectangle lies on a display: a place handed from elsewhere may be
// one that the desktop no longer has.
bool onSomeDisplay(const WindowPlace& place) {
    const SDL_Rect window{place.x, place.y, place.width, place.height};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds{};
        // A display whose bounds cannot be read counts as not there. A sliver is enough: a window
        // at x = 1900 on a display 1920 wide shares 20 columns with it.
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_HasIntersection(&window, &bounds)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A place handed over comes first; then the player's wish; then centred, as large as fits.
WindowPlace SdlWindow::placeToOpen() const {
    const int factor = windowFactor();
    WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shapeWidth * factor,
                      shapeHeight * factor, false};
    if (placeToOpenAt_) {
        place = *placeToOpenAt_;
    } else {
        if (wish_.size) {
            place.width = wish_.size->width;
            place.height = wish_.size->height;
        }
        if (wish_.position) {
            const WindowPlace wished{wish_.position->x, wish_.position->y, place.width,
                                     place.height, false};
            if (onSomeDisplay(wished)) {
                place.x = wished.x;
                place.y = wished.y;
            } else {
                platformLog("window place %s is on no display", formatWindowPlace(wished).c_str());
            }
        }
        place.fullScreen = wish_.fullScreen;
    }
    // Never smaller than the picture's shape, nor larger than the screen's room.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        place.width = std::min(place.width, usable.w);
        place.height = std::min(place.height, usable.h);
    }
    place.width = std::max(place.width, shapeWidth);
    place.height = std::max(place.height, shapeHeight);
    return place;
}

bool SdlWindow::open(const std::string& title) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    if (placeToOpenAt_ && !onSomeDisplay(*placeToOpenAt_)) {
        platformLog("window place %s is on no display", formatWindowPlace(*placeToOpenAt_).c_str());
        placeToOpenAt_.reset();
    }
    const WindowPlace place = placeToOpen();
    const PresentRequest request = presentRequestFromEnvironment();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (place.fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // An accelerated renderer draws with OpenGL, and SDL makes a window that was not made for it
    // anew as the renderer is made: on X11 another window, the first one shown and destroyed at
    // once, which a player sees flash and another program (a window manager, a test looking for
    // the window) finds gone. So the window is made for OpenGL from the first wherever a
    // renderer will be tried; where OpenGL cannot be had, without it, as the renderer then fails.
    if (request != PresentRequest::Software) {
        window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height,
                                   flags | SDL_WINDOW_OPENGL);
    }
    if (window_ == nullptr) {
        window_ =
            SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height, flags);
    }
    if (window_ == nullptr) {
        platformLog("no window: %s", SDL_GetError());
        return false;
    }
    const bool placed = !SDL_WINDOWPOS_ISCENTERED(place.x) && !SDL_WINDOWPOS_ISUNDEFINED(place.x);
    if (place.fullScreen) {
        windowed_ = {place.x, place.y, place.width, place.height, false};
    } else if (placed) {
        // Asked for again once it is shown: SDL takes the place asked for as the window's own and
        // moves it by the frame again as it maps it.
        moveFrameTo(place.x, place.y);
        windowed_ = place;
    } else {
        rememberWindowedPlace();
    }
    if (!choosePath(request)) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_SetWindowMinimumSize(window_, shapeWidth, shapeHeight);
    if (place.fullScreen) {
        coverScreenWithoutWindowManager();
    }
    watchForLoss(window_);
    x11Connection_ = x11ConnectionOf(window_);
    SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    state_ = WindowState::Open;
    if (placeToOpenAt_) {
        platformLog("window %d x %d at %d, %d%s, as handed", place.width, place.height, place.x,
                    place.y, place.fullScreen ? ", full screen" : "");
    } else {
        platformLog("window %d x %d%s", place.width, place.height,
                    place.fullScreen ? ", full screen" : "");
    }
    return true;
}

// Vsync stays off on every renderer: the machine sets the pace of presents, never the display.
bool SdlWindow::choosePath(PresentRequest request) {
    constexpr Uint32 acceleratedFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    // Three tries in order: an accelerated renderer, the window's surface, then whatever renderer
    // can be had. A request for software skips the first, one for acceleration the second; both
    // can end at the third.
    if (request != PresentRequest::Software) {
        SDL_Renderer* accelerated = SDL_CreateRenderer(window_, -1, acceleratedFlags);
        if (accelerated != nullptr) {
            const RendererCheck check = checkRenderer(accelerated);
            // A renderer on a CPU rasteriser passes here only when acceleration was asked for by
            // name.
            if (check.onGpu || request == PresentRequest::Accelerated) {
                renderer_.open(accelerated);
                path_ = PresentPath::Renderer;
                platformLog("present: renderer %s%s", check.description.c_str(),
                            check.onGpu ? "" : ", as PINWHEEL_PRESENT asks");
                return true;
            }
            // Gone before the window's surface is made, so that the two never share the window.
            platformLog("present: renderer %s rasterises on the CPU", check.description.c_str());
            SDL_DestroyRenderer(accelerated);
        } else {
            platformLog("no accelerated renderer: %s", SDL_GetError());
        }
    }
    if (request != PresentRequest::Accelerated && surface_.open(window_)) {
        path_ = PresentPath::WindowSurface;
        platformLog("present: window surface, scaled in software");
        return true;
    }
    // Where the video driver has no window surface of its own (Wayland in SDL 2.26), a renderer
    // on a CPU rasteriser still beats SDL's software renderer, which needs that surface too.
    SDL_Renderer* fallback = SDL_CreateRenderer(window_, -1, acceleratedFlags);
    if (fallback == nullptr) {
        fallback =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (fallback == nullptr) {
        platformLog("no renderer: %s", SDL_GetError());
        return false;
    }
    renderer_.open(fallback);
    path_ = PresentPath::Renderer;
    platformLog("present: renderer %s", checkRenderer(fallback).description.c_str());
    return true;
}

void SdlWindow::present(const Frame& frame, const std::string& title) {
    // A failed opening is final: the state leaves NotOpened, so later frames do not try again. The
    // size check comes after, so even an empty frame opens the window.
    if (state_ == WindowState::NotOpened && !open(title)) {
        state_ = WindowState::Unavailable;
    }
    if (state_ != WindowState::Open || frame.width <= 0 || frame.height <= 0) {
        return;
    }
    if (path_ == PresentPath::WindowSurface) {
        surface_.present(frame);
    } else {
        renderer_.present(frame);
    }
}

void SdlWindow::recoverDevice() {
    if (state_ == WindowState::Open && path_ == PresentPath::Renderer) {
        renderer_.recoverDevice();
    }
}

void SdlWindow::redraw() {
    if (state_ != WindowState::Open) {
        return;
    }
    if (path_ == PresentPath::WindowSurface) {
        surface_.redraw();
    } else {
        renderer_.redraw();
    }
}

std::optional<WindowPlace> SdlWindow::place() const {
    if (state_ != WindowState::Open) {
        return std::nullopt;
    }
    if (isFullScreen()) {
        WindowPlace place = windowed_;
        place.fullScreen = true;
        return place;
    }
    return windowedPlace();
}

// Where the window's frame stands (the window manager's title bar and borders around it, as it
// tells them), with the size of the window inside. Windows are opened and moved by their frame's
// place, as window managers take a place asked for; so a place read and asked for again stays
// where it was, however many times the window goes and comes. Without a window manager there is
// no frame, and the window's own place is the frame's.
WindowPlace SdlWindow::windowedPlace() const {
    WindowPlace place;
    SDL_GetWindowSize(window_, &place.width, &place.height);
    if (const std::optional<SDL_Point> frame = x11FramePlace(window_)) {
        place.x = frame->x;
        place.y = frame->y;
        return place;
    }
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        place.x -= left;
        place.y -= top;
    }
    return place;
}

bool SdlWindow::isFullScreen() const {
    // SDL's desktop full screen flag contains this bit, so both kinds of full screen count.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::moveFrameTo(int x, int y) {
    if (!x11MoveFrameTo(window_, {x, y})) {
        SDL_SetWindowPosition(window_, x, y);
    }
}

void SdlWindow::rememberWindowedPlace() {
    windowed_ = windowedPlace();
}

void SdlWindow::hide() {
    // The state stays Open, so place() still answers while the window is hidden.
    if (state_ == WindowState::Open) {
        SDL_HideWindow(window_);
        platformLog("window hidden");
    }
}

void SdlWindow::showAt(const std::optional<WindowPlace>& place) {
    if (state_ == WindowState::NotOpened) {
        if (place) {
            // Kept for open(), which has yet to run; without a place, an earlier one stands.
            placeToOpenAt_ = place;
        }
        return;
    }
    if (state_ != WindowState::Open) {
        return;
    }
    // A place on no display is passed over, and the window comes back where it was.
    if (place && onSomeDisplay(*place)) {
        moveTo(*place);
    }
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    platformLog("window shown");
    redraw();
}

void SdlWindow::moveTo(const WindowPlace& place) {
    const bool fullScreen = isFullScreen();
    windowed_ = {place.x, place.y, std::max(place.width, shapeWidth),
                 std::max(place.height, shapeHeight), false};
    if (fullScreen && place.fullScreen) {
        // Stays over the screen: the windowed place is for when full screen is left. Moved, a
        // full-screen window that no window manager holds would be pushed off the screen.
        platformLog("window kept full screen, windowed at %s",
                    formatWindowPlace(windowed_).c_str());
        return;
    }
    if (fullScreen) {
        SDL_SetWindowFullscreen(window_, 0);
    }
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    moveFrameTo(windowed_.x, windowed_.y);
    if (place.fullScreen && !fullScreen) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        coverScreenWithoutWindowManager();
    }
    platformLog("window moved to %s", formatWindowPlace(place).c_str());
}

// A full-screen window is sized by the window manager; where none runs, it is sized here.
void SdlWindow::coverScreenWithoutWindowManager() {
    if (x11WindowManagerRuns(window_).value_or(true)) {
        return;
    }
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds{};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return;
    }
    x11Cover(window_, bounds);
    platformLog("no window manager: the window covers the screen itself, %d x %d", bounds.w,
                bounds.h);
}

void SdlWindow::toggleFullScreen() {
    if (state_ != WindowState::Open) {
        return;
    }
    const bool fullScreen = isFullScreen();
    if (!fullScreen) {
        rememberWindowedPlace();
    }
    if (SDL_SetWindowFullscreen(window_, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        platformLog("full screen refused: %s", SDL_GetError());
        return;
    }
    if (fullScreen) {
        // The size and place the window had; without a window manager to restore them, SDL
        // keeps the full screen's otherwise.
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        moveFrameTo(windowed_.x, windowed_.y);
    } else {
        coverScreenWithoutWindowManager();
    }
    platformLog("full screen %s", fullScreen ? "off" : "on");
    redraw();
}

void SdlWindow::handle(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            platformLog("window size %d x %d", event.data1, event.data2);
            // Frames come at the machine's pace, so without a redraw the window would show stale
            // contents until the next one.
            redraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            redraw();
            break;
        default:
            break;
    }
}

void SdlWindow::setPaused(bool paused) {
    // Both paths are told, whichever is in use and even before a window is open; redraw() then
    // does nothing.
    renderer_.setOverlay(paused);
    surface_.setOverlay(paused);
    platformLog(paused ? "paused" : "going on");
    redraw();
}

void SdlWindow::close() {
    // Both drawing paths go before the window they draw in. A second call finds no window and
    // changes no state.
    renderer_.close();
    surface_.close();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        stopWatching();
    }
    // Only an open window becomes Closed, which keeps a later present() from opening another.
    if (state_ == WindowState::Open) {
        state_ = WindowState::Closed;
    }
}

}  // namespace pinwheel::sdl
