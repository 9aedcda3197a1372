#pragma once

// The window: opened at the first frame, it shows any frame at 4:3 (each 320 × 200 pixel 1.2
// times as tall as wide), sharp: the frame is scaled up by whole numbers with nearest filtering,
// then smoothly to the window, letterboxed. Resizable; Alt+Enter and F11 switch full screen.
// Presents never wait for the display's refresh: the machine already presents at most once per
// refresh interval.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/frame_conversion.h"

namespace pinwheel::sdl {

enum class WindowState { NotOpened, Open, Unavailable, Closed };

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
    std::uint32_t id() const { return windowId_; }

    void toggleFullScreen();
    // Size changes, exposure and lost render targets: the last frame is drawn again.
    void handle(const SDL_WindowEvent& event);
    void redraw();
    void close();

  private:
    bool open(const std::string& title);
    bool prepareSource(int width, int height);
    void upload(const Frame& frame);
    void draw();

    WindowState state_ = WindowState::NotOpened;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::uint32_t windowId_ = 0;
    int maximumTextureSize_ = 0;
    int windowedWidth_ = 0;  // the size before full screen
    int windowedHeight_ = 0;

    SDL_Texture* source_ = nullptr;  // the frame, one texel per pixel
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    SDL_Texture* scaled_ = nullptr;  // the frame scaled up by whole numbers
    int scaledWidth_ = 0;
    int scaledHeight_ = 0;

    PaletteTable table_{};
    std::array<std::uint8_t, 768> tablePalette_{};
    bool tableBuilt_ = false;
};

}  // namespace pinwheel::sdl
