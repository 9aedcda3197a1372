#include "platform/sdl/surface_presenter.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

// Room made once: the frames the machine shows (mode 13, and the text console twice as wide)
// in windows up to this size allocate nothing when shown or resized.
constexpr int largestUsualFrameWidth = 640;
constexpr int largestUsualFrameHeight = 200;
constexpr int largestUsualOutputSize = 4096;

// The layout of a 32-bit format with one whole byte for each component, which the palette table
// can be built in and the scaler can blend byte by byte.
std::optional<PixelLayout> byteLaneLayout(const SDL_PixelFormat& format) {
    const bool byteLanes = format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 &&
                           format.Bloss == 0 && format.Rshift % 8 == 0 && format.Gshift % 8 == 0 &&
                           format.Bshift % 8 == 0;
    if (!byteLanes) {
        return std::nullopt;
    }
    return PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

bool sameLayout(const PixelLayout& a, const PixelLayout& b) {
    return a.redShift == b.redShift && a.greenShift == b.greenShift && a.blueShift == b.blueShift &&
           a.opaque == b.opaque;
}

}  // namespace

bool SurfacePresenter::open(SDL_Window* window) {
    close();
    // Before the first SDL_GetWindowSurface, which decides once whether the surface is the
    // window system's image or a texture of a renderer made behind the program's back.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        platformLog("no window surface: %s", SDL_GetError());
        return false;
    }
    window_ = window;
    pixels_.reserve(std::size_t{largestUsualFrameWidth} * largestUsualFrameHeight);
    scaler_.reserve(largestUsualFrameWidth, largestUsualOutputSize);
    adopt(surface);
    platformLog("window surface %s", SDL_GetPixelFormatName(surfaceFormat_));
    return true;
}

void SurfacePresenter::adopt(SDL_Surface* surface) {
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    surfaceFormat_ = surface->format->format;
    shown_ = fourByThree(surfaceWidth_, surfaceHeight_);
    wholeWindowDue_ = true;

    const std::optional<PixelLayout> layout = byteLaneLayout(*surface->format);
    if (staging_ != nullptr) {
        SDL_FreeSurface(staging_);
        staging_ = nullptr;
    }
    if (!layout && shown_.width > 0 && shown_.height > 0) {
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, shown_.width, shown_.height, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
    }
    const PixelLayout wanted = layout.value_or(PixelLayout{});
    if (!sameLayout(wanted, layout_)) {
        layout_ = wanted;
        tableBuilt_ = false;
    }
}

void SurfacePresenter::present(const Frame& frame) {
    if (window_ == nullptr) {
        return;
    }
    takeFrame(frame);
    draw();
}

// Keeps the frame, noting which of its rows changed.
void SurfacePresenter::takeFrame(const Frame& frame) {
    bandCount_ = 0;
    const bool samePalette = tableBuilt_ && std::equal(frame.palette.begin(), frame.palette.end(),
                                                       tablePalette_.begin());
    if (frame.width != frameWidth_ || frame.height != frameHeight_ || !samePalette) {
        frameWidth_ = frame.width;
        frameHeight_ = frame.height;
        pixels_.assign(frame.pixels.begin(), frame.pixels.end());
        std::copy(frame.palette.begin(), frame.palette.end(), tablePalette_.begin());
        tableBuilt_ = false;  // built in the surface's layout when drawn
        wholeFrameDue_ = true;
        return;
    }
    const auto width = static_cast<std::ptrdiff_t>(frame.width);
    for (int row = 0; row < frame.height; ++row) {
        const auto from = frame.pixels.begin() + row * width;
        const auto kept = pixels_.begin() + row * width;
        // A whole row compares as one memcmp; only a changed one is searched for its ends.
        if (std::equal(from, from + width, kept)) {
            continue;
        }
        const auto firstChanged = std::mismatch(from, from + width, kept);
        const auto lastChanged = std::mismatch(std::make_reverse_iterator(from + width),
                                               std::make_reverse_iterator(firstChanged.first),
                                               std::make_reverse_iterator(kept + width));
        const auto first = static_cast<int>(firstChanged.first - from);
        const auto last = static_cast<int>(lastChanged.first.base() - from) - 1;
        std::copy(firstChanged.first, lastChanged.first.base(), firstChanged.second);
        noteChangedRow(row, first, last);
    }
}

// Rows close together go into one band (each band is scaled and sent on its own, only across
// the columns that changed in it); beyond the bands there are room for, the last one grows.
void SurfacePresenter::noteChangedRow(int row, int firstColumn, int lastColumn) {
    constexpr int joinedGap = 8;
    if (bandCount_ > 0 &&
        (row - bands_[bandCount_ - 1].lastRow <= joinedGap || bandCount_ == bands_.size())) {
        Band& band = bands_[bandCount_ - 1];
        band.lastRow = row;
        band.firstColumn = std::min(band.firstColumn, firstColumn);
        band.lastColumn = std::max(band.lastColumn, lastColumn);
        return;
    }
    bands_[bandCount_++] = {row, row, firstColumn, lastColumn};
}

