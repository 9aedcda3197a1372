/*
 * Loads pictures and palettes through a machine's own loaders, copies the results into plain
 * values, and writes the machine's screen as a stretched PNG. A picture arrives in an array of
 * 16-bit words: its header gives the shape, and the bytes after the header are the pixels. A
 * palette is read back from the machine's surface, so loading one also changes the colours of a
 * later screen PNG.
 */
#include "data_viewing.h"

#include <array>
#include <span>
#include <stdexcept>

#include "png_writer.h"
#include "screen/block_layout.h"

namespace pinwheel::viewing {

namespace {

// Room for the largest block there is, a whole screen.
constexpr std::size_t screenBlockWords = (blockHeaderBytes + surfaceBytes + 1) / 2;
// 320 × 5 = 1600 by 200 × 6 = 1200, exactly 4:3.
constexpr int screenScaleAcross = 5;
constexpr int screenScaleDown = 6;

}  // namespace

Picture loadPictureFile(Machine& machine, const std::string& path) {
    std::vector<std::uint16_t> blockArray(screenBlockWords);
    machine.loadPicture(path, blockArray, 0);
    const std::span<const std::uint8_t> room =
        blockRoom(std::span<const std::uint16_t>(blockArray), 0);
    const std::optional<BlockShape> shape = blockShapeIn(room);
    if (!shape) {
        throw std::runtime_error(path + " holds no image block");
    }
    Picture picture{shape->width, shape->height, {}};
    const auto pixels =
        room.subspan(blockHeaderBytes, static_cast<std::size_t>(shape->width * shape->height));
    picture.pixels.assign(pixels.begin(), pixels.end());
    return picture;
}

Palette loadPaletteFile(Machine& machine, const std::string& path) {
    machine.loadPalette(path);
    return machine.surface().palette;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

bool writeScreenPng(const std::string& path, const Machine& machine) {
    const Surface& surface = machine.surface();
    const int width = surfaceWidth * screenScaleAcross;
    const int height = surfaceHeight * screenScaleDown;
    std::vector<std::uint8_t> stretched(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division repeats each source pixel: x from 5 to 9 reads column 1, and the
            // last point (1599, 1199) reads column 319 of row 199.
            stretched[static_cast<std::size_t>(x + width * y)] =
                surface.pixels[static_cast<std::size_t>(x / screenScaleAcross +
                                                        surfaceWidth * (y / screenScaleDown))];
        }
    }
    return writeIndexedPng(path, width, height, stretched, surface.palette, 1);
}

}  // namespace pinwheel::viewing
