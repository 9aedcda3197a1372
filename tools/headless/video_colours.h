#pragma once

// The screen's colours as a video holds them: BT.601 luma and colour differences in the
// limited range (16..235, 16..240) the encoders take, with the colours at half the width and
// height of the luma. The picture is scaled twice by the window's sharp scaler, once at the
// video's size through a table of each palette entry's luma and once at half of it through a
// table of its colour differences: the scaler's blends are sums of the palette's colours by
// weight, and so are the conversion's, so this is the conversion of the scaled picture, at a
// small part of the cost of converting each of its pixels.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame_conversion.h"
#include "platform/frame_scaler.h"

namespace pinwheel::runner {

// One of the video's pictures: its three planes, as the encoder lays them out.
struct PicturePlanes {
    std::uint8_t* luma = nullptr;
    int lumaPitch = 0;
    std::uint8_t* blueDifference = nullptr;
    std::uint8_t* redDifference = nullptr;
    int differencePitch = 0;
};

// Each entry's luma in the low byte of one table; its blue and red differences in the low two
// bytes of the other.
struct VideoPalette {
    PaletteTable luma{};
    PaletteTable differences{};
};

// `palette`: 256 colours of 6-bit red, green and blue, widened as the window widens them.
void buildVideoPalette(std::span<const std::uint8_t, 768> palette, VideoPalette& table);

// Draws palette-index frames into the planes of a picture `width` × `height` (both even).
class VideoPicture {
  public:
    VideoPicture(int width, int height);

    void draw(int frameWidth, int frameHeight, std::span<const std::uint8_t> pixels,
              std::span<const std::uint8_t, 768> palette, const PicturePlanes& planes);
    // Nothing shown: black.
    void drawBlack(const PicturePlanes& planes);

  private:
    int width_;
    int height_;
    VideoPalette palette_;
    FrameScaler lumaScaler_;
    FrameScaler differenceScaler_;
    std::vector<std::uint32_t> scaledLuma_;
    std::vector<std::uint32_t> scaledDifferences_;
};

}  // namespace pinwheel::runner
