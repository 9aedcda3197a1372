#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

// The shape every frame is shown in.
constexpr int aspectWidth = 4;
constexpr int aspectHeight = 3;
// The window opens at the largest of these multiples of 320 × 240 that fits the desktop.
constexpr int shapeWidth = 320;
constexpr int shapeHeight = 240;
constexpr int largestWindowFactor = 3;
// Of the desktop's usable area, the share a new window may take.
constexpr int fitPercent = 95;

int ceilingDivision(int numerator, int denominator) {
    return (numerator + denominator - 1) / denominator;
}

// The largest 4:3 rectangle in the output, centred; the rest is the black letterbox.
SDL_Rect fourByThree(int outputWidth, int outputHeight) {
    SDL_Rect shown{};
    if (outputWidth * aspectHeight > outputHeight * aspectWidth) {
        shown.h = outputHeight;
        shown.w = (outputHeight * aspectWidth + aspectHeight / 2) / aspectHeight;
    } else {
        shown.w = outputWidth;
        shown.h = (outputWidth * aspectHeight + aspectWidth / 2) / aspectWidth;
    }
    shown.x = (outputWidth - shown.w) / 2;
    shown.y = (outputHeight - shown.h) / 2;
    return shown;
}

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

SDL_Renderer* createRenderer(SDL_Window* window) {
    // Vsync stays off: the machine sets the pace of presents, never the display.
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) {
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    return renderer;
}

}  // namespace

bool SdlWindow::open(const std::string& title) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    const int factor = windowFactor();
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               shapeWidth * factor, shapeHeight * factor,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        platformLog("no window: %s", SDL_GetError());
        return false;
    }
    renderer_ = createRenderer(window_);
    if (renderer_ == nullptr) {
        platformLog("no renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    maximumTextureSize_ = std::min(info.max_texture_width, info.max_texture_height);
    if (maximumTextureSize_ <= 0) {
        maximumTextureSize_ = 4096;
    }
    windowId_ = SDL_GetWindowID(window_);
    SDL_SetWindowMinimumSize(window_, shapeWidth, shapeHeight);
    SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    state_ = WindowState::Open;
    platformLog("window %d x %d, renderer %s", shapeWidth * factor, shapeHeight * factor,
                info.name);
    return true;
}

bool SdlWindow::prepareSource(int width, int height) {
    if (source_ != nullptr && width == sourceWidth_ && height == sourceHeight_) {
        return true;
    }
    if (source_ != nullptr) {
        SDL_DestroyTexture(source_);
    }
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (source_ == nullptr) {
        sourceWidth_ = sourceHeight_ = 0;
        return false;
    }
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    sourceWidth_ = width;
    sourceHeight_ = height;
    return true;
}

void SdlWindow::upload(const Frame& frame) {
    if (!tableBuilt_ ||
        !std::equal(frame.palette.begin(), frame.palette.end(), tablePalette_.begin())) {
        buildPaletteTable(frame.palette, table_);
        std::copy(frame.palette.begin(), frame.palette.end(), tablePalette_.begin());
        tableBuilt_ = true;
    }
    void* texels = nullptr;
    int pitchBytes = 0;
    if (SDL_LockTexture(source_, nullptr, &texels, &pitchBytes) != 0) {
        return;
    }
    convertFrame(frame.pixels, frame.width, frame.height, table_,
                 static_cast<std::uint32_t*>(texels),
                 pitchBytes / static_cast<int>(sizeof(std::uint32_t)));
    SDL_UnlockTexture(source_);
}

void SdlWindow::draw() {
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0 ||
        outputWidth <= 0 || outputHeight <= 0) {
        return;
    }
    const SDL_Rect shown = fourByThree(outputWidth, outputHeight);
    // The smallest whole factors that cover the shown size, within what the renderer allows.
    const int factorX = std::clamp(ceilingDivision(shown.w, sourceWidth_), 1,
                                   std::max(1, maximumTextureSize_ / sourceWidth_));
    const int factorY = std::clamp(ceilingDivision(shown.h, sourceHeight_), 1,
                                   std::max(1, maximumTextureSize_ / sourceHeight_));
    const int wantedWidth = sourceWidth_ * factorX;
    const int wantedHeight = sourceHeight_ * factorY;
    if (scaled_ == nullptr || wantedWidth != scaledWidth_ || wantedHeight != scaledHeight_) {
        if (scaled_ != nullptr) {
            SDL_DestroyTexture(scaled_);
        }
        scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    wantedWidth, wantedHeight);
        scaledWidth_ = wantedWidth;
        scaledHeight_ = wantedHeight;
        if (scaled_ != nullptr) {
            SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        }
    }
    SDL_Texture* shownTexture = source_;
    if (scaled_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
        SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        shownTexture = scaled_;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shownTexture, nullptr, &shown);
    SDL_RenderPresent(renderer_);
}

void SdlWindow::present(const Frame& frame, const std::string& title) {
    if (state_ == WindowState::NotOpened && !open(title)) {
        state_ = WindowState::Unavailable;
    }
    if (state_ != WindowState::Open || frame.width <= 0 || frame.height <= 0 ||
        !prepareSource(frame.width, frame.height)) {
        return;
    }
    upload(frame);
    draw();
}

void SdlWindow::redraw() {
    if (state_ == WindowState::Open && source_ != nullptr) {
        draw();
    }
}

void SdlWindow::toggleFullScreen() {
    if (state_ != WindowState::Open) {
        return;
    }
    const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullScreen) {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    }
    if (SDL_SetWindowFullscreen(window_, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        platformLog("full screen refused: %s", SDL_GetError());
        return;
    }
    if (fullScreen) {
        // The size the window had; without a window manager to restore it, SDL keeps the
        // full-screen size otherwise.
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    }
    platformLog("full screen %s", fullScreen ? "off" : "on");
    redraw();
}

void SdlWindow::handle(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            platformLog("window size %d x %d", event.data1, event.data2);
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

void SdlWindow::close() {
    if (scaled_ != nullptr) {
        SDL_DestroyTexture(scaled_);
        scaled_ = nullptr;
    }
    if (source_ != nullptr) {
        SDL_DestroyTexture(source_);
        source_ = nullptr;
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (state_ == WindowState::Open) {
        state_ = WindowState::Closed;
    }
    sourceWidth_ = sourceHeight_ = scaledWidth_ = scaledHeight_ = 0;
    tableBuilt_ = false;
}

}  // namespace pinwheel::sdl
