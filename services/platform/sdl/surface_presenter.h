#pragma once

// Frames into the window's surface, scaled on the CPU (frame_scaler.h): for displays without a
// GPU, where a renderer would rasterise in software at many times the cost. SDL's framebuffer
// acceleration is off, so the surface is the window system's own image (a shared-memory image
// on X11) and a present is the scaling plus handing that image over. The borders are cleared
// only when the window's size changed, it was exposed, or on the first frame; otherwise only the
// rows of the letterbox that show rows of the frame that changed are scaled and sent (a running
// turn changes the cursor's rows and one row of the time bar).

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/frame_conversion.h"
#include "platform/frame_scaler.h"
#include "platform/pause_overlay.h"
#include "platform/platform.h"

namespace pinwheel::sdl {

class SurfacePresenter {
  public:
    SurfacePresenter() = default;
    ~SurfacePresenter() { close(); }
    SurfacePresenter(const SurfacePresenter&) = delete;
    SurfacePresenter& operator=(const SurfacePresenter&) = delete;

    // Shows frames in `window`'s surface; false where the window has none.
    bool open(SDL_Window* window);
    bool isOpen() const { return window_ != nullptr; }
    void present(const Frame& frame);
    // Draws the last frame again, the borders too (the window's size changed, or it was exposed).
    void redraw();
    // Whether "Paused" shows instead of the picture (platform/pause_overlay.h).
    void setOverlay(bool shown) { overlayShown_ = shown; }
    void close();

  private:
    // A band of the frame's rows changed since the frame before, and the columns, first to last,
    // its changes lie in.
    using Band = FrameScaler::SourceArea;
    static constexpr std::size_t bandCapacity = 4;

    void adopt(SDL_Surface* surface);
    void takeFrame(const Frame& frame);
    void noteChangedRow(int row, int firstColumn, int lastColumn);
    void draw();
    void drawOverlay(SDL_Surface* surface);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's; SDL makes a new one when the size changes
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    std::uint32_t surfaceFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    Letterbox shown_;
    // The letterbox in ARGB8888, for a window surface that is not 32-bit with a byte for each
    // component; blitted into the surface, which converts it.
    SDL_Surface* staging_ = nullptr;
    bool wholeWindowDue_ = true;

    FrameScaler scaler_;
    std::vector<std::uint8_t> pixels_;  // the last frame's indices, for redraws
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    bool wholeFrameDue_ = true;  // else only the bands below
    std::array<Band, bandCapacity> bands_{};
    std::size_t bandCount_ = 0;

    PixelLayout layout_;
    PaletteTable table_{};
    std::array<std::uint8_t, 768> tablePalette_{};
    bool tableBuilt_ = false;

    bool overlayShown_ = false;
    std::vector<OverlayRect> overlay_;  // made for the letterbox it was made for
    Letterbox overlayBox_;
};

}  // namespace pinwheel::sdl
