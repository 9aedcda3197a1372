/*
 * Draws text by three routes. Block letters are shaded pixel by pixel from their distance to the
 * stroke centre lines, gathered in one sketch, given outline and shadow there and plotted
 * together. Font glyphs also pass through a sketch, each set bit enlarged to a rectangle, while
 * labels go straight to the machine's text printing. Block letter measuring and drawing share the
 * same size functions, so the two agree on where each letter falls.
 */
#include "lettering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sketch.h"
#include "stroke_alphabet.h"
#include "text/glyphs.h"

namespace pinwheel::data {

namespace {

constexpr int glyphPixels = 8;
// A rim pixel faces the light (or away from it) when its direction out of the stroke leans this
// much towards the upper left (or the lower right).
constexpr double rimLean = 0.38;

// The centre lines sit half a stroke inside the letter's box on both sides: 4 units at 2 pixels
// each with a half width of 1.0 make 4 × 2 + 2 = 10 pixels.
int letterPixelWidth(const StrokeLetter& letter, const BlockLetterStyle& style) {
    return static_cast<int>(
        std::lround(letter.width * style.unitWidth + 2 * style.strokeHalfWidth));
}

// The nearest stroke to a point, measured with the strokes' half thicknesses as unit lengths, so
// that 1 is a stroke's edge; and the direction from the stroke out to the point.
struct StrokeDistance {
    double distance = 1e9;
    Vec2 outwards;
};

// Projects p onto the segment and clamps to its ends, so points beyond an end are measured to that
// end, which gives the strokes round ends and joins. `length` holds the squared length, as the
// projection needs; two equal points count as a dot.
void nearerSegment(StrokeDistance& nearest, Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab{b.x - a.x, b.y - a.y};
    const double length = ab.x * ab.x + ab.y * ab.y;
    const double along =
        length == 0.0 ? 0.0
                      : std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length, 0.0, 1.0);
    const Vec2 out{p.x - (a.x + ab.x * along), p.y - (a.y + ab.y * along)};
    const double distance = std::sqrt(out.x * out.x + out.y * out.y);
    if (distance < nearest.distance) {
        nearest = {distance, out};
    }
}

// Draws a letter's strokes into the colour grid, the letter's top-left pixel at (left, top).
void markLetter(Sketch& letters, const StrokeLetter& letter, int left, int top,
                const BlockLetterStyle& style) {
    // Dividing by the half thicknesses turns an elliptical pen into a circle of radius 1, so one
    // distance test serves both directions. Neither may be zero.
    const double hw = style.strokeHalfWidth;
    const double hh = style.strokeHalfHeight;
    // In stroke units: x over the half width, y over the half height.
    const auto unitPoint = [&](Vec2 grid) {
        return Vec2{(left + hw + grid.x * style.unitWidth) / hw,
                    (top + hh + grid.y * style.unitHeight) / hh};
    };
    const int width = letterPixelWidth(letter, style);
    const int height = blockTextHeight(style);
    // A bevel of 1 on a half width of 4 starts the rim at 0.75. Only the half width scales it, so
    // rims on horizontal edges are hh / hw times as deep.
    const double rimStart = 1.0 - style.bevel / hw;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const Vec2 p{(x + 0.5) / hw, (y + 0.5) / hh};
            StrokeDistance nearest;
            for (const std::vector<Vec2>& stroke : letter.strokes) {
                for (std::size_t point = 0; point < stroke.size(); ++point) {
                    // The last point is paired with itself, so a stroke of a single point still
                    // draws a dot.
                    const std::size_t next = std::min(point + 1, stroke.size() - 1);
                    nearerSegment(nearest, p, unitPoint(stroke[point]), unitPoint(stroke[next]));
                }
            }
            if (nearest.distance > 1.0) {
                continue;
            }
            // With 12 face steps and a height of 24, row 13 takes step 13 × 12 / 24 = 6. The face
            // ramp needs at least one step for the clamp's bounds to be valid.
            const int faceStep =
                std::clamp((y - top) * style.face.size / height, 0, style.face.size - 1);
            int colour = style.face.at(faceStep);
            if (style.bevel > 0 && nearest.distance > rimStart) {
                // The cosine of the angle to the upper left: a top edge (0, -1) gives 0.71 and
                // shines, a right edge (1, 0) gives -0.71 and is shaded, and the upper right
                // between them gives 0 and keeps the face colour.
                const double lean = -(nearest.outwards.x + nearest.outwards.y) /
                                    (std::sqrt(2.0) * nearest.distance);
                if (lean > rimLean) {
                    colour = style.shine;
                } else if (lean < -rimLean) {
                    colour = style.shade;
                }
            }
            letters.set(x, y, colour);
        }
    }
}

}  // namespace

