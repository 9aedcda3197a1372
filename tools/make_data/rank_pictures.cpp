/*
 * Draws five round badges and writes each to its own numbered sprite file. makeRankPictures clears
 * the screen and calls drawRankPicture for one number at a time; that starts from badge, lays an
 * icon sketch over it, cuts the result back to the badge's field and plots it at the top left of
 * the screen, from where it is saved. The icon sketches have the full picture size, so they are
 * overlaid at (0, 0). The pinwheel is drawn straight on the machine instead, so it has to come
 * after the plot.
 */
#include "rank_pictures.h"

#include <array>
#include <cmath>
#include <vector>

#include "colour_plan.h"
#include "picture_output.h"
#include "pinwheel_emblem.h"
#include "shading.h"
#include "sketch.h"

namespace pinwheel::data {

namespace {

using namespace game;

// All five are the same size, so that one put in the picture choice covers the one before.
constexpr int pictureWidth = 44;
constexpr int pictureHeight = 36;
constexpr Vec2 badgeCentre{22.0, 18.0};
// Divided by pixelAspect this gives 21.6 / 1.2 = 18 rows, half of pictureHeight, so the badge just
// reaches the top and bottom edges.
constexpr double badgeRadius = 21.6;  // across, in pixel widths
constexpr double rimWidth = 3.2;
// The sine of the rim's steepest slope. It has to stay below 1, because badge takes the root of 1
// - tilt * tilt.
constexpr double rimTilt = 0.85;

// Three colours of a rounded thing lit from the left.
struct Shades {
    int light;
    int mid;
    int shadow;
};

Shades gemShades(Ramp ramp) {
    return {ramp.at(gemLight), ramp.at(gemMid), ramp.at(gemShadow)};
}

int acrossShade(const Shades& shades, double x, double left, double right) {
    const double share = (x - left) / (right - left);
    if (share < 0.34) {
        return shades.light;
    }
    return share < 0.72 ? shades.mid : shades.shadow;
}

// The polygon needs at least one point, since the first one starts the search for the left and
// right ends.
void fillPolygon(Sketch& sketch, std::span<const Vec2> polygon, const Shades& shades) {
    double left = polygon[0].x;
    double right = polygon[0].x;
    for (const Vec2 point : polygon) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
    }
    for (int y = 0; y < sketch.height(); ++y) {
        for (int x = 0; x < sketch.width(); ++x) {
            // The even-odd test is needed here: the crown's body and the bolt have inward corners,
            // which insideConvex cannot handle.
            if (insidePolygon(polygon, pixelCentre(x, y))) {
                sketch.set(x, y, acrossShade(shades, x + 0.5, left, right));
            }
        }
    }
}

void fillDome(Sketch& sketch, Vec2 centre, double radius, const Shades& shades) {
    for (int y = 0; y < sketch.height(); ++y) {
        for (int x = 0; x < sketch.width(); ++x) {
            if (const std::optional<double> light =
                    domeLight(centre, radius, radius / pixelAspect, pixelCentre(x, y))) {
                // Each step covers 0.2 of light: below about 0.55 is shadow, up to about 0.75 mid,
                // above that light.
                const int step = rampStep(*light, 0.35, 0.95, 3);
                sketch.set(x, y, step == 2 ? shades.light : step == 1 ? shades.mid : shades.shadow);
            }
        }
    }
}

// The round badge: a metal rim, rounded and lit from the upper left, around a dark field with a
// soft sheen.
Sketch badge(int picture) {
    const Ramp rim = rimRamp(picture);
    const double rx = badgeRadius;
    const double ry = badgeRadius / pixelAspect;
    const double innerShare = (badgeRadius - rimWidth) / badgeRadius;
    const double rimMiddle = (1.0 + innerShare) / 2.0;
    Sketch sketch(pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            const Vec2 p = pixelCentre(x, y);
            const double nx = (p.x - badgeCentre.x) / rx;
            const double ny = (p.y - badgeCentre.y) / ry;
            const double reach = std::sqrt(nx * nx + ny * ny);
            if (reach > 1.0) {
                continue;
            }
            if (reach < innerShare) {
                // The dome is brightest where its normal points at the light, near (14.6, 9.6),
                // and only pixels above 0.93 around that spot take the lighter colour.
                const std::optional<double> sheen =
                    domeLight(badgeCentre, rx * innerShare, ry * innerShare, p);
                sketch.set(x, y,
                           sheen && *sheen > 0.93 ? badgeFieldLight(picture) : badgeField(picture));
                continue;
            }
            // The tilt runs from -0.85 at the inner edge through 0 in the middle to 0.85 at the
            // outer edge, so the rim slopes both ways. At the upper left the outer edge gets a
            // light of about 0.97 and the inner edge about -0.19; at the lower right it is the
            // other way round.
            const double tilt = rimTilt * (reach - rimMiddle) / (1.0 - rimMiddle);
            const double flat = std::sqrt(1.0 - tilt * tilt);
            const double light = lightOn({nx / reach * tilt, ny / reach * tilt, flat});
            sketch.set(x, y, rim.at(rampStep(light, 0.3, 0.95, rimRampSize)));
        }
    }
    return sketch;
}

