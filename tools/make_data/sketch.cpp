/*
 * Holds a grid of colours in which a picture is composed before it reaches the machine. set,
 * addOutline and overlay change the grid, and plotSketch sends only its set pixels on, so empty
 * ones leave the screen alone.
 */
#include "sketch.h"

namespace pinwheel::data {

Sketch::Sketch(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), empty) {}

// Reading outside gives empty, which lets addOutline ask for neighbours beyond the border.
int Sketch::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return empty;
    }
    return pixels_[static_cast<std::size_t>(x + width_ * y)];
}

void Sketch::set(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<std::size_t>(x + width_ * y)] = colour;
}

void Sketch::addOutline(int colour, Neighbours neighbours) {
    // The neighbours are read from a copy; in the sketch itself each new outline pixel would count
    // as set and the outline would spread to the right and down.
    const Sketch before = *this;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (before.isSet(x, y)) {
                continue;
            }
            bool touches = before.isSet(x - 1, y) || before.isSet(x + 1, y) ||
                           before.isSet(x, y - 1) || before.isSet(x, y + 1);
            if (neighbours == Neighbours::Eight) {
                touches = touches || before.isSet(x - 1, y - 1) || before.isSet(x + 1, y - 1) ||
                          before.isSet(x - 1, y + 1) || before.isSet(x + 1, y + 1);
            }
            if (touches) {
                set(x, y, colour);
            }
        }
    }
}

void Sketch::overlay(const Sketch& other, int left, int top) {
    for (int y = 0; y < other.height(); ++y) {
        for (int x = 0; x < other.width(); ++x) {
            // Parts of the other sketch that fall outside are dropped by set.
            if (other.isSet(x, y)) {
                set(left + x, top + y, other.at(x, y));
            }
        }
    }
}

void plotSketch(Machine& machine, const Sketch& sketch, int left, int top) {
    for (int y = 0; y < sketch.height(); ++y) {
        for (int x = 0; x < sketch.width(); ++x) {
            if (sketch.isSet(x, y)) {
                machine.plotPoint({left + x, top + y}, sketch.at(x, y));
            }
        }
    }
}

}  // namespace pinwheel::data
