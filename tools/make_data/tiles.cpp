/*
 * Draws one tile per kind, a bevelled plate with a cut gem on it, and saves each as a sprite.
 * makeTiles sets the tiles side by side on one cleared screen; drawTile paints the plate first and
 * then plots the gem over it, whose empty pixels let the plate show. gemOfKind picks the gem's
 * outline and gemSketch shades it.
 */
#include "tiles.h"

#include <array>

#include "picture_output.h"
#include "shading.h"
#include "sketch.h"

namespace pinwheel::data {

namespace {

constexpr int last = tileSize - 1;
constexpr Vec2 tileCentre{8.0, 8.0};
constexpr double tableScale = 0.45;
constexpr double gemHeight = 2.6;
// Light values between which the gem's three shades are spread.
constexpr double gemDarkest = 0.3;
// Above the largest possible light of 1, which narrows the brightest shade: it starts at 0.8, mid
// at 0.55.
constexpr double gemBrightest = 1.05;
constexpr int gemShades = 3;

std::vector<Vec2> roundGirdle() {
    constexpr int sides = 12;
    constexpr double radius = 5.7;
    std::vector<Vec2> girdle;
    for (int side = 0; side < sides; ++side) {
        girdle.push_back(onScreenCircle(tileCentre, radius, 15.0 + 30.0 * side));
    }
    return girdle;
}

// The centre is a third of the height above the base, so it lies below tileCentre to keep the
// triangle near the tile's middle: its tip is at 3.2 and its base at 11.7.
std::vector<Vec2> triangleGirdle() {
    constexpr Vec2 centre{8.0, 8.9};
    constexpr double radius = 6.8;
    return {onScreenCircle(centre, radius, 0.0), onScreenCircle(centre, radius, 120.0),
            onScreenCircle(centre, radius, 240.0)};
}

std::vector<Vec2> diamondGirdle() {
    return {{8.0, 2.2}, {13.6, 8.0}, {8.0, 13.8}, {2.4, 8.0}};
}

std::vector<Vec2> squareGirdle() {
    return {{2.8, 3.5}, {13.2, 3.5}, {13.2, 12.5}, {2.8, 12.5}};
}

CutGem gemOfKind(int kind) {
    std::vector<Vec2> girdle;
    Vec2 centre = tileCentre;
    switch (kind) {
        case 1:
            girdle = roundGirdle();
            break;
        case 2:
            girdle = triangleGirdle();
            // The table has to shrink towards the triangle's own centre, the same point as in
            // triangleGirdle.
            centre = {8.0, 8.9};
            break;
        case 3:
            girdle = diamondGirdle();
            break;
        default:
            girdle = squareGirdle();
            break;
    }
    const std::vector<Vec2> table = shrunkTowards(girdle, centre, tableScale);
    return {girdle, table, gemHeight};
}

void drawPlate(Machine& machine, int left, int top, Ramp ramp) {
    machine.fillBox({left, top}, {left + last, top + last}, ramp.at(tileOutline));
    machine.fillBox({left + 1, top + 1}, {left + last - 1, top + last - 1}, ramp.at(plateFace));
    // The four bevel lines share no pixel; the top right and bottom left corners are light.
    machine.drawLine({left + 1, top + 1}, {left + last - 1, top + 1}, ramp.at(plateLight));
    machine.drawLine({left + 1, top + 2}, {left + 1, top + last - 1}, ramp.at(plateLight));
    machine.drawLine({left + 2, top + last - 1}, {left + last - 1, top + last - 1},
                     ramp.at(plateShadow));
    machine.drawLine({left + last - 1, top + 2}, {left + last - 1, top + last - 2},
                     ramp.at(plateShadow));
}

Sketch gemSketch(int kind, Ramp ramp) {
    const CutGem gem = gemOfKind(kind);
    Sketch sketch(tileSize, tileSize);
    int sparkleX = -1;
    int sparkleY = -1;
    for (int y = 0; y < tileSize; ++y) {
        for (int x = 0; x < tileSize; ++x) {
            const std::optional<double> light = lightOnGem(gem, pixelCentre(x, y));
            if (!light) {
                continue;
            }
            // On the square gem the right facet gets a light of 0.27 and step 0, the table 0.73
            // and step 1, the left facet 0.81 and step 2.
            const int step = rampStep(*light, gemDarkest, gemBrightest, gemShades);
            sketch.set(x, y, ramp.at(gemShadow + step));
            // The glint sits on the table's corner nearest the light.
            if (insideConvex(gem.table, pixelCentre(x, y)) &&
                (sparkleX < 0 || x + y < sparkleX + sparkleY)) {
                sparkleX = x;
                sparkleY = y;
            }
        }
    }
    // If no table pixel was found both are still -1, and set ignores that point.
    sketch.set(sparkleX, sparkleY, ramp.at(gemSparkle));
    sketch.addOutline(ramp.at(tileOutline), Neighbours::Four);
    return sketch;
}

}  // namespace

void drawTile(Machine& machine, int kind, int left, int top, Ramp ramp) {
    drawPlate(machine, left, top, ramp);
    plotSketch(machine, gemSketch(kind, ramp), left, top);
}

void makeTiles(Machine& machine) {
    machine.clearScreen();
    for (int kind = 1; kind <= tileKinds; ++kind) {
        const int left = tileSize * (kind - 1);
        drawTile(machine, kind, left, 0, game::tileRamp(kind));
        writeScreenPicture(machine, left, 0, tileSize, tileSize, tileSlotWords,
                           numberedName("tile", kind, ".spr"));
    }
}

}  // namespace pinwheel::data
