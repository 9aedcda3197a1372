/*
 * Shows palette-indexed frames in a window through an SDL renderer that it owns, and can show the
 * last one again without its caller. A presented frame is first copied for recovery, then
 * converted into the source texture, enlarged by whole factors into a second texture and finally
 * fitted into the letterbox. A redraw repeats only the drawing from the source texture, while
 * recovery from a lost device rebuilds the textures from the copy. open must come first: without a
 * renderer, presenting and redrawing do nothing.
 */
#include "platform/sdl/renderer_presenter.h"

#include <algorithm>

#include "platform/frame_scaler.h"
#include "platform/pause_overlay.h"

namespace pinwheel::sdl {

namespace {

// Where a renderer does not say how large its textures may be.
constexpr int assumedMaximumTextureSize = 4096;
// Room reserved once for the kept copy, so that frames up to 128000 bytes cause no allocation
// while presenting.
constexpr std::size_t largestFrameBytes = 640 * 200;  // the text console

// Rounds up, for positive values: 1440 over 320 gives 5, as 4 would fall short.
int ceilingDivision(int numerator, int denominator) {
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

void RendererPresenter::open(SDL_Renderer* renderer) {
    // Whatever was held before is destroyed first, so `renderer` must not be the one already held.
    close();
    renderer_ = renderer;
    lastPixels_.reserve(largestFrameBytes);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // One limit serves both axes, hence the smaller. It stays 0 if the info could not be read, and
    // the assumed size then applies.
    maximumTextureSize_ = std::min(info.max_texture_width, info.max_texture_height);
    if (maximumTextureSize_ <= 0) {
        maximumTextureSize_ = assumedMaximumTextureSize;
    }
}

bool RendererPresenter::prepareSource(int width, int height) {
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

void RendererPresenter::upload(const Frame& frame) {
    // The flag is needed besides the comparison: tablePalette_ starts as zeros, so a first palette
    // of all black would seem unchanged and leave table_ with transparent entries instead of
    // opaque black.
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
    // SDL gives the pitch in bytes and may pad the rows, so it is turned into pixels and not
    // assumed to equal the width.
    convertFrame(frame.pixels, frame.width, frame.height, table_,
                 static_cast<std::uint32_t*>(texels),
                 pitchBytes / static_cast<int>(sizeof(std::uint32_t)));
    SDL_UnlockTexture(source_);
}

void RendererPresenter::draw() {
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0 ||
        outputWidth <= 0 || outputHeight <= 0) {
        return;
    }
    const Letterbox box = fourByThree(outputWidth, outputHeight);
    if (overlayShown_) {
        drawOverlay(box);  // instead of the picture
        return;
    }
    const SDL_Rect shown{box.x, box.y, box.width, box.height};
    // The smallest whole factors that cover the shown size, within what the renderer allows.
    const int factorX = std::clamp(ceilingDivision(shown.w, sourceWidth_), 1,
                                   std::max(1, maximumTextureSize_ / sourceWidth_));
    const int factorY = std::clamp(ceilingDivision(shown.h, sourceHeight_), 1,
                                   std::max(1, maximumTextureSize_ / sourceHeight_));
    // For a 320×200 frame in a 1440×1080 box, the factors are 5 and 6, giving a 1600×1200 texture
    // that is then shrunk smoothly to the box. The inner max(1, ...) above keeps the clamp's upper
    // bound from falling below its lower one.
    const int wantedWidth = sourceWidth_ * factorX;
    const int wantedHeight = sourceHeight_ * factorY;
    if (scaled_ == nullptr || wantedWidth != scaledWidth_ || wantedHeight != scaledHeight_) {
        if (scaled_ != nullptr) {
            SDL_DestroyTexture(scaled_);
        }
        scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    wantedWidth, wantedHeight);
        // The size is stored even if creation failed; the null scaled_ alone makes the next draw
        // try again.
        scaledWidth_ = wantedWidth;
        scaledHeight_ = wantedHeight;
        if (scaled_ != nullptr) {
            SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        }
    }
    // Without a usable target texture, the source is stretched straight into the box: less even,
    // but still a picture.
    SDL_Texture* shownTexture = source_;
    if (scaled_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
        SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
        // The target must go back to the window here, or the clear and the final copy would land
        // in scaled_ itself.
        SDL_SetRenderTarget(renderer_, nullptr);
        shownTexture = scaled_;
    }
    // The whole output is cleared each time, which also paints the bars beside the box black.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shownTexture, nullptr, &shown);
    SDL_RenderPresent(renderer_);
}

void RendererPresenter::drawOverlay(const Letterbox& box) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    for (const OverlayRect& rect : pauseOverlay(box.x, box.y, box.width, box.height)) {
        const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
        // The shift binds tighter than the mask, so 0x112233 splits into 0x11, 0x22 and 0x33 for
        // red, green and blue.
        SDL_SetRenderDrawColor(renderer_, rect.colour >> 16 & 0xFF, rect.colour >> 8 & 0xFF,
                               rect.colour & 0xFF, SDL_ALPHA_OPAQUE);
        SDL_RenderFillRect(renderer_, &area);
    }
    SDL_RenderPresent(renderer_);
}

void RendererPresenter::keep(const Frame& frame) {
    lastPixels_.assign(frame.pixels.begin(), frame.pixels.end());
    std::copy(frame.palette.begin(), frame.palette.end(), lastPalette_.begin());
    lastWidth_ = frame.width;
    lastHeight_ = frame.height;
}

void RendererPresenter::present(const Frame& frame) {
    if (renderer_ == nullptr) {
        return;
    }
    // Kept before the texture is prepared, so a frame that could not be shown is still there for
    // recoverDevice.
    keep(frame);
    if (!prepareSource(frame.width, frame.height)) {
        return;
    }
    upload(frame);
    draw();
}

void RendererPresenter::recoverDevice() {
    dropTextures();
    // A kept width of 0 means that no frame has been presented yet, so there is nothing to
    // restore.
    if (renderer_ == nullptr || lastWidth_ == 0) {
        return;
    }
    const Frame last{lastWidth_, lastHeight_, lastPixels_, lastPalette_};
    if (prepareSource(last.width, last.height)) {
        upload(last);
        draw();
    }
}

void RendererPresenter::dropTextures() {
    if (scaled_ != nullptr) {
        SDL_DestroyTexture(scaled_);
        scaled_ = nullptr;
    }
    if (source_ != nullptr) {
        SDL_DestroyTexture(source_);
        source_ = nullptr;
    }
    sourceWidth_ = sourceHeight_ = scaledWidth_ = scaledHeight_ = 0;
    tableBuilt_ = false;
}

// The source_ check also protects draw, which divides by the source size. setOverlay only sets a
// flag, so a change shows at the next draw, such as this one.
void RendererPresenter::redraw() {
    if (renderer_ != nullptr && source_ != nullptr) {
        draw();
    }
}

void RendererPresenter::close() {
    // Textures go before the renderer, because SDL_DestroyRenderer frees those that remain and
    // would leave these pointers dangling. The pointers are cleared, so closing twice does no
    // harm.
    dropTextures();
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
}

}  // namespace pinwheel::sdl