int blockTextWidth(std::string_view text, const BlockLetterStyle& style) {
    int width = 0;
    for (const char character : text) {
        width += letterPixelWidth(strokeLetter(character), style) + style.spacing;
    }
    // No gap follows the last letter, and empty text must not come out as a negative width.
    return text.empty() ? 0 : width - style.spacing;
}

int blockTextHeight(const BlockLetterStyle& style) {
    return static_cast<int>(
        std::lround(letterUnitsHigh * style.unitHeight + 2 * style.strokeHalfHeight));
}

void drawBlockText(Machine& machine, std::string_view text, int left, int top,
                   const BlockLetterStyle& style) {
    // The letters are laid out inside a margin that leaves room for the outline and the shadow.
    const int margin = 1 + style.shadowOffset;
    const int width = blockTextWidth(text, style) + 2 * margin;
    const int height = blockTextHeight(style) + 2 * margin;
    Sketch letters(width, height);
    int x = margin;
    for (const char character : text) {
        const StrokeLetter& letter = strokeLetter(character);
        markLetter(letters, letter, x, margin, style);
        x += letterPixelWidth(letter, style) + style.spacing;
    }
    // Outlining comes before the shadow is taken, so the shadow includes the outline and is not
    // outlined itself.
    if (style.outline >= 0) {
        letters.addOutline(style.outline, Neighbours::Eight);
    }
    if (style.shadow >= 0) {
        Sketch shadow(width, height);
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                if (letters.isSet(px - style.shadowOffset, py - style.shadowOffset)) {
                    shadow.set(px, py, style.shadow);
                }
            }
        }
        shadow.overlay(letters, 0, 0);
        letters = shadow;
    }
    // Taking the margin off again puts the first letter itself, not its outline, at (left, top).
    plotSketch(machine, letters, left - margin, top - margin);
}

int glyphTextWidth(std::string_view text, const GlyphTextStyle& style) {
    return static_cast<int>(text.size()) * glyphPixels * style.scaleX;
}

void drawGlyphText(Machine& machine, std::string_view text, int left, int top,
                   const GlyphTextStyle& style) {
    // The extra column and row hold the shadow of the last pixels.
    const int width = glyphTextWidth(text, style) + 1;
    const int height = glyphPixels * style.scaleY + 1;
    Sketch shape(width, height);
    for (std::size_t index = 0; index < text.size(); ++index) {
        // The cast keeps codes above 127 from turning negative where char is signed.
        const GlyphRows& rows = glyph(static_cast<std::uint8_t>(text[index]));
        for (int row = 0; row < glyphPixels; ++row) {
            for (int bit = 0; bit < glyphPixels; ++bit) {
                // The highest bit is the leftmost pixel: bit 0 tests 0x80, bit 7 tests 0x01.
                if ((rows[static_cast<std::size_t>(row)] & (0x80 >> bit)) == 0) {
                    continue;
                }
                for (int y = 0; y < style.scaleY; ++y) {
                    for (int x = 0; x < style.scaleX; ++x) {
                        const int column = static_cast<int>(index) * glyphPixels + bit;
                        shape.set(column * style.scaleX + x, row * style.scaleY + y, style.colour);
                    }
                }
            }
        }
    }
    if (style.shadow >= 0) {
        Sketch shadowed(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (shape.isSet(x - 1, y - 1)) {
                    shadowed.set(x, y, style.shadow);
                }
            }
        }
        shadowed.overlay(shape, 0, 0);
        shape = shadowed;
    }
    plotSketch(machine, shape, left, top);
}

void printLabel(Machine& machine, int row, int column, int colour, std::string_view text) {
    machine.setTextColour(colour);
    machine.setCursor(row, column);
    machine.printText(text, LineEnd::No);
}

}  // namespace pinwheel::data
