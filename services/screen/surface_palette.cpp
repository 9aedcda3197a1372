// Display modes, the palette port and the default palette.

#include <array>

#include "machine/machine.h"

namespace pinwheel {

namespace {

// Switches the display between text and graphics and takes palette writes one component at a time.
// The surface holds the write position, an entry and a component: setting the index moves it, each
// write advances it, and a change of mode returns it to the start. The default palette is computed
// from small tables on first use and copied to the surface on entering graphics, so later writes
// alter only the surface's copy.
constexpr int textMode = 0;
constexpr int graphicsMode = 13;

struct Rgb {
    std::uint8_t red, green, blue;
};

constexpr std::array<Rgb, 16> standardColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> greyLevels = {0,  5,  8,  11, 14, 17, 20, 24,
                                                     28, 32, 36, 40, 45, 50, 56, 63};

// A ring of 24 hues with high value H, low value L and three steps between them.
struct Ring {
    std::uint8_t high, low, step1, step2, step3;
};

// The order fixes the entries: ring n starts at 32 + 24n. High values fall every three rows, and
// within each three the low value rises towards the high one, which makes the hues paler.
constexpr std::array<Ring, 9> rings = {{
    {63, 0, 16, 31, 47},
    {63, 31, 39, 47, 55},
    {63, 45, 49, 54, 58},
    {28, 0, 7, 14, 21},
    {28, 14, 17, 21, 24},
    {28, 20, 22, 24, 26},
    {16, 0, 4, 8, 12},
    {16, 8, 10, 12, 14},
    {16, 11, 12, 13, 15},
}};

constexpr int firstRingEntry = 32;
constexpr int entriesPerRing = 24;

// The walk round the colour circle from blue: each entry names, for red, green and blue, which
// of the ring's values it takes (0 low, 1..3 the steps, 4 high).
constexpr std::array<std::array<std::uint8_t, 3>, entriesPerRing> ringWalk = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

Palette buildDefaultPalette() {
    Palette palette{};
    auto set = [&palette](int entry, Rgb colour) {
        palette[3 * entry] = colour.red;
        palette[3 * entry + 1] = colour.green;
        palette[3 * entry + 2] = colour.blue;
    };
    for (int entry = 0; entry < 16; ++entry) {
        set(entry, standardColours[entry]);
        const std::uint8_t grey = greyLevels[entry];
        set(16 + entry, {grey, grey, grey});
    }
    for (std::size_t ring = 0; ring < rings.size(); ++ring) {
        const Ring& r = rings[ring];
        // The order must match the numbers in ringWalk. For ring 1, hue 1, the walk {1, 0, 4}
        // picks 39, 31 and 63 for entry 32 + 24 + 1 = 57.
        const std::array<std::uint8_t, 5> values = {r.low, r.step1, r.step2, r.step3, r.high};
        for (int hue = 0; hue < entriesPerRing; ++hue) {
            const auto& walk = ringWalk[hue];
            set(firstRingEntry + entriesPerRing * static_cast<int>(ring) + hue,
                {values[walk[0]], values[walk[1]], values[walk[2]]});
        }
    }
    // The nine rings end at 32 + 9 × 24 = 248, and the array began zeroed.
    return palette;  // entries 248..255 stay black
}

}  // namespace

const Palette& defaultPalette() {
    // Built once, on the first call; the reference stays valid until the program ends.
    static const Palette palette = buildDefaultPalette();
    return palette;
}

void Machine::setScreenMode(int mode, Caller caller) {
    OperationScope scope(*this, Operation::SetScreenMode, caller);
    if (mode != textMode && mode != graphicsMode) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    const DisplayMode wanted = mode == graphicsMode ? DisplayMode::Graphics : DisplayMode::Text;
    // Asking for the mode already shown keeps the pixels, the palette and the write position; it
    // is no way to clear the screen.
    if (wanted == surface_.mode) {
        return;
    }
    surface_.mode = wanted;
    surface_.changed = true;
    textOnScreen_.clear();
    surface_.paletteWriteEntry = 0;
    surface_.paletteWriteComponent = 0;
    if (wanted == DisplayMode::Graphics) {
        surface_.pixels.fill(0);
        surface_.palette = defaultPalette();
        printRow_ = 1;
        printColumn_ = 1;
        textColour_ = 15;
    } else {
        console_.clear();
    }
}

void Machine::setPaletteWriteIndex(int entry, Caller caller) {
    OperationScope scope(*this, Operation::SetPaletteWriteIndex, caller);
    // Keeps the low eight bits, so the entry is always 0..255: 256 becomes 0 and -1 becomes 255.
    surface_.paletteWriteEntry = entry & 0xFF;
    // An entry left half written is abandoned; the next value goes to red.
    surface_.paletteWriteComponent = 0;
}

void Machine::writePaletteComponent(int value, Caller caller) {
    OperationScope scope(*this, Operation::WritePaletteComponent, caller);
    // Values wrap rather than clamp: 63 is stored whole, 64 becomes 0. Entry 5, component 2 lands
    // at index 17.
    surface_.palette[3 * surface_.paletteWriteEntry + surface_.paletteWriteComponent] =
        static_cast<std::uint8_t>(value & 0x3F);
    surface_.changed = true;
    // After blue the position moves to the next entry's red, and from entry 255 back to 0, so 768
    // writes from the start fill the palette and end where they began.
    if (++surface_.paletteWriteComponent == 3) {
        surface_.paletteWriteComponent = 0;
        surface_.paletteWriteEntry = (surface_.paletteWriteEntry + 1) & 0xFF;
    }
}

}  // namespace pinwheel
