/*
 * Paints into an in-memory grid of palette-range colours and saves the grid as an indexed PNG. The
 * drawing calls all come down to fill and then set, which clips at the edges, so later drawing
 * simply covers earlier. Nothing limits the colours until writePng, which counts them, merges down
 * to 256 if needed and turns each pixel into an index. The merge count stays 0 until writePng has
 * run.
 */
#include "sheet_canvas.h"

#include <algorithm>
#include <limits>
#include <map>

#include "png_writer.h"
#include "text/glyphs.h"

namespace pinwheel::viewing {

namespace {

constexpr int glyphPixels = 8;
constexpr std::size_t pngColours = 256;

struct CountedColour {
    Colour6 colour;
    long long pixels = 0;
    int keptAs = -1;  // the index of the colour this one gave way to, or -1
};

// Differences in green show most, in blue least.
long long distance(const Colour6& a, const Colour6& b) {
    const long long red = a[0] - b[0];
    const long long green = a[1] - b[1];
    const long long blue = a[2] - b[2];
    return 3 * red * red + 4 * green * green + 2 * blue * blue;
}

// A winner may itself give way later, so the links can form a chain. The chain ends because a
// colour gives way only to one still kept at that moment.
int finalIndex(const std::vector<CountedColour>& colours, int index) {
    while (colours[static_cast<std::size_t>(index)].keptAs >= 0) {
        index = colours[static_cast<std::size_t>(index)].keptAs;
    }
    return index;
}

// Lets the colour whose loss costs least (its distance to its nearest kept neighbour, weighed
// by how many pixels it covers) give way, until no more than 256 remain. Answers how many gave way.
int reduceToPngColours(std::vector<CountedColour>& colours) {
    std::size_t kept = colours.size();
    int merges = 0;
    // Every round scans all pairs afresh, because each merge changes the pixel counts that the
    // costs rest on.
    while (kept > pngColours) {
        long long bestCost = std::numeric_limits<long long>::max();
        std::size_t loser = 0;
        std::size_t winner = 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            if (colours[i].keptAs >= 0) {
                continue;
            }
            for (std::size_t j = 0; j < colours.size(); ++j) {
                // A colour may give way only to one covering at least as many pixels. The
                // least-used kept colour therefore always has a candidate, and each round finds a
                // pair.
                if (j == i || colours[j].keptAs >= 0 || colours[j].pixels < colours[i].pixels) {
                    continue;
                }
                const long long cost =
                    distance(colours[i].colour, colours[j].colour) * colours[i].pixels;
                // The strict comparison keeps the first pair found among equal costs, so the same
                // sheet always merges the same way.
                if (cost < bestCost) {
                    bestCost = cost;
                    loser = i;
                    winner = j;
                }
            }
        }
        colours[loser].keptAs = static_cast<int>(winner);
        // The winner takes over the loser's pixels, which makes it dearer to drop in later rounds.
        colours[winner].pixels += colours[loser].pixels;
        --kept;
        ++merges;
    }
    return merges;
}

}  // namespace

Colour6 paletteColour(const Palette& palette, std::uint8_t index) {
    // Entries lie three components apart: entry 255 reads positions 765 to 767, the last of the
    // 768.
    return {palette[3u * index], palette[3u * index + 1], palette[3u * index + 2]};
}

SheetCanvas::SheetCanvas(int width, int height, Colour6 background)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width * height), background) {}

void SheetCanvas::set(int x, int y, Colour6 colour) {
    // Without the test on x, a pixel at x = -1 in row 1 would land at the end of row 0.
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        pixels_[static_cast<std::size_t>(x + width_ * y)] = colour;
    }
}

void SheetCanvas::fill(int left, int top, int width, int height, Colour6 colour) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            set(x, y, colour);
        }
    }
}

void SheetCanvas::frame(int left, int top, int width, int height, Colour6 colour) {
    // The border is one pixel thick and lies inside the given rectangle, hence the - 1 on the
    // bottom and right edges.
    fill(left, top, width, 1, colour);
    fill(left, top + height - 1, width, 1, colour);
    fill(left, top, 1, height, colour);
    fill(left + width - 1, top, 1, height, colour);
}

void SheetCanvas::picture(const Picture& picture, const Palette& palette, int left, int top,
                          int scale) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            fill(left + x * scale, top + y * scale, scale, scale,
                 paletteColour(palette, picture.at(x, y)));
        }
    }
}

void SheetCanvas::text(int left, int top, std::string_view text, Colour6 colour, int scale) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        // The cast keeps character codes above 127 from becoming negative where char is signed.
        const GlyphRows& rows = glyph(static_cast<std::uint8_t>(text[index]));
        for (int row = 0; row < glyphPixels; ++row) {
            for (int bit = 0; bit < glyphPixels; ++bit) {
                if ((rows[static_cast<std::size_t>(row)] & (0x80 >> bit)) != 0) {
                    // Characters advance by 8 * scale with no wrapping: bit 3 of the third
                    // character at scale 2 starts at left + (16 + 3) * 2 = left + 38.
                    const int x = left + (static_cast<int>(index) * glyphPixels + bit) * scale;
                    fill(x, top + row * scale, scale, scale, colour);
                }
            }
        }
    }
}

void SheetCanvas::swatch(const Palette& palette, int left, int top, int cellPixels) {
    constexpr int perRow = 16;
    for (int entry = 0; entry < paletteEntries; ++entry) {
        // Entry 37 falls in column 5 of row 2.
        fill(left + (entry % perRow) * cellPixels, top + (entry / perRow) * cellPixels, cellPixels,
             cellPixels, paletteColour(palette, static_cast<std::uint8_t>(entry)));
    }
}

bool SheetCanvas::writePng(const std::string& path) {
    std::map<Colour6, int> indexOf;
    std::vector<CountedColour> colours;
    for (const Colour6& colour : pixels_) {
        // Colours are numbered in order of first appearance; a colour seen before keeps its number
        // and only its pixel count grows.
        const auto [place, added] = indexOf.try_emplace(colour, static_cast<int>(colours.size()));
        if (added) {
            colours.push_back({colour, 0, -1});
        }
        ++colours[static_cast<std::size_t>(place->second)].pixels;
    }
    merges_ = reduceToPngColours(colours);

    // Kept colours are renumbered without gaps. Those that gave way stay at -1, which is never
    // written, since finalIndex always leads to a kept one.
    std::vector<int> pngIndex(colours.size(), -1);
    std::array<std::uint8_t, 768> palette{};
    int used = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (colours[i].keptAs < 0) {
            pngIndex[i] = used;
            std::copy(colours[i].colour.begin(), colours[i].colour.end(),
                      palette.begin() + 3 * used);
            ++used;
        }
    }
    std::vector<std::uint8_t> indices(pixels_.size());
    for (std::size_t p = 0; p < pixels_.size(); ++p) {
        // The pixels keep their true colours; only the indices follow the merges.
        const int colour = indexOf.at(pixels_[p]);
        indices[p] = static_cast<std::uint8_t>(
            pngIndex[static_cast<std::size_t>(finalIndex(colours, colour))]);
    }
    return writeIndexedPng(path, width_, height_, indices, palette, 1);
}

}  // namespace pinwheel::viewing
