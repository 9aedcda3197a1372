// make-icon DIR
//
// Draws the game's emblem as the desktop's icon at every size of the hicolor theme, into
// DIR/NxN/apps/pinwheel.png: full colour, with a transparent background. The output is the same
// on every run.

#include <filesystem>
#include <iostream>
#include <string>

#include "emblem_icon.h"
#include "png_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-icon DIR\n";
        return 2;
    }
    try {
        const pinwheel::icon::EmblemDrawing emblem;
        for (const int size : pinwheel::icon::iconSizesPixels) {
            const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
            const std::filesystem::path folder = std::filesystem::path(argv[1]) / sizeName / "apps";
            std::filesystem::create_directories(folder);
            const std::string path = (folder / "pinwheel.png").string();
            const pinwheel::icon::IconImage icon = emblem.iconOfSize(size);
            if (!pinwheel::writeRgbaPng(path, icon.sizePixels, icon.sizePixels, icon.rgba)) {
                std::cerr << "make-icon: cannot write " << path << '\n';
                return 1;
            }
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "make-icon: " << error.what() << '\n';
        return 1;
    }
}
