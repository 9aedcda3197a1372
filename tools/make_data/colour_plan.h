#pragma once

// Which palette entry holds which colour, in the game's palette ("palette.pal") and in the title
// picture's palette ("palette2.pal"). The pictures are drawn with these indices and the palettes
// are built from the same names, so the two cannot drift apart.

namespace pinwheel::data {

// A run of palette entries that shade one material from its darkest step to its lightest.
struct Ramp {
    int first = 0;
    int size = 0;
    constexpr int at(int step) const { return first + step; }
};

// The eight steps of a tile kind's ramp: the plate the tile sits on, then its gem.
enum TileStep {
    tileOutline = 0,
    plateShadow = 1,
    plateFace = 2,
    plateLight = 3,
    gemShadow = 4,
    gemMid = 5,
    gemLight = 6,
    gemSparkle = 7,
};
inline constexpr int tileRampSize = 8;
inline constexpr int tileKinds = 4;

// The six steps of a star's ramp.
enum StarStep {
    starOutline = 0,
    starShadow = 1,
    starMid = 2,
    starLight = 3,
    starBright = 4,
    starCore = 5,
};
inline constexpr int starRampSize = 6;
inline constexpr int starStages = 5;

// The three steps of a badge rim's ramp.
enum RimStep { rimShadow = 0, rimMid = 1, rimLight = 2 };
inline constexpr int rimRampSize = 3;
inline constexpr int rankPictures = 5;

namespace game {

// Fixed by the game: text background, status digits and table text, the heart, the time bar.
inline constexpr int black = 0;
inline constexpr int white = 255;
inline constexpr int heartRed = 216;
inline constexpr int timeBarFull = 114;
inline constexpr int timeBarEmpty = 7;

// Backdrop: a dark blue-grey steel.
inline constexpr int deepShadow = 1;
inline constexpr int backdropDark = 2;
inline constexpr int backdropBase = 3;
inline constexpr int backdropLight = 4;
inline constexpr int slotFloor = 5;
inline constexpr int slotRim = 6;
inline constexpr int frameShadow = 8;
inline constexpr int frameMid = 9;
inline constexpr int frameLight = 10;
inline constexpr int frameShine = 11;
inline constexpr int plateEdgeLight = 12;
inline constexpr int labelDim = 13;
inline constexpr int labelText = 14;
inline constexpr int labelAccent = 15;

// Tiles 1..4, eight entries each from here (TileStep).
inline constexpr int tileRampsFirst = 16;
constexpr Ramp tileRamp(int kind) {
    return {tileRampsFirst + tileRampSize * (kind - 1), tileRampSize};
}

// Stars of chain stages 1..5, six entries each (StarStep).
inline constexpr int starRampsFirst = 48;
constexpr Ramp starRamp(int stage) {
    return {starRampsFirst + starRampSize * (stage - 1), starRampSize};
}

// Rank pictures: five rims (RimStep), five badge fields with a lighter tone each, and the few
// colours the emblems need beyond the tile and star ramps.
inline constexpr int rimRampsFirst = 78;
constexpr Ramp rimRamp(int picture) {
    return {rimRampsFirst + rimRampSize * (picture - 1), rimRampSize};
}
inline constexpr int badgeFieldsFirst = 93;
constexpr int badgeField(int picture) {
    return badgeFieldsFirst + 2 * (picture - 1);
}
constexpr int badgeFieldLight(int picture) {
    return badgeField(picture) + 1;
}
inline constexpr int woodDark = 103;
inline constexpr int woodLight = 104;
inline constexpr int flameRed = 105;
inline constexpr int flameOrange = 106;
inline constexpr int flameYellow = 107;
inline constexpr int windowBlue = 108;
inline constexpr int windowShine = 109;
inline constexpr int snowWhite = 110;
inline constexpr int hullShadow = 111;

// The time bar's well and its gauge.
inline constexpr int wellRim = 112;
inline constexpr int gaugeTick = 113;

// Side panel: the keys, and the game's name in block letters over the emblem.
inline constexpr int keyName = 115;
inline constexpr int keyAction = 116;
inline constexpr int letterShade = 117;
inline constexpr int hubDark = 118;
inline constexpr int hubLight = 119;
inline constexpr Ramp letterFace{120, 3};
inline constexpr int letterShine = 123;

// Every entry not named above is a bright colour: the cursor takes any colour 1..255 at random,
// and most of them must stand out against the tiles.
inline constexpr int brightFirst = 124;
inline constexpr int brightLast = 254;

}  // namespace game

namespace title {

inline constexpr int black = 0;
inline constexpr int white = 255;

// The sky, dark at the top to warm at the horizon.
inline constexpr Ramp sky{1, 40};
// The lettering: its face from top to bottom, and its edges.
inline constexpr Ramp letterFace{41, 12};
inline constexpr int letterOutline = 53;
inline constexpr int letterShadow = 54;
inline constexpr int letterShine = 55;
inline constexpr int letterShade = 56;
// The hill the pinwheel stands in.
inline constexpr Ramp hill{57, 6};
// The pinwheel's stick and hub.
inline constexpr int stickDark = 63;
inline constexpr int stickMid = 64;
inline constexpr int stickLight = 65;
inline constexpr int hubDark = 66;
inline constexpr int hubLight = 67;
// Twinkling stars in the sky, dim to bright.
inline constexpr Ramp twinkle{68, 4};
// "Press SPACE".
inline constexpr int promptText = 72;
inline constexpr int promptShadow = 73;
inline constexpr int promptKey = 74;
// The tiles, with the same eight steps as in the game's palette.
inline constexpr int tileRampsFirst = 96;
constexpr Ramp tileRamp(int kind) {
    return {tileRampsFirst + tileRampSize * (kind - 1), tileRampSize};
}

}  // namespace title

}  // namespace pinwheel::data
