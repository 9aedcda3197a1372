// draw-picture PICTURE.spr PALETTE.pal OUT.png [SCALE]
//
// Draws a picture file (a picture or a mask) in the colours of a palette file as a PNG, each
// pixel SCALE × SCALE (default 1). Both files are read through the services, as the programs
// read them.

#include <iostream>
#include <string>

#include "data_viewing.h"
#include "platform/headless/headless_platform.h"
#include "png_writer.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: draw-picture PICTURE.spr PALETTE.pal OUT.png [SCALE]\n";
        return 2;
    }
    try {
        const int scale = argc == 5 ? std::stoi(argv[4]) : 1;
        pinwheel::Platform platform;
        pinwheel::Machine machine{platform};
        machine.setScreenMode(13);
        const pinwheel::Palette palette = pinwheel::viewing::loadPaletteFile(machine, argv[2]);
        const pinwheel::viewing::Picture picture =
            pinwheel::viewing::loadPictureFile(machine, argv[1]);
        if (!pinwheel::writeIndexedPng(argv[3], picture.width, picture.height, picture.pixels,
                                       palette, scale)) {
            std::cerr << "draw-picture: cannot write " << argv[3] << '\n';
            return 1;
        }
        std::cout << argv[1] << ": " << picture.width << " x " << picture.height << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "draw-picture: " << error.what() << '\n';
        return 1;
    }
}
