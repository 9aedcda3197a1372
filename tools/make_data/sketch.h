#pragma once

// A small picture composed pixel by pixel before it is plotted onto the screen: shapes are shaded
// into it, outlined, and then drawn with plotPoint. Pixels left empty are not drawn.

#include <vector>

#include "machine/machine.h"

namespace pinwheel::data {

enum class Neighbours { Four, Eight };

class Sketch {
  public:
    static constexpr int empty = -1;

    Sketch(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour at (x, y), or `empty` there and outside the sketch.
    int at(int x, int y) const;
    bool isSet(int x, int y) const { return at(x, y) != empty; }
    // Pixels outside the sketch are ignored.
    void set(int x, int y, int colour);
    // Gives `colour` to every empty pixel that touches a set one.
    void addOutline(int colour, Neighbours neighbours);
    // Draws `other` over this sketch with its top-left pixel at (left, top); empty pixels of
    // `other` leave this sketch as it is.
    void overlay(const Sketch& other, int left, int top);

  private:
    int width_;
    int height_;
    std::vector<int> pixels_;
};

// Plots every set pixel of the sketch, its top-left pixel at (left, top) on the screen.
void plotSketch(Machine& machine, const Sketch& sketch, int left, int top);

}  // namespace pinwheel::data
