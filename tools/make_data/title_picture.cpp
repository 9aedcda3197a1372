/*
 * Paints the title scene onto the machine's screen, layer over layer, and then saves the screen as
 * cards. Each helper plots straight over what the earlier ones left, so the order of calls in
 * makeTitlePicture is the depth order: sky, stars, hills, pinwheel, tiles, lettering. The hill's
 * edge function is shared by the hill and the foot of the pinwheel's stick, so both follow one
 * curve. Colours come from the title ramps, with dithering between neighbouring steps.
 */
#include "title_picture.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "colour_plan.h"
#include "lettering.h"
#include "picture_output.h"
#include "pinwheel_emblem.h"
#include "tiles.h"

namespace pinwheel::data {

namespace {

using namespace title;

constexpr int nameTop = 14;
constexpr Vec2 pinwheelCentre{160.0, 106.0};
constexpr double pinwheelRadius = 46.0;
constexpr int stickHalfWidth = 2;
constexpr int promptTop = 178;

// The hill's top edge: a gentle dome under the pinwheel.
constexpr double hillTop = 150.0;
// 160 columns from the middle the edge lies 0.0011 × 160² ≈ 28 rows lower, at about row 178.
constexpr double hillCurve = 0.0011;
// A farther, darker hill on the right.
constexpr double farHillTop = 136.0;
constexpr double farHillCentre = 262.0;
// Nearly four times as steep as the near hill: at column 200 its edge is at about row 151, level
// with the near one, and further left it is hidden behind it.
constexpr double farHillCurve = 0.0040;

// A fixed-seed generator, so that the sky's stars are the same on every run.
class Scatter {
  public:
    int next(int below) {
        // The state wraps modulo 2^32. The lowest bits of such a generator repeat after very few
        // steps, so next() drops eight of them before taking the remainder; `below` must be
        // positive.
        state_ = state_ * 1'103'515'245u + 12'345u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(below));
    }

