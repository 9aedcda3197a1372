// The game's palette and the title picture's palette, entry by entry.

#include "palettes.h"

#include <array>
#include <cmath>

#include "colour_plan.h"

namespace pinwheel::data {

namespace {

constexpr int channel = 1;
constexpr int componentMax = 63;

// One colour, 6-bit components.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Entry n occupies bytes 3n to 3n + 2, so entry 216 starts at byte 648. Nothing is clamped here:
// components must already lie in 0..63.
void put(Palette& palette, int entry, Rgb colour) {
    palette[3 * entry] = static_cast<std::uint8_t>(colour.red);
    palette[3 * entry + 1] = static_cast<std::uint8_t>(colour.green);
    palette[3 * entry + 2] = static_cast<std::uint8_t>(colour.blue);
}

// `colours` must hold at least as many colours as the ramp has entries, since the ramp's size
// alone ends the loop.
void putRamp(Palette& palette, Ramp ramp, std::span<const Rgb> colours) {
    for (int step = 0; step < ramp.size; ++step) {
        put(palette, ramp.at(step), colours[static_cast<std::size_t>(step)]);
    }
}

// Works in both directions, with share 0 giving `from` and share 1 giving `to`: from 10 to 22 with
// share 0.25 gives 13.
int mix(int from, int to, double share) {
    return static_cast<int>(std::lround(from + (to - from) * share));
}

// Fills a ramp by straight steps through the given colours, spread evenly over its entries.
void putGradient(Palette& palette, Ramp ramp, std::span<const Rgb> stops) {
    // Needs at least two stops, and a ramp of at least two entries because the position is divided
    // by size - 1.
    const int legs = static_cast<int>(stops.size()) - 1;
    for (int step = 0; step < ramp.size; ++step) {
        const double along = static_cast<double>(step) * legs / (ramp.size - 1);
        // The last step lands exactly on the final stop, where no further leg begins, so it is
        // held in the last leg with share 1. For 40 entries and 5 stops, step 10 lies at about
        // 1.03, just into leg 1, while step 39 lies at 4.0 and becomes leg 3 with share 1.
        const int leg = std::min(static_cast<int>(along), legs - 1);
        const double share = along - leg;
        const Rgb& from = stops[static_cast<std::size_t>(leg)];
        const Rgb& to = stops[static_cast<std::size_t>(leg) + 1];
        put(palette, ramp.at(step),
            {mix(from.red, to.red, share), mix(from.green, to.green, share),
             mix(from.blue, to.blue, share)});
    }
}

// Hue 0..1 around the colour circle, saturation and value 0..1.
Rgb fromHsv(double hue, double saturation, double value) {
    // The circle is cut into six sectors, and the fraction within a sector moves one component
    // while the other two stay at `value` and p. Hue 0.25 with saturation 0.85 and value 1 lies at
    // 1.5: sector 1, with q = 0.575 and p = 0.15, which gives the components 36, 63, 9. A hue of 1
    // wraps round to 0.
    const double sector = std::fmod(hue, 1.0) * 6.0;
    const int whole = static_cast<int>(sector);
    const double part = sector - whole;
    const double p = value * (1.0 - saturation);
    const double q = value * (1.0 - saturation * part);
    const double t = value * (1.0 - saturation * (1.0 - part));
    // These starting values are already the answer for sector 0, which therefore falls through to
    // the default case.
    double r = value;
    double g = t;
    double b = p;
    switch (whole) {
        case 1:
            r = q, g = value, b = p;
            break;
        case 2:
            r = p, g = value, b = t;
            break;
        case 3:
            r = p, g = q, b = value;
            break;
        case 4:
            r = t, g = p, b = value;
            break;
        case 5:
            r = value, g = p, b = q;
            break;
        default:
            break;
    }
    const auto component = [](double unit) {
        return static_cast<int>(std::lround(unit * componentMax));
    };
    return {component(r), component(g), component(b)};
}

// Ruby, emerald, sapphire, gold: plate outline, shadow, face, light; gem shadow, mid, light,
// sparkle. The four differ in lightness too (gold lightest, ruby and sapphire darkest).
constexpr std::array<std::array<Rgb, tileRampSize>, tileKinds> tileColours = {{
    {{{10, 1, 3},
      {18, 3, 6},
      {27, 6, 9},
      {39, 13, 16},
      {38, 3, 6},
      {56, 10, 11},
      {63, 32, 28},
      {63, 57, 54}}},
    {{{1, 8, 3},
      {3, 14, 6},
      {5, 22, 9},
      {12, 33, 16},
      {5, 34, 10},
      {16, 52, 19},
      {38, 62, 36},
      {57, 63, 54}}},
    {{{1, 3, 12},
      {3, 6, 20},
      {6, 11, 30},
      {14, 21, 42},
      {8, 14, 44},
      {19, 33, 63},
      {40, 51, 63},
      {57, 61, 63}}},
    {{{10, 6, 0},
      {19, 12, 1},
      {29, 20, 3},
      {41, 31, 9},
      {42, 28, 2},
      {59, 46, 6},
      {63, 59, 26},
      {63, 63, 52}}},
}};

// Amber, gold, yellow, cream, white with a cool glow: each stage brighter than the last, and the
// later ones paler than any gold tile, so that they stand out as they cross the block.
constexpr std::array<std::array<Rgb, starRampSize>, starStages> starColours = {{
    {{{16, 6, 0}, {36, 16, 0}, {50, 26, 2}, {60, 37, 8}, {63, 47, 20}, {63, 55, 36}}},
    {{{18, 10, 0}, {42, 26, 0}, {56, 38, 4}, {63, 48, 12}, {63, 56, 28}, {63, 61, 44}}},
    {{{20, 14, 0}, {46, 35, 0}, {60, 50, 6}, {63, 58, 18}, {63, 62, 38}, {63, 63, 54}}},
    {{{24, 18, 4}, {54, 46, 20}, {63, 58, 34}, {63, 62, 46}, {63, 63, 56}, {63, 63, 62}}},
    {{{8, 18, 28}, {40, 52, 62}, {52, 60, 63}, {58, 63, 63}, {62, 63, 63}, {63, 63, 63}}},
}};

// Gold, silver, bronze, green and violet rims; shadow, mid, light.
constexpr std::array<std::array<Rgb, rimRampSize>, rankPictures> rimColours = {{
    {{{36, 24, 2}, {54, 40, 8}, {63, 58, 30}}},
    {{{24, 26, 31}, {41, 43, 48}, {60, 61, 63}}},
    {{{30, 14, 6}, {46, 26, 12}, {60, 42, 26}}},
    {{{6, 24, 10}, {14, 40, 18}, {34, 56, 34}}},
    {{{22, 8, 32}, {36, 17, 48}, {52, 38, 62}}},
}};

// The badge fields, dark and light: wine, navy, teal, night blue, dusk violet.
constexpr std::array<std::array<Rgb, 2>, rankPictures> fieldColours = {{
    {{{18, 2, 10}, {28, 6, 17}}},
    {{{3, 5, 18}, {8, 12, 30}}},
    {{{2, 15, 18}, {6, 25, 28}}},
    {{{4, 9, 20}, {10, 17, 32}}},
    {{{10, 3, 19}, {18, 8, 29}}},
}};

// The ramp function decides where the tiles go, so both palettes share one set of colours at
// different entries: kind 2 starts at 24 in the game's palette and at 104 in the title's. Kinds
// count from 1 and the table from 0.
void putTileRamps(Palette& palette, Ramp (*rampOf)(int kind)) {
    for (int kind = 1; kind <= tileKinds; ++kind) {
        putRamp(palette, rampOf(kind), tileColours[static_cast<std::size_t>(kind) - 1]);
    }
}

// The bright entries walk once around the colour circle, vivid and pale in turn.
void putBrightColours(Palette& palette) {
    // 124 to 254 are 131 entries, and leaving out the heart's makes 130. The last hue is then
    // 129/130, just short of a full turn, so the first red is not repeated.
    constexpr int count = game::brightLast - game::brightFirst;  // without the heart's entry
    constexpr double vivid = 0.85;
    constexpr double pale = 0.45;
    int step = 0;
    for (int entry = game::brightFirst; entry <= game::brightLast; ++entry) {
        if (entry == game::heartRed) {
            continue;
        }
        const double hue = static_cast<double>(step) / count;
        put(palette, entry, fromHsv(hue, step % 2 == 0 ? vivid : pale, 1.0));
        // Counting only the entries written leaves no gap in the hues at the heart: entry 215 is
        // step 91 and entry 217 is step 92. It also keeps vivid and pale alternating across the
        // gap.
        ++step;
    }
}

constexpr Ramp gameTileRamp(int kind) {
    return game::tileRamp(kind);
}
constexpr Ramp titleTileRamp(int kind) {
    return title::tileRamp(kind);
}

}  // namespace

// Together the calls below fill all 256 entries, each once, so their order does not matter. A
// colour added to the plan in the bright range would need to be left out of putBrightColours or be
// put after it.
Palette gamePalette() {
    using namespace game;
    Palette palette{};
    putBrightColours(palette);
    put(palette, black, {0, 0, 0});
    put(palette, white, {63, 63, 63});
    put(palette, heartRed, {63, 8, 12});
    put(palette, timeBarFull, {18, 63, 52});
    put(palette, timeBarEmpty, {9, 9, 10});

    put(palette, deepShadow, {2, 3, 5});
    put(palette, backdropDark, {5, 6, 10});
    put(palette, backdropBase, {7, 9, 13});
    put(palette, backdropLight, {9, 11, 16});
    put(palette, slotFloor, {4, 5, 8});
    put(palette, slotRim, {12, 14, 20});
    put(palette, frameShadow, {8, 10, 15});
    put(palette, frameMid, {14, 17, 24});
    put(palette, frameLight, {22, 26, 34});
    put(palette, frameShine, {34, 38, 46});
    put(palette, plateEdgeLight, {16, 19, 26});
    put(palette, labelDim, {24, 28, 38});
    put(palette, labelText, {42, 47, 57});
    put(palette, labelAccent, {63, 50, 16});

    putTileRamps(palette, gameTileRamp);
    for (int stage = 1; stage <= starStages; ++stage) {
        putRamp(palette, starRamp(stage), starColours[static_cast<std::size_t>(stage) - 1]);
    }
    // Picture 3, for example, takes its rim at entries 84 to 86, its field at 97 and the lighter
    // tone at 98.
    for (int picture = 1; picture <= rankPictures; ++picture) {
        const auto index = static_cast<std::size_t>(picture) - 1;
        putRamp(palette, rimRamp(picture), rimColours[index]);
        put(palette, badgeField(picture), fieldColours[index][0]);
        put(palette, badgeFieldLight(picture), fieldColours[index][1]);
    }
    put(palette, woodDark, {20, 11, 4});
    put(palette, woodLight, {36, 22, 9});
    put(palette, flameRed, {63, 16, 4});
    put(palette, flameOrange, {63, 38, 6});
    put(palette, flameYellow, {63, 59, 22});
    put(palette, windowBlue, {12, 30, 52});
    put(palette, windowShine, {46, 57, 63});
    put(palette, snowWhite, {58, 60, 63});
    put(palette, hullShadow, {30, 32, 38});

    put(palette, wellRim, {3, 3, 5});
    put(palette, gaugeTick, {18, 21, 29});
    put(palette, keyName, {63, 55, 22});
    put(palette, keyAction, {42, 47, 57});
    put(palette, letterShade, {40, 14, 4});
    // This ramp runs down the letters, so it goes from pale yellow at the top to orange at the
    // bottom and not from dark to light.
    put(palette, letterFace.at(0), {63, 60, 34});
    put(palette, letterFace.at(1), {63, 49, 10});
    put(palette, letterFace.at(2), {60, 32, 4});
    put(palette, letterShine, {63, 63, 56});
    put(palette, hubDark, {30, 30, 35});
    put(palette, hubLight, {60, 61, 63});
    return palette;
}

// Entries 75 to 95 and 128 to 254 are not assigned here and stay black from the zeroed palette.
Palette titlePalette() {
    using namespace title;
    Palette palette{};
    put(palette, black, {0, 0, 0});
    put(palette, white, {63, 63, 63});
    constexpr std::array<Rgb, 5> skyStops = {
        {{1, 2, 10}, {5, 4, 22}, {16, 7, 32}, {38, 14, 34}, {58, 30, 28}}};
    putGradient(palette, sky, skyStops);
    constexpr std::array<Rgb, 4> faceStops = {
        {{63, 63, 44}, {63, 52, 10}, {63, 30, 4}, {50, 11, 6}}};
    putGradient(palette, letterFace, faceStops);
    put(palette, letterOutline, {14, 2, 6});
    put(palette, letterShadow, {3, 1, 9});
    put(palette, letterShine, {63, 63, 60});
    put(palette, letterShade, {36, 8, 6});
    constexpr std::array<Rgb, 3> hillStops = {{{1, 6, 6}, {4, 16, 10}, {12, 30, 14}}};
    // With six entries over three stops, the middle colour falls between steps 2 and 3 (positions
    // 0.8 and 1.2), so no entry holds it exactly.
    putGradient(palette, hill, hillStops);
    put(palette, stickDark, {24, 14, 7});
    put(palette, stickMid, {40, 27, 13});
    put(palette, stickLight, {55, 42, 24});
    put(palette, hubDark, {34, 34, 40});
    put(palette, hubLight, {63, 63, 63});
    constexpr std::array<Rgb, 2> twinkleStops = {{{22, 20, 40}, {63, 63, 63}}};
    // Two stops make a single leg with shares 0, 1/3, 2/3 and 1, so the reds come out as 22, 36,
    // 49 and 63.
    putGradient(palette, twinkle, twinkleStops);
    put(palette, promptText, {63, 63, 63});
    put(palette, promptShadow, {4, 1, 12});
    put(palette, promptKey, {63, 58, 22});
    putTileRamps(palette, titleTileRamp);
    return palette;
}

void setPalette(Machine& machine, const Palette& palette) {
    // The write index is set just once: the palette port moves on to the next entry after every
    // three components, so they must arrive in order as red, green and blue.
    machine.setPaletteWriteIndex(0);
    for (const std::uint8_t component : palette) {
        machine.writePaletteComponent(component);
    }
}

void writePaletteFile(Machine& machine, std::string_view fileName, const Palette& palette) {
    machine.openTextFile(fileName, channel, FileMode::Writing);
    for (int entry = 0; entry < paletteEntries; ++entry) {
        machine.writeRecord(channel,
                            {palette[3 * entry], palette[3 * entry + 1], palette[3 * entry + 2]});
    }
    // Closing frees the channel for the next file, as the generator opens its text files one after
    // another on the same number.
    machine.closeTextFile(channel);
}

}  // namespace pinwheel::data
