#pragma once

// Frames through an SDL renderer: the frame in a streaming texture, scaled up by whole numbers
// with nearest filtering into a target texture, then smoothly into the window's 4:3 letterbox.
// Sharp, and nearly free where a GPU does the work.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/frame_conversion.h"
#include "platform/frame_scaler.h"
#include "platform/platform.h"

namespace pinwheel::sdl {

class RendererPresenter {
  public:
    RendererPresenter() = default;
    ~RendererPresenter() { close(); }
    RendererPresenter(const RendererPresenter&) = delete;
    RendererPresenter& operator=(const RendererPresenter&) = delete;

    // Takes over `renderer`, made for the window.
    void open(SDL_Renderer* renderer);
    bool isOpen() const { return renderer_ != nullptr; }
    void present(const Frame& frame);
    // Draws the last frame again (the window's size changed, or its targets were lost).
    void redraw();
    // The render device was lost with every texture: they are made again from the last frame.
    void recoverDevice();
    // Whether "Paused" shows instead of the picture (platform/pause_overlay.h).
    void setOverlay(bool shown) { overlayShown_ = shown; }
    void close();

  private:
    bool prepareSource(int width, int height);
    void upload(const Frame& frame);
    void keep(const Frame& frame);
    void dropTextures();
    void draw();
    void drawOverlay(const Letterbox& box);

    SDL_Renderer* renderer_ = nullptr;
    int maximumTextureSize_ = 0;

    SDL_Texture* source_ = nullptr;  // the frame, one texel per pixel
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    SDL_Texture* scaled_ = nullptr;  // the frame scaled up by whole numbers
    int scaledWidth_ = 0;
    int scaledHeight_ = 0;

    // The last frame presented, for drawing it again after the device was lost.
    std::vector<std::uint8_t> lastPixels_;
    std::array<std::uint8_t, 768> lastPalette_{};
    int lastWidth_ = 0;
    int lastHeight_ = 0;

    PaletteTable table_{};
    std::array<std::uint8_t, 768> tablePalette_{};
    bool tableBuilt_ = false;

    bool overlayShown_ = false;
};

}  // namespace pinwheel::sdl
