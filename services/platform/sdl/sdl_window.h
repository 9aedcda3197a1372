#pragma once

// The window: opened at the first frame, it shows any frame at 4:3 (each 320 × 200 pixel 1.2
// times as tall as wide), sharp: scaled up by whole numbers with nearest filtering, smoothed only
// where the window's size is no whole multiple, letterboxed. Resizable; Alt+Enter and F11 switch
// full screen. Frames go through an SDL renderer where the GPU is real, else into the window's
// surface, scaled on the CPU (present_path.h says how it is chosen, and how to force either).
// Presents never wait for the display's refresh: the machine already presents at most once per
// refresh interval. While the machine is paused, "Paused" shows instead of the picture.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/child_process.h"
#include "platform/sdl/present_path.h"
#include "platform/sdl/renderer_presenter.h"
#include "platform/sdl/settings_file.h"
#include "platform/sdl/surface_presenter.h"

namespace pinwheel::sdl {

enum class WindowState { NotOpened, Open, Unavailable, Closed };

// How the window opens when no other program handed it a place: the player's size, place and
// full screen, remembered or asked for; what is not given is as when nothing is known.
struct WindowWish {
    std::optional<WindowSize> size;
    std::optional<WindowPosition> position;
    bool fullScreen = false;
};

class SdlWindow {
  public:
    SdlWindow() = default;
    ~SdlWindow() { close(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Shows the frame, opening the window with `title` on the first call. Where no window can
    // be had, shows nothing, then or later.
    void present(const Frame& frame, const std::string& title);
    bool isOpen() const { return state_ == WindowState::Open; }
    // The X connection's socket, to wait on for the window's events; -1 where there is none.
    int x11Connection() const { return isOpen() ? x11Connection_ : -1; }

    // Where the window will open, when it has not yet opened (else where it opens by itself:
    // centred, at the largest size that fits): a place handed over, or the player's wish.
    void openAt(const WindowPlace& place) { placeToOpenAt_ = place; }
    void openAs(const WindowWish& wish) { wish_ = wish; }
    // Where the open window stands (its frame's place, with the size inside it); none when it
    // is not open.
    std::optional<WindowPlace> place() const;
    // While another program shows the picture in its own window, this one is hidden; then it is
    // shown again, moved to where that one was last (or, not yet open, it will open there).
    void hide();
    void showAt(const std::optional<WindowPlace>& place);

    void toggleFullScreen();
    // Shows "Paused" instead of the picture, or the picture again as it was.
    void setPaused(bool paused);
    // Size changes, exposure and lost render targets: the last frame is drawn again.
    void handle(const SDL_WindowEvent& event);
    void redraw();
    // The render device was lost: its textures are made again and the last frame drawn.
    void recoverDevice();
    void close();

  private:
    bool open(const std::string& title);
    bool choosePath(PresentRequest request);

    WindowPlace placeToOpen() const;
    bool isFullScreen() const;
    WindowPlace windowedPlace() const;
    void rememberWindowedPlace();
    void moveFrameTo(int x, int y);
    void moveTo(const WindowPlace& place);
    void coverScreenWithoutWindowManager();

    WindowState state_ = WindowState::NotOpened;
    std::optional<WindowPlace> placeToOpenAt_;
    WindowWish wish_;
    SDL_Window* window_ = nullptr;
    int x11Connection_ = -1;
    WindowPlace windowed_;  // where the window stands when not full screen

    PresentPath path_ = PresentPath::Renderer;
    RendererPresenter renderer_;
    SurfacePresenter surface_;
};

}  // namespace pinwheel::sdl