void SurfacePresenter::draw() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    // A new surface may come at the old one's address, so its size counts too.
    if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_ ||
        surface->format->format != surfaceFormat_) {
        adopt(surface);
    }
    if (shown_.width <= 0 || shown_.height <= 0 || frameWidth_ <= 0 || frameHeight_ <= 0) {
        return;
    }
    if (overlayShown_) {
        drawOverlay(surface);  // instead of the picture, which is drawn whole after
        return;
    }
    if (!tableBuilt_) {
        buildPaletteTable(tablePalette_, table_, layout_);
        tableBuilt_ = true;
    }
    if (!scaler_.configuredFor(frameWidth_, frameHeight_, shown_.width, shown_.height)) {
        scaler_.configure(frameWidth_, frameHeight_, shown_.width, shown_.height);
        wholeFrameDue_ = true;
    }
    const bool whole = wholeFrameDue_ || wholeWindowDue_;
    if (!whole && bandCount_ == 0) {
        return;  // nothing changed
    }
    if (wholeWindowDue_) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    SDL_Surface* target = staging_ != nullptr ? staging_ : surface;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return;
    }
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    if (target == surface) {
        pixels += static_cast<std::ptrdiff_t>(shown_.y) * target->pitch +
                  static_cast<std::ptrdiff_t>(shown_.x) * 4;
    }
    // The parts of the letterbox drawn, relative to it.
    std::array<SDL_Rect, bandCapacity> drawn{};
    std::size_t drawnCount = 0;
    if (whole) {
        scaler_.scale(pixels_, table_, pixels, target->pitch);
        drawn[drawnCount++] = {0, 0, shown_.width, shown_.height};
    } else {
        for (std::size_t band = 0; band < bandCount_; ++band) {
            const FrameArea area =
                scaler_.scaleArea(pixels_, table_, pixels, target->pitch, bands_[band]);
            drawn[drawnCount++] = {area.x, area.y, area.width, area.height};
        }
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    std::array<SDL_Rect, bandCapacity> sent{};
    for (std::size_t index = 0; index < drawnCount; ++index) {
        SDL_Rect part = drawn[index];
        SDL_Rect onWindow{shown_.x + part.x, shown_.y + part.y, part.w, part.h};
        if (staging_ != nullptr) {
            SDL_BlitSurface(staging_, &part, surface, &onWindow);
            onWindow = {shown_.x + part.x, shown_.y + part.y, part.w, part.h};
        }
        sent[index] = onWindow;
    }
    const int result = wholeWindowDue_ ? SDL_UpdateWindowSurface(window_)
                                       : SDL_UpdateWindowSurfaceRects(window_, sent.data(),
                                                                      static_cast<int>(drawnCount));
    if (result == 0) {
        wholeWindowDue_ = false;
        wholeFrameDue_ = false;
    }
}

// The whole window: the borders black, and the overlay over the letterbox. The window is drawn
// whole when the picture comes back.
void SurfacePresenter::drawOverlay(SDL_Surface* surface) {
    if (overlay_.empty() || overlayBox_.x != shown_.x || overlayBox_.y != shown_.y ||
        overlayBox_.width != shown_.width || overlayBox_.height != shown_.height) {
        overlay_ = pauseOverlay(shown_.x, shown_.y, shown_.width, shown_.height);
        overlayBox_ = shown_;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    for (const OverlayRect& rect : overlay_) {
        const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
        SDL_FillRect(surface, &area,
                     SDL_MapRGB(surface->format, rect.colour >> 16 & 0xFF, rect.colour >> 8 & 0xFF,
                                rect.colour & 0xFF));
    }
    SDL_UpdateWindowSurface(window_);
    wholeWindowDue_ = true;
}

void SurfacePresenter::redraw() {
    wholeWindowDue_ = true;
    if (window_ != nullptr && frameWidth_ > 0) {
        draw();
    }
}

void SurfacePresenter::close() {
    if (staging_ != nullptr) {
        SDL_FreeSurface(staging_);
        staging_ = nullptr;
    }
    window_ = nullptr;
    surface_ = nullptr;
    surfaceWidth_ = surfaceHeight_ = 0;
    surfaceFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    frameWidth_ = frameHeight_ = 0;
    tableBuilt_ = false;
    wholeFrameDue_ = true;
    bandCount_ = 0;
}

}  // namespace pinwheel::sdl
