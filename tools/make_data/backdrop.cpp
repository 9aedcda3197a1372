#include "backdrop.h"

#include <array>

#include "colour_plan.h"
#include "lettering.h"
#include "picture_output.h"
#include "pinwheel_emblem.h"

namespace pinwheel::data {

namespace {

using namespace game;

constexpr int screenRight = surfaceWidth - 1;
constexpr int screenBottom = surfaceHeight - 1;

// The playfield: 10 × 10 cells of 16 pixels from (32, 16).
constexpr int cellPixels = 16;
constexpr int cellsAcross = 10;
constexpr int playfieldLeft = 32;
constexpr int playfieldTop = 16;
constexpr int playfieldRight = playfieldLeft + cellsAcross * cellPixels - 1;  // 191
constexpr int playfieldBottom = playfieldTop + cellsAcross * cellPixels - 1;  // 175
constexpr int frameRings = 5;

// The time bar fills x 2..6, y 2..100. Its progress line is also drawn just above and below the
// bar (y 0..1 at the start of a turn, up to y 110 when a short turn ends early), and those rows
// are never repainted, so the well's channel runs from the top edge down to y 110 in the colour
// of the emptied bar, and nothing there can be spoilt.
constexpr int barLeft = 2;
constexpr int barRight = 6;
constexpr int barTop = 2;
constexpr int barBottom = 100;
constexpr int channelBottom = 110;
constexpr int gaugeLeft = 10;
constexpr int gaugeStep = 10;

// The status line: text row 2, columns 31..39; its labels go in row 3 beneath.
constexpr int statusPlateLeft = 236;
constexpr int statusPlateTop = 4;
constexpr int statusPlateRight = 315;
constexpr int statusPlateBottom = 27;
constexpr int statusLabelRow = 3;
constexpr int scoreLabelColumn = 32;
constexpr int levelLabelColumn = 38;

// The side panel right of the playfield, beyond every star flight's path (x ≤ 206).
constexpr int panelCentreX = 262;
constexpr int nameTop = 40;
constexpr Vec2 emblemCentre{262.0, 84.0};
constexpr double emblemRadius = 17.0;
constexpr int keysPlateLeft = 220;
constexpr int keysPlateTop = 116;
constexpr int keysPlateRight = 307;
constexpr int keysPlateBottom = 179;  // level with the playfield's frame
constexpr int keysColumn = 29;
constexpr int firstKeyRow = 16;
constexpr int keyRowStep = 2;
constexpr int keyNameWidth = 6;

// Lines along the four edges of a rectangle: the upper and left in one colour, the lower and
// right in another, so that it looks raised (light first) or sunk (dark first).
void bevelBox(Machine& machine, int left, int top, int right, int bottom, int upperLeft,
              int lowerRight) {
    machine.drawLine({left, top}, {right, top}, upperLeft);
    machine.drawLine({left, top}, {left, bottom}, upperLeft);
    machine.drawLine({left + 1, bottom}, {right, bottom}, lowerRight);
    machine.drawLine({right, top + 1}, {right, bottom}, lowerRight);
}

// The ground: a steel plate that darkens gently towards the bottom of the screen.
void drawGround(Machine& machine) {
    constexpr std::array<int, 3> shades = {backdropLight, backdropBase, backdropDark};
    constexpr int legs = static_cast<int>(shades.size()) - 1;
    for (int y = 0; y <= screenBottom; ++y) {
        const int along = y * legs * 16 / (screenBottom + 1);  // sixteenths of a leg
        const int leg = along / 16;
        const int share = along % 16;
        for (int x = 0; x <= screenRight; ++x) {
            const bool lower = ditherUp(x, y, share);
            machine.plotPoint({x, y}, shades[static_cast<std::size_t>(lower ? leg + 1 : leg)]);
        }
    }
}

void drawCellSlot(Machine& machine, int left, int top) {
    const int right = left + cellPixels - 1;
    const int bottom = top + cellPixels - 1;
    machine.fillBox({left + 1, top + 1}, {right - 1, bottom - 1}, slotFloor);
    bevelBox(machine, left, top, right, bottom, deepShadow, slotRim);
}

void drawPlayfield(Machine& machine) {
    // A raised steel frame, lit from the upper left, with a groove on each side.
    constexpr std::array<std::array<int, 2>, frameRings> rings = {{
        {{deepShadow, deepShadow}},
        {{frameShine, frameShadow}},
        {{frameLight, frameMid}},
        {{frameMid, frameShadow}},
        {{deepShadow, deepShadow}},
    }};
    for (int ring = 0; ring < frameRings; ++ring) {
        const int inset = frameRings - ring;
        bevelBox(machine, playfieldLeft - inset, playfieldTop - inset, playfieldRight + inset,
                 playfieldBottom + inset, rings[static_cast<std::size_t>(ring)][0],
                 rings[static_cast<std::size_t>(ring)][1]);
    }
    for (int row = 0; row < cellsAcross; ++row) {
        for (int column = 0; column < cellsAcross; ++column) {
            drawCellSlot(machine, playfieldLeft + cellPixels * column,
                         playfieldTop + cellPixels * row);
        }
    }
}

void drawTimeBarWell(Machine& machine) {
    machine.fillBox({barLeft, 0}, {barRight, channelBottom}, timeBarEmpty);
    machine.drawLine({barLeft - 1, 0}, {barLeft - 1, channelBottom + 1}, wellRim);
    machine.drawLine({barRight + 1, 0}, {barRight + 1, channelBottom + 1}, wellRim);
    machine.drawLine({barLeft, channelBottom + 1}, {barRight, channelBottom + 1}, wellRim);
    machine.drawLine({barLeft - 2, 0}, {barLeft - 2, channelBottom + 2}, deepShadow);
    machine.drawLine({barRight + 2, 0}, {barRight + 2, channelBottom + 2}, slotRim);
    machine.drawLine({barLeft - 1, channelBottom + 2}, {barRight + 1, channelBottom + 2}, slotRim);
    // A gauge beside it: a tick every tenth of the bar, longer ones at the ends and the middle.
    for (int y = barTop; y <= barBottom; y += gaugeStep) {
        const int length = (y - barTop) % (5 * gaugeStep) == 0 ? 3 : 2;
        machine.drawLine({gaugeLeft, y}, {gaugeLeft + length - 1, y}, gaugeTick);
    }
    machine.drawLine({gaugeLeft, barBottom}, {gaugeLeft + 2, barBottom}, gaugeTick);
}

void drawPlate(Machine& machine, int left, int top, int right, int bottom) {
    machine.fillBox({left, top}, {right, bottom}, black);
    bevelBox(machine, left - 1, top - 1, right + 1, bottom + 1, deepShadow, slotRim);
}

void drawStatusPlate(Machine& machine) {
    drawPlate(machine, statusPlateLeft, statusPlateTop, statusPlateRight, statusPlateBottom);
    printLabel(machine, statusLabelRow, scoreLabelColumn, labelDim, "SCORE");
    printLabel(machine, statusLabelRow, levelLabelColumn, labelDim, "LV");
}

void drawName(Machine& machine) {
    BlockLetterStyle style;
    style.unitWidth = 2;
    style.unitHeight = 2;
    style.strokeHalfWidth = 1.0;
    style.strokeHalfHeight = 1.0;
    style.spacing = 2;
    style.bevel = 0;  // strokes two pixels thick show their face best unshaded
    style.face = letterFace;
    style.shine = letterShine;
    style.shade = letterShade;
    style.outline = deepShadow;
    style.shadow = black;
    style.shadowOffset = 1;
    const int width = blockTextWidth("PINWHEEL", style);
    drawBlockText(machine, "PINWHEEL", panelCentreX - width / 2, nameTop, style);

    PinwheelLook look;
    look.radius = emblemRadius;
    look.bladeRamps = {tileRamp(1), tileRamp(4), tileRamp(2), tileRamp(3)};
    look.outline = deepShadow;
    look.hubDark = hubDark;
    look.hubLight = hubLight;
    drawPinwheel(machine, emblemCentre, look);
}

void drawKeys(Machine& machine) {
    drawPlate(machine, keysPlateLeft, keysPlateTop, keysPlateRight, keysPlateBottom);
    struct KeyLine {
        std::string_view key;
        std::string_view action;
    };
    // The arrows are the font's glyphs 24..27: up, down, right, left.
    constexpr std::array<KeyLine, 4> lines = {{
        {"\x18\x19\x1b\x1a", "move"},
        {"SPACE", "turn"},
        {"ENTER", "done"},
        {"ESC", "quit"},
    }};
    int row = firstKeyRow;
    for (const KeyLine& line : lines) {
        printLabel(machine, row, keysColumn, keyName, line.key);
        printLabel(machine, row, keysColumn + keyNameWidth, keyAction, line.action);
        row += keyRowStep;
    }
}

}  // namespace

void makeBackdrop(Machine& machine) {
    machine.clearScreen();
    drawGround(machine);
    drawPlayfield(machine);
    drawTimeBarWell(machine);
    drawStatusPlate(machine);
    drawName(machine);
    drawKeys(machine);
    writeScreenAsCards(machine, 1);
}

}  // namespace pinwheel::data
