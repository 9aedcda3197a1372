#pragma once

// Lettering for the pictures: big bevelled letters drawn as thick strokes along the centre lines
// of a small alphabet, the PC font's glyphs enlarged and drawn without a background, and labels
// printed in character cells.

#include <string_view>

#include "colour_plan.h"
#include "machine/machine.h"

namespace pinwheel::data {

// How the big letters look. A unit of the alphabet's grid is unitWidth × unitHeight pixels; the
// strokes are 2 × strokeHalfWidth pixels thick across and 2 × strokeHalfHeight down, with round
// ends and joins.
struct BlockLetterStyle {
    int unitWidth = 2;
    int unitHeight = 2;
    double strokeHalfWidth = 1.0;
    double strokeHalfHeight = 1.0;
    int spacing = 2;       // pixels between letters
    int bevel = 0;         // pixels of lit or shaded rim inside a stroke's edge
    Ramp face;             // the face, from the top of a letter to its bottom
    int shine = 0;         // rims facing the upper left
    int shade = 0;         // rims facing the lower right
    int outline = -1;      // drawn around the letters; -1 for none
    int shadow = -1;       // the letters' shadow; -1 for none
    int shadowOffset = 0;  // down and to the right, in pixels
};

// The width of `text` in pixels, without outline and shadow. Letters A..Z, '!' and blanks.
int blockTextWidth(std::string_view text, const BlockLetterStyle& style);
// The height of the letters in pixels, without outline and shadow.
int blockTextHeight(const BlockLetterStyle& style);
// Draws `text` with the top-left corner of its first letter at (left, top).
void drawBlockText(Machine& machine, std::string_view text, int left, int top,
                   const BlockLetterStyle& style);

// Enlarged glyphs of the PC font: only their set pixels are drawn, so the picture shows between
// the strokes; a shadow one pixel down and to the right, unless it is -1.
struct GlyphTextStyle {
    int scaleX = 1;
    int scaleY = 1;
    int colour = 15;
    int shadow = -1;
};
int glyphTextWidth(std::string_view text, const GlyphTextStyle& style);
void drawGlyphText(Machine& machine, std::string_view text, int left, int top,
                   const GlyphTextStyle& style);

// Prints `text` at a text row and column in `colour`, on colour 0 as all printing is.
void printLabel(Machine& machine, int row, int column, int colour, std::string_view text);

}  // namespace pinwheel::data