  private:
    std::uint32_t state_ = 0x5EED'2024u;
};

double hillEdge(int x) {
    return hillTop + hillCurve * (x - 160.0) * (x - 160.0);
}
double farHillEdge(int x) {
    return farHillTop + farHillCurve * (x - farHillCentre) * (x - farHillCentre);
}

void drawSky(Machine& machine) {
    for (int y = 0; y < surfaceHeight; ++y) {
        // Position down the ramp in sixteenths of a step: 0 in the top row, (size - 1) * 16 in the
        // bottom one. The whole part picks the colour, the remainder sets the dither towards the
        // next one.
        const int along = y * (sky.size - 1) * 16 / (surfaceHeight - 1);
        for (int x = 0; x < surfaceWidth; ++x) {
            const int step = along / 16 + (ditherUp(x, y, along % 16) ? 1 : 0);
            machine.plotPoint({x, y}, sky.at(std::min(step, sky.size - 1)));
        }
    }
}

void drawTwinkles(Machine& machine) {
    constexpr int count = 70;
    constexpr int skyDepth = 140;
    Scatter scatter;
    for (int star = 0; star < count; ++star) {
        // Column, row and brightness come from one sequence, so adding, dropping or reordering a
        // call to next() moves every later star.
        const int x = scatter.next(surfaceWidth);
        const int y = scatter.next(skyDepth);
        const int brightness = scatter.next(twinkle.size);
        machine.plotPoint({x, y}, twinkle.at(brightness));
        // Only the brightest stars get four dimmer arms.
        if (brightness == twinkle.size - 1) {
            machine.plotPoint({x - 1, y}, twinkle.at(1));
            machine.plotPoint({x + 1, y}, twinkle.at(1));
            machine.plotPoint({x, y - 1}, twinkle.at(1));
            machine.plotPoint({x, y + 1}, twinkle.at(1));
        }
    }
}

void drawHills(Machine& machine) {
    for (int x = 0; x < surfaceWidth; ++x) {
        const int farEdge = static_cast<int>(std::lround(farHillEdge(x)));
        // Filled down to the bottom of the screen; the near hill, drawn next in the same column,
        // covers what lies behind it. Stars low in the sky, such as row 138 at column 262, vanish
        // under this fill too.
        for (int y = std::max(farEdge, 0); y < surfaceHeight; ++y) {
            machine.plotPoint({x, y}, y == farEdge ? hill.at(1) : hill.at(0));
        }
        const int edge = static_cast<int>(std::lround(hillEdge(x)));
        for (int y = edge; y < surfaceHeight; ++y) {
            const int depth = y - edge;
            int colour = hill.at(hill.size - 1);
            if (depth >= 2) {
                // Darker with depth, in dithered steps.
                const int along = std::min(depth * 16 / 6, (hill.size - 2) * 16);
                const int step = hill.size - 2 - along / 16 - (ditherUp(x, y, along % 16) ? 1 : 0);
                // Stops at 1, because colour 0 is the far hill's body and the two hills would run
                // together.
                colour = hill.at(std::max(step, 1));
            }
            machine.plotPoint({x, y}, colour);
        }
    }
}

void drawPinwheelOnStick(Machine& machine) {
    const int cx = static_cast<int>(pinwheelCentre.x);
    const int top = static_cast<int>(pinwheelCentre.y);
    // Six rows below the hill's edge (150 + 6 = 156 in the middle), so that the stick looks
    // planted in the ground.
    const int bottom = static_cast<int>(hillEdge(cx)) + 6;
    // Black first over columns 157 to 162; the light, middle and dark strips then cover 158 to 161
    // and leave one black column on either side.
    machine.fillBox({cx - stickHalfWidth - 1, top}, {cx + stickHalfWidth, bottom}, black);
    machine.fillBox({cx - stickHalfWidth, top}, {cx - stickHalfWidth, bottom}, stickLight);
    machine.fillBox({cx - stickHalfWidth + 1, top}, {cx + stickHalfWidth - 2, bottom}, stickMid);
    machine.fillBox({cx + stickHalfWidth - 1, top}, {cx + stickHalfWidth - 1, bottom}, stickDark);
    PinwheelLook look;
    look.radius = pinwheelRadius;
    look.turnDegrees = 20.0;
    // The blades take the ramps of the four tile kinds, so a change to a tile's colours shows here
    // as well.
    look.bladeRamps = {tileRamp(1), tileRamp(4), tileRamp(2), tileRamp(3)};
    look.outline = black;
    look.hubDark = hubDark;
    look.hubLight = hubLight;
    drawPinwheel(machine, pinwheelCentre, look);
}

// Two corners of a tile block on the hill, as the game deals them.
void drawTiles(Machine& machine) {
    struct PlacedTile {
        int kind;
        int left;
        int top;
    };
    // Positions step by the tile size of 16, so neighbours touch. The blocks cover columns 8 to 55
    // and 264 to 311, and the lower row ends at row 199.
    constexpr std::array<PlacedTile, 10> placed = {{
        {1, 8, 168},
        {3, 24, 168},
        {2, 8, 184},
        {4, 24, 184},
        {1, 40, 184},
        {4, 296, 168},
        {2, 280, 184},
        {3, 296, 184},
        {2, 280, 168},
        {1, 264, 184},
    }};
    for (const PlacedTile& tile : placed) {
        drawTile(machine, tile.kind, tile.left, tile.top, tileRamp(tile.kind));
    }
}

void drawName(Machine& machine) {
    BlockLetterStyle style;
    style.unitWidth = 6;
    style.unitHeight = 5;
    style.strokeHalfWidth = 3.0;
    style.strokeHalfHeight = 2.5;  // as thick on the screen as across
    style.spacing = 5;
    style.bevel = 2;
    style.face = letterFace;
    style.shine = letterShine;
    style.shade = letterShade;
    style.outline = letterOutline;
    style.shadow = letterShadow;
    style.shadowOffset = 3;
    // Measured with the finished style, since the width depends on it; setting a field after this
    // would put the name off centre.
    const int width = blockTextWidth("PINWHEEL", style);
    drawBlockText(machine, "PINWHEEL", (surfaceWidth - width) / 2, nameTop, style);
}

void drawPrompt(Machine& machine) {
    GlyphTextStyle words{2, 2, promptText, promptShadow};
    GlyphTextStyle key{2, 2, promptKey, promptShadow};
    // Measures the whole phrase in one style although it is drawn in two. That holds because the
    // styles differ only in the text colour.
    const int width = glyphTextWidth("Press SPACE", words);
    const int left = (surfaceWidth - width) / 2;
    drawGlyphText(machine, "Press ", left, promptTop, words);
    drawGlyphText(machine, "SPACE", left + glyphTextWidth("Press ", words), promptTop, key);
}

}  // namespace

void makeTitlePicture(Machine& machine) {
    machine.clearScreen();
    drawSky(machine);
    drawTwinkles(machine);
    drawHills(machine);
    drawPinwheelOnStick(machine);
    drawTiles(machine);
    drawName(machine);
    drawPrompt(machine);
    writeScreenAsCards(machine, 6);
}

}  // namespace pinwheel::data