Sketch crown() {
    const Shades gold = gemShades(tileRamp(4));
    const Shades band{tileRamp(4).at(gemSparkle), tileRamp(4).at(gemLight), tileRamp(4).at(gemMid)};
    Sketch sketch(pictureWidth, pictureHeight);
    const std::vector<Vec2> body = {{11.5, 27.0}, {10.5, 12.5}, {16.5, 19.5}, {22.0, 9.5},
                                    {27.5, 19.5}, {33.5, 12.5}, {32.5, 27.0}};
    fillPolygon(sketch, body, gold);
    const std::vector<Vec2> rim = {{11.2, 22.5}, {32.8, 22.5}, {32.5, 27.5}, {11.5, 27.5}};
    fillPolygon(sketch, rim, band);
    fillDome(sketch, {10.5, 11.5}, 2.2, band);
    fillDome(sketch, {22.0, 8.5}, 2.4, band);
    fillDome(sketch, {33.5, 11.5}, 2.2, band);
    fillDome(sketch, {16.0, 25.0}, 2.0, gemShades(tileRamp(1)));
    fillDome(sketch, {22.0, 25.0}, 2.0, gemShades(tileRamp(3)));
    fillDome(sketch, {28.0, 25.0}, 2.0, gemShades(tileRamp(2)));
    // Outlined once, after the last shape, so that the line runs round the whole crown and not
    // between its parts.
    sketch.addOutline(black, Neighbours::Four);
    return sketch;
}

Sketch rocket() {
    const Shades hull{snowWhite, rimRamp(2).at(rimMid), hullShadow};
    const Shades red = gemShades(tileRamp(1));
    Sketch sketch(pictureWidth, pictureHeight);
    fillPolygon(sketch, std::vector<Vec2>{{17.5, 17.0}, {11.0, 28.5}, {17.5, 26.5}}, red);
    fillPolygon(sketch, std::vector<Vec2>{{26.5, 17.0}, {33.0, 28.5}, {26.5, 26.5}}, red);
    fillPolygon(sketch,
                std::vector<Vec2>{{17.5, 27.0},
                                  {17.5, 13.0},
                                  {19.0, 8.5},
                                  {22.0, 3.0},
                                  {25.0, 8.5},
                                  {26.5, 13.0},
                                  {26.5, 27.0}},
                hull);
    fillPolygon(sketch, std::vector<Vec2>{{18.8, 9.0}, {22.0, 3.0}, {25.2, 9.0}}, red);
    fillDome(sketch, {22.0, 15.5}, 2.8, {windowShine, windowBlue, windowBlue});
    sketch.addOutline(black, Neighbours::Four);

    // The flame has a sketch of its own because its outline is red. The rocket goes over it
    // already outlined, so the black line covers the red one where they meet.
    Sketch flame(pictureWidth, pictureHeight);
    fillPolygon(flame, std::vector<Vec2>{{18.5, 28.0}, {25.5, 28.0}, {22.0, 34.5}},
                {flameYellow, flameOrange, flameOrange});
    fillPolygon(flame, std::vector<Vec2>{{20.2, 28.0}, {23.8, 28.0}, {22.0, 31.5}},
                {flameYellow, flameYellow, flameYellow});
    flame.addOutline(flameRed, Neighbours::Four);
    flame.overlay(sketch, 0, 0);
    return flame;
}

Sketch pineTree() {
    const Shades needles = gemShades(tileRamp(2));
    const Shades trunk{woodLight, woodLight, woodDark};
    Sketch sketch(pictureWidth, pictureHeight);
    fillPolygon(sketch, std::vector<Vec2>{{20.0, 27.0}, {24.0, 27.0}, {24.0, 31.5}, {20.0, 31.5}},
                trunk);
    constexpr std::array<std::array<double, 3>, 3> tiers = {{
        // apex y, base y, half width of the base
        {{13.5, 27.5, 12.0}},
        {{9.0, 21.0, 9.0}},
        {{5.0, 14.5, 6.0}},
    }};
    // The lowest tier comes first and the next ones cover its top. Each is shaded over its own
    // width, which keeps them apart: column 18 is mid on the lowest tier (8.5 / 24) but light on
    // the highest (2.5 / 12).
    for (const auto& tier : tiers) {
        fillPolygon(sketch,
                    std::vector<Vec2>{
                        {22.0, tier[0]}, {22.0 + tier[2], tier[1]}, {22.0 - tier[2], tier[1]}},
                    needles);
    }
    sketch.addOutline(black, Neighbours::Four);
    // A little star on the top.
    const Ramp star = starRamp(3);
    sketch.set(21, 3, star.at(starBright));
    sketch.set(22, 3, star.at(starBright));
    sketch.set(21, 2, star.at(starLight));
    sketch.set(22, 2, star.at(starLight));
    sketch.set(20, 3, star.at(starMid));
    sketch.set(23, 3, star.at(starMid));
    return sketch;
}

