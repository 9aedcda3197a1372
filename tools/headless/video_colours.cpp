/*
 * Converts palette-index frames into the three planes of a video picture. buildVideoPalette works
 * out luma and colour differences once per palette entry; VideoPicture::draw scales the frame
 * through those tables into 32-bit words, and planeOf then picks one byte out of each word for a
 * plane. The tables, scalers and word buffers are members reused from draw to draw, so an instance
 * can do one draw at a time.
 */
#include "video_colours.h"

#include <cmath>
#include <cstring>

namespace pinwheel::runner {

namespace {

// BT.601's weights of red and blue in the luma (green's is the rest): the matrix of VP8, which
// has no other, and of H.264 at this size where a player finds no tag.
constexpr double redWeight = 0.299;
constexpr double blueWeight = 0.114;
constexpr double greenWeight = 1.0 - redWeight - blueWeight;
// The limited range: black at 16, white at 235; colour differences around 128, 224 wide.
constexpr double lumaBlack = 16.0;
constexpr double lumaSpan = 219.0;
constexpr double differenceZero = 128.0;
constexpr double differenceSpan = 224.0;
constexpr std::uint32_t byteMask = 0xFFu;
constexpr int redDifferenceShift = 8;

std::uint32_t rounded(double value) {
    return static_cast<std::uint32_t>(std::lround(value));
}

#if defined(__GNUC__)
// Sixteen scaled pixels, and a byte of each: GCC's and Clang's vector types, which become SSE2
// or NEON instructions.
using SixteenPixels = std::uint32_t __attribute__((vector_size(64)));
using SixteenBytes = std::uint8_t __attribute__((vector_size(16)));
constexpr int vectorPixels = sizeof(SixteenBytes);
#endif

// The byte at `shift` of each of `count` scaled pixels a row, `rows` rows.
void planeOf(const std::uint32_t* scaled, int count, int rows, std::uint8_t* plane, int pitch,
             int shift) {
    for (int row = 0; row < rows; ++row) {
        int x = 0;
#if defined(__GNUC__)
        // A row of 640 takes 40 steps of 16. The loop below finishes a width that is no multiple
        // of 16, and does the whole row on other compilers.
        for (; x + vectorPixels <= count; x += vectorPixels) {
            SixteenPixels pixels;
            // Copying through memcpy means that neither the source nor the plane has to be aligned
            // for the vector types. The conversion to bytes keeps the low eight bits, as byteMask
            // does below.
            std::memcpy(&pixels, scaled + x, sizeof pixels);
            const SixteenBytes bytes = __builtin_convertvector(pixels >> shift, SixteenBytes);
            std::memcpy(plane + x, &bytes, sizeof bytes);
        }
#endif
        for (; x < count; ++x) {
            plane[x] = static_cast<std::uint8_t>(scaled[x] >> shift & byteMask);
        }
        // Rows of `scaled` follow each other without a gap, while those of the plane lie `pitch`
        // bytes apart.
        scaled += count;
        plane += pitch;
    }
}

}  // namespace

void buildVideoPalette(std::span<const std::uint8_t, 768> palette, VideoPalette& table) {
    for (std::size_t entry = 0; entry < table.luma.size(); ++entry) {
        const double red = eightBitComponent(palette[3 * entry]) / 255.0;
        const double green = eightBitComponent(palette[3 * entry + 1]) / 255.0;
        const double blue = eightBitComponent(palette[3 * entry + 2]) / 255.0;
        const double luma = redWeight * red + greenWeight * green + blueWeight * blue;
        // The divisors bring both differences into -0.5..0.5. Full red (1, 0, 0) has luma 0.299,
        // stored as 81; its differences are about -0.169 and 0.5, stored as 90 and 240 and packed
        // as 240 << 8 | 90.
        const double blueDifference = (blue - luma) / (2.0 * (1.0 - blueWeight));
        const double redDifference = (red - luma) / (2.0 * (1.0 - redWeight));
        table.luma[entry] = rounded(lumaBlack + lumaSpan * luma);
        table.differences[entry] = rounded(differenceZero + differenceSpan * blueDifference) |
                                   rounded(differenceZero + differenceSpan * redDifference)
                                       << redDifferenceShift;
    }
}

// The buffers hold one word per pixel: at 640 × 480, 307,200 for the luma and 76,800 for the
// differences.
VideoPicture::VideoPicture(int width, int height)
    : width_(width),
      height_(height),
      scaledLuma_(static_cast<std::size_t>(width) * height),
      scaledDifferences_(static_cast<std::size_t>(width / 2) * (height / 2)) {}

void VideoPicture::draw(int frameWidth, int frameHeight, std::span<const std::uint8_t> pixels,
                        std::span<const std::uint8_t, 768> palette, const PicturePlanes& planes) {
    buildVideoPalette(palette, palette_);
    const int halfWidth = width_ / 2;
    const int halfHeight = height_ / 2;
    // The two scalers are configured together, so the luma scaler's answer holds for both.
    if (!lumaScaler_.configuredFor(frameWidth, frameHeight, width_, height_)) {
        lumaScaler_.configure(frameWidth, frameHeight, width_, height_);
        differenceScaler_.configure(frameWidth, frameHeight, halfWidth, halfHeight);
    }
    lumaScaler_.scale(pixels, palette_.luma, reinterpret_cast<std::uint8_t*>(scaledLuma_.data()),
                      width_ * static_cast<int>(sizeof(std::uint32_t)));
    differenceScaler_.scale(pixels, palette_.differences,
                            reinterpret_cast<std::uint8_t*>(scaledDifferences_.data()),
                            halfWidth * static_cast<int>(sizeof(std::uint32_t)));
    planeOf(scaledLuma_.data(), width_, height_, planes.luma, planes.lumaPitch, 0);
    // One scaled buffer serves both difference planes: blue from the low byte, red from the byte
    // above it.
    planeOf(scaledDifferences_.data(), halfWidth, halfHeight, planes.blueDifference,
            planes.differencePitch, 0);
    planeOf(scaledDifferences_.data(), halfWidth, halfHeight, planes.redDifference,
            planes.differencePitch, redDifferenceShift);
}

// Black is not all zeros here: luma is 16 and both differences are 128, the middle value that
// means no colour. Each row is filled to the picture's width, so bytes between there and the pitch
// stay untouched.
void VideoPicture::drawBlack(const PicturePlanes& planes) {
    for (int row = 0; row < height_; ++row) {
        std::memset(planes.luma + row * planes.lumaPitch, static_cast<int>(lumaBlack), width_);
    }
    for (int row = 0; row < height_ / 2; ++row) {
        std::memset(planes.blueDifference + row * planes.differencePitch,
                    static_cast<int>(differenceZero), width_ / 2);
        std::memset(planes.redDifference + row * planes.differencePitch,
                    static_cast<int>(differenceZero), width_ / 2);
    }
}

}  // namespace pinwheel::runner
