// Compares a frame decoded from a video of a run with the runner's --shot of the same moment,
// scaled to the frame's size by the window's sharp scaler.
//
// video_frame_check SHOT.png FRAME.ppm
// FRAME: the frame as ffmpeg writes it to a binary PPM (its PNG files carry the video's gamma,
// which a PNG reader would apply).
// Exit status 0 when they agree within the limits below, 1 when not, 2 for files that cannot be
// read or compared.
//
// A lossy encoding at 4:2:0 cannot give the shot's bytes back: each colour difference is shared
// by four pixels, so a pixel on the edge between two colours takes some of its neighbour's, and
// the encoder rounds what it keeps, most in the finely dithered backdrops. So the frame passes
// when its pixels are on average within `meanLimit` of the shot's, and every 8 × 8 block's
// average colour within `blockLimit`: the edges' errors even out over a block (the frames of a
// run come within 3.3 and 15 of their shots), while a picture from another moment (the cursor
// in other colours: 40 and more), a shift, or colours through another matrix (a mean of 5.6)
// do not. The text console's one-pixel strokes are too fine for 4:2:0 to come so near.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/frame_conversion.h"
#include "platform/frame_scaler.h"
#include "window/window_picture.h"

namespace {

using pinwheel::window_test::Picture;
using pinwheel::window_test::Rgb;

// In levels of 0..255.
constexpr double meanLimit = 4.0;
constexpr double blockLimit = 24.0;
constexpr int blockSize = 8;

struct Differences {
    double mean = 0.0;        // over every pixel and component
    double worstBlock = 0.0;  // the largest difference of a block's average component
    int worstBlockX = 0;
    int worstBlockY = 0;
};

// A binary PPM of 8-bit components ("P6", width, height, 255, then the pixels).
bool readPpm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int largest = 0;
    in >> magic >> picture.width >> picture.height >> largest;
    in.get();  // the one white-space character before the pixels
    if (!in || magic != "P6" || largest != 255 || picture.width <= 0 || picture.height <= 0) {
        std::fprintf(stderr, "%s is no binary PPM of 8-bit components\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(picture.width) * picture.height * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) {
        std::fprintf(stderr, "%s ends early\n", path.c_str());
        return false;
    }
    picture.pixels.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    }
    return true;
}

// The shot as palette indices through a table of its own colours, for the scaler.
bool indexed(const Picture& shot, std::vector<std::uint8_t>& indices,
             pinwheel::PaletteTable& table) {
    std::map<std::uint32_t, std::uint8_t> entries;
    indices.reserve(shot.pixels.size());
    for (const Rgb& pixel : shot.pixels) {
        const auto colour =
            static_cast<std::uint32_t>(pixel.red << 16 | pixel.green << 8 | pixel.blue);
        auto [entry, added] =
            entries.try_emplace(colour, static_cast<std::uint8_t>(entries.size()));
        if (added && entries.size() > table.size()) {
            return false;
        }
        table[entry->second] = 0xFF000000u | colour;
        indices.push_back(entry->second);
    }
    return true;
}

Differences compare(const std::vector<std::uint32_t>& expected, const Picture& frame) {
    Differences found;
    const auto component = [](std::uint32_t pixel, int shift) {
        return static_cast<int>(pixel >> shift & 0xFFu);
    };
    double total = 0.0;
    for (int blockY = 0; blockY < frame.height; blockY += blockSize) {
        for (int blockX = 0; blockX < frame.width; blockX += blockSize) {
            std::array<double, 3> blockSum{};
            for (int y = blockY; y < std::min(blockY + blockSize, frame.height); ++y) {
                for (int x = blockX; x < std::min(blockX + blockSize, frame.width); ++x) {
                    const std::uint32_t want =
                        expected[static_cast<std::size_t>(y) * frame.width + x];
                    const Rgb& got = frame.at(x, y);
                    const std::array<int, 3> difference = {got.red - component(want, 16),
                                                           got.green - component(want, 8),
                                                           got.blue - component(want, 0)};
                    for (std::size_t c = 0; c < 3; ++c) {
                        blockSum[c] += difference[c];
                        total += std::abs(difference[c]);
                    }
                }
            }
            const int pixels = (std::min(blockY + blockSize, frame.height) - blockY) *
                               (std::min(blockX + blockSize, frame.width) - blockX);
            for (const double sum : blockSum) {
                const double average = std::abs(sum) / pixels;
                if (average > found.worstBlock) {
                    found.worstBlock = average;
                    found.worstBlockX = blockX;
                    found.worstBlockY = blockY;
                }
            }
        }
    }
    found.mean = total / (3.0 * frame.width * frame.height);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: video_frame_check SHOT.png FRAME.ppm\n");
        return 2;
    }
    Picture shot;
    Picture frame;
    if (!pinwheel::window_test::readPng(argv[1], shot) || !readPpm(argv[2], frame)) {
        return 2;
    }
    std::vector<std::uint8_t> indices;
    pinwheel::PaletteTable table{};
    if (!indexed(shot, indices, table)) {
        std::fprintf(stderr, "%s has more than 256 colours: not a shot of the screen\n", argv[1]);
        return 2;
    }
    pinwheel::FrameScaler scaler;
    scaler.configure(shot.width, shot.height, frame.width, frame.height);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(frame.width) * frame.height);
    scaler.scale(indices, table, reinterpret_cast<std::uint8_t*>(expected.data()),
                 frame.width * static_cast<int>(sizeof(std::uint32_t)));

    const Differences found = compare(expected, frame);
    const bool agree = found.mean <= meanLimit && found.worstBlock <= blockLimit;
    std::printf(
        "%s against %s scaled to %d x %d: mean difference %.2f (at most %.1f), worst 8 x 8 "
        "block %.2f at %d,%d (at most %.1f)%s\n",
        argv[2], argv[1], frame.width, frame.height, found.mean, meanLimit, found.worstBlock,
        found.worstBlockX, found.worstBlockY, blockLimit, agree ? "" : "  <-- FAULT");
    return agree ? 0 : 1;
}