// Snow on the ground and a few stars in the night sky behind the tree.
void addWinterNight(Sketch& field) {
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            const double dx = (x + 0.5 - 22.0) / 17.0;
            const double dy = (y + 0.5 - 35.0) / 5.5;
            // Only pixels of the plain field colour turn to snow, so this has to run before the
            // tree is laid over the field.
            if (dx * dx + dy * dy <= 1.0 && field.at(x, y) == badgeField(4)) {
                field.set(x, y, y < 31 ? snowWhite : hullShadow);
            }
        }
    }
    constexpr std::array<std::array<int, 2>, 5> skyStars = {
        {{{9, 12}}, {{12, 7}}, {{33, 8}}, {{35, 15}}, {{30, 4}}}};
    for (const auto& at : skyStars) {
        field.set(at[0], at[1], snowWhite);
    }
}

Sketch lightningBolt() {
    const Ramp star = starRamp(3);
    Sketch sketch(pictureWidth, pictureHeight);
    fillPolygon(sketch,
                std::vector<Vec2>{{26.0, 3.0},
                                  {13.0, 20.5},
                                  {20.5, 20.5},
                                  {16.0, 34.0},
                                  {31.5, 14.5},
                                  {23.8, 14.5},
                                  {30.0, 3.0}},
                {star.at(starBright), star.at(starLight), star.at(starMid)});
    sketch.addOutline(black, Neighbours::Four);
    // The black pixels count as set by now, so this second ring lands outside the first.
    sketch.addOutline(badgeFieldLight(5), Neighbours::Four);
    return sketch;
}

void drawPinwheelOnStick(Machine& machine) {
    machine.fillBox({21, 18}, {21, 33}, woodLight);
    machine.fillBox({22, 18}, {22, 33}, woodDark);
    machine.drawLine({20, 18}, {20, 33}, black);
    machine.drawLine({23, 18}, {23, 33}, black);
    PinwheelLook look;
    look.radius = 12.5;
    look.turnDegrees = 10.0;
    look.bladeRamps = {tileRamp(1), tileRamp(4), tileRamp(2), tileRamp(3)};
    look.outline = black;
    look.hubDark = hubDark;
    look.hubLight = hubLight;
    drawPinwheel(machine, {22.0, 15.5}, look);
}

void drawRankPicture(Machine& machine, int picture) {
    Sketch field = badge(picture);
    switch (picture) {
        case 1:
            field.overlay(crown(), 0, 0);
            break;
        case 2:
            field.overlay(rocket(), 0, 0);
            break;
        case 4:
            addWinterNight(field);
            field.overlay(pineTree(), 0, 0);
            break;
        case 5:
            field.overlay(lightningBolt(), 0, 0);
            break;
        default:
            break;
    }
    // The icons reach to the rim but never over it.
    Sketch clipped = badge(picture);
    // The second badge acts as a stencil: where it shows one of the two field colours the composed
    // picture is copied in, elsewhere its own rim or empty corner stays. The test goes by colour,
    // so no rim step may share a field colour.
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            if (clipped.at(x, y) == badgeField(picture) ||
                clipped.at(x, y) == badgeFieldLight(picture)) {
                clipped.set(x, y, field.at(x, y));
            }
        }
    }
    plotSketch(machine, clipped, 0, 0);
    // drawPinwheel plots on the machine, so the stencil above has no effect on the stick and the
    // blades.
    if (picture == 3) {
        drawPinwheelOnStick(machine);
    }
}

}  // namespace

void makeRankPictures(Machine& machine) {
    for (int picture = 1; picture <= rankPictures; ++picture) {
        // The corners outside the badge are not plotted, so without this they would keep what the
        // screen held before.
        machine.clearScreen();
        drawRankPicture(machine, picture);
        writeScreenPicture(machine, 0, 0, pictureWidth, pictureHeight, starRoomWords,
                           numberedName("scout", picture, ".spr"));
    }
}

}  // namespace pinwheel::data
