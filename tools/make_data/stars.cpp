/*
 * Draws a five-pointed star for each stage and writes it twice, as a picture and as a mask.
 * starSketch looks up the stage's size in shapes, builds a faceted gem with starGem, shades it
 * pixel by pixel and layers rays, body and sparkles in that order. makeStars plots the sketch,
 * saves it, then paints the mask over the same screen area from the same sketch, so the two match
 * pixel for pixel.
 */
#include "stars.h"

#include <array>
#include <cmath>
#include <numbers>

#include "colour_plan.h"
#include "picture_output.h"
#include "shading.h"
#include "sketch.h"

namespace pinwheel::data {

namespace {

constexpr int points = 5;
constexpr double pointDegrees = 360.0 / points;
constexpr double notchShare = 0.46;  // the notches' distance from the centre, to the tips'
constexpr double ridgeShare = 0.45;  // the centre's height over the tips, to their distance
constexpr double starDarkest = 0.05;
constexpr double starBrightest = 1.0;
constexpr int starShades = 4;  // shadow, mid, light, bright
constexpr int maskOpaque = 0;
constexpr int maskTransparent = 255;

struct StarShape {
    int width;
    int height;
    double radius;  // centre to tip, in pixel widths
    bool rays;      // thin rays out to the picture's edges
    bool sparkles;  // four glints on the diagonals
};

// Stage 1 fits one cell's lane; stage 5 spreads over two.
constexpr std::array<StarShape, starStages> shapes = {{
    {15, 13, 6.6, false, false},
    {19, 16, 8.4, false, false},
    {23, 21, 10.2, false, true},
    {27, 25, 11.8, true, true},
    {31, 31, 13.2, true, true},
}};

// Ten corners, 36 degrees apart, alternate between tips and notches, starting with a tip straight
// up. For radius 13.2 the notches are about 6.1 from the centre.
CutGem starGem(Vec2 centre, double radius) {
    CutGem gem;
    for (int corner = 0; corner < 2 * points; ++corner) {
        const bool tip = corner % 2 == 0;
        gem.girdle.push_back(
            onScreenCircle(centre, tip ? radius : radius * notchShare, corner * pointDegrees / 2));
    }
    // A scale of 0 puts all table points on the centre, so each facet is a triangle that rises to
    // one peak.
    gem.table = shrunkTowards(gem.girdle, centre, 0.0);
    gem.height = radius * ridgeShare;
    return gem;
}

void addRays(Sketch& sketch, Vec2 centre, const StarShape& shape, Ramp ramp) {
    const int cx = static_cast<int>(std::floor(centre.x));
    const int cy = static_cast<int>(std::floor(centre.y));
    // Out to the picture's edges; the outer third dimmer.
    const int across = shape.width / 2;
    const int down = shape.height / 2;
    for (int d = 1; d <= across; ++d) {
        // Stage 4 is 27 wide, so across is 13 and the pixels from d = 9 on are the dimmer ones.
        const int colour = ramp.at(d > across * 2 / 3 ? starMid : starBright);
        sketch.set(cx - d, cy, colour);
        sketch.set(cx + d, cy, colour);
    }
    for (int d = 1; d <= down; ++d) {
        const int colour = ramp.at(d > down * 2 / 3 ? starMid : starBright);
        sketch.set(cx, cy - d, colour);
        sketch.set(cx, cy + d, colour);
    }
}

void addSparkles(Sketch& sketch, Vec2 centre, const StarShape& shape, Ramp ramp) {
    const std::array<double, 4> directions = {45.0, 135.0, 225.0, 315.0};
    for (const double degrees : directions) {
        const Vec2 at = onScreenCircle(centre, shape.radius * 0.95, degrees);
        const int x = static_cast<int>(std::floor(at.x));
        const int y = static_cast<int>(std::floor(at.y));
        sketch.set(x, y, ramp.at(starCore));
        sketch.set(x - 1, y, ramp.at(starLight));
        sketch.set(x + 1, y, ramp.at(starLight));
        sketch.set(x, y - 1, ramp.at(starLight));
        sketch.set(x, y + 1, ramp.at(starLight));
    }
}

Sketch starSketch(int stage) {
    // Stages count from 1, the table from 0, so the stage has to be in 1 to starStages.
    const StarShape& shape = shapes[static_cast<std::size_t>(stage) - 1];
    const Ramp ramp = game::starRamp(stage);
    // The centre sits so that the top tip and the two lower tips are equally far from the edges.
    const double bodyHeight =
        shape.radius * (1.0 + std::cos(pointDegrees / 2 * std::numbers::pi / 180.0)) / pixelAspect;
    // In stage 1 the body is 6.6 * 1.809 / 1.2, about 9.95 rows high, which puts the centre at
    // 1.53 + 5.5 = 7.03 and leaves about 1.5 rows above and below for the outline.
    const Vec2 centre{shape.width / 2.0,
                      (shape.height - bodyHeight) / 2.0 + shape.radius / pixelAspect};
    const CutGem gem = starGem(centre, shape.radius);

    Sketch body(shape.width, shape.height);
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            if (const std::optional<double> light = lightOnGem(gem, pixelCentre(x, y))) {
                const int step = rampStep(*light, starDarkest, starBrightest, starShades);
                // This needs the four shades to follow starShadow one after another in the ramp.
                body.set(x, y, ramp.at(starShadow + step));
            }
        }
    }
    body.set(static_cast<int>(centre.x), static_cast<int>(centre.y), ramp.at(starCore));
    // Outlined before the rays come in, so the line runs round the body alone and crosses the
    // rays.
    body.addOutline(ramp.at(starOutline), Neighbours::Four);

    Sketch star(shape.width, shape.height);
    if (shape.rays) {
        addRays(star, centre, shape, ramp);
    }
    star.overlay(body, 0, 0);
    if (shape.sparkles) {
        addSparkles(star, centre, shape, ramp);
    }
    return star;
}

}  // namespace

void makeStars(Machine& machine) {
    for (int stage = 1; stage <= starStages; ++stage) {
        const Sketch star = starSketch(stage);
        machine.clearScreen();
        plotSketch(machine, star, 0, 0);
        writeScreenPicture(machine, 0, 0, star.width(), star.height(), starRoomWords,
                           numberedName("star", stage, ".spr"));
        // The sprite is saved by now, so its screen area can be reused. The mask goes by isSet and
        // not by colour, so a set pixel of colour 0 is still opaque.
        machine.fillBox({0, 0}, {star.width() - 1, star.height() - 1}, maskTransparent);
        for (int y = 0; y < star.height(); ++y) {
            for (int x = 0; x < star.width(); ++x) {
                if (star.isSet(x, y)) {
                    machine.plotPoint({x, y}, maskOpaque);
                }
            }
        }
        writeScreenPicture(machine, 0, 0, star.width(), star.height(), starRoomWords,
                           numberedName("star", stage, ".spm"));
    }
}

}  // namespace pinwheel::data
