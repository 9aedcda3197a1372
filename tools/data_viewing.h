#pragma once

// For the commands that show the data files: picture files and palette files loaded through a
// machine's own loadPicture and loadPalette, and the screen written as a PNG the shape a 4:3
// display gives it.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "screen/surface.h"

namespace pinwheel::viewing {

// The pixels of a picture file, one palette index each, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(x + width * y)]; }
};

// Both need the machine in mode 13. A file that cannot be loaded stops with the machine's
// FatalError; a block that is no picture throws std::runtime_error.
Picture loadPictureFile(Machine& machine, const std::string& path);
Palette loadPaletteFile(Machine& machine, const std::string& path);

// A joined file name: `folder` + "/" + `name`.
std::string inFolder(const std::string& folder, const std::string& name);

// The screen as a PNG: each pixel five wide and six high, as a 4:3 display shows the 320 × 200
// surface. False if the file cannot be written.
bool writeScreenPng(const std::string& path, const Machine& machine);

}  // namespace pinwheel::viewing
