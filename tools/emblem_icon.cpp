#include "emblem_icon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "machine/machine.h"
#include "make_data/colour_plan.h"
#include "make_data/palettes.h"
#include "make_data/pinwheel_emblem.h"
#include "platform/headless/headless_platform.h"

namespace pinwheel::icon {

namespace {

using data::pixelAspect;
using data::Vec2;

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
// Large enough that even the 256-pixel icon averages about three units a pixel.
constexpr double drawingRadiusUnits = 340.0;
// Room around the emblem for the widest outline the small icons get.
constexpr double drawingMarginShare = 0.3;
// Never drawn by the emblem, so it marks what lies outside it.
constexpr int blank = data::game::black;

// The outline is a pixel wide on the small icons and grows slowly with the size; a little
// transparent room is left at the edges.
constexpr double sizePerOutlinePixel = 48.0;
constexpr double thinnestOutlinePixels = 1.0;
constexpr double sizePerPaddingPixel = 32.0;
// On the small icons a pixel at the emblem's edge would mostly be half covered, which looks
// blurred: their edges are made steeper, the coverage stretched this much around one half.
constexpr int largestSharpenedSizePixels = 32;
constexpr double smallIconEdgeSteepness = 1.6;
// Each icon pixel is the average of this many × this many samples of the drawing.
constexpr int samplesPerSide = 16;

constexpr double infinity = std::numeric_limits<double>::infinity();

std::uint8_t alphaOfCoverage(double coverage, int sizePixels) {
    const double steepness =
        sizePixels <= largestSharpenedSizePixels ? smallIconEdgeSteepness : 1.0;
    const double alpha = std::clamp((coverage - 0.5) * steepness + 0.5, 0.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(255.0 * alpha));
}

data::PinwheelLook sidePanelLook() {
    // The colours of the emblem in the side panel of the backdrop; the outline is left out (it
    // would be a single unit wide here) and drawn to each icon's own scale instead.
    data::PinwheelLook look;
    look.radius = drawingRadiusUnits;
    look.bladeRamps = {data::game::tileRamp(1), data::game::tileRamp(4), data::game::tileRamp(2),
                       data::game::tileRamp(3)};
    look.outline = blank;
    look.hubDark = data::game::hubDark;
    look.hubLight = data::game::hubLight;
    return look;
}

std::array<std::uint8_t, 3> widenedColour(const Palette& palette, int entry) {
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t channel = 0; channel < colour.size(); ++channel) {
        const int component6bit = palette[static_cast<std::size_t>(entry) * 3 + channel];
        colour[channel] = static_cast<std::uint8_t>((component6bit * 255 + 31) / 63);
    }
    return colour;
}

// The emblem in screen pixels, `columns` × `rows` of palette entries: the machine's screen holds
// only 320 × 200 of them, so the drawing is made screen by screen, shifted by whole pixels.
std::vector<std::uint8_t> drawnScreenPixels(int columns, int rows, Vec2 centre) {
    Platform platform;
    Machine machine{platform};
    machine.setScreenMode(13);
    const data::PinwheelLook look = sidePanelLook();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(columns) * rows);
    for (int top = 0; top < rows; top += screenHeight) {
        for (int left = 0; left < columns; left += screenWidth) {
            machine.fillBox({0, 0}, {screenWidth - 1, screenHeight - 1}, blank);
            data::drawPinwheel(machine, {centre.x - left, centre.y - top}, look);
            for (int y = top; y < std::min(rows, top + screenHeight); ++y) {
                for (int x = left; x < std::min(columns, left + screenWidth); ++x) {
                    pixels[static_cast<std::size_t>(y) * columns + x] =
                        machine.pixel(x - left, y - top);
                }
            }
        }
    }
    return pixels;
}

// Squared distances along one line, in place: each entry becomes the least of
// `entry[q] + (p - q)²` over the line (the lower envelope of parabolas, in linear time).
void squaredDistancesAlong(std::span<double> line) {
    const int count = static_cast<int>(line.size());
    const std::vector<double> given(line.begin(), line.end());
    std::vector<int> apex(static_cast<std::size_t>(count));
    std::vector<double> from(static_cast<std::size_t>(count) + 1);
    int hull = -1;
    for (int q = 0; q < count; ++q) {
        if (given[q] == infinity) {
            continue;
        }
        double start = -infinity;
        while (hull >= 0) {
            const int p = apex[hull];
            start = ((given[q] + q * q) - (given[p] + p * p)) / (2.0 * (q - p));
            if (start > from[hull]) {
                break;
            }
            --hull;
        }
        ++hull;
        apex[hull] = q;
        from[hull] = hull == 0 ? -infinity : start;
        from[hull + 1] = infinity;
    }
    for (int p = 0, piece = 0; p < count; ++p) {
        if (hull < 0) {
            line[p] = infinity;
            continue;
        }
        while (from[piece + 1] < p) {
            ++piece;
        }
        const int q = apex[piece];
        line[p] = given[q] + static_cast<double>(p - q) * (p - q);
    }
}

// The Euclidean distance from every unit to the nearest inside one, columns first, then rows.
std::vector<double> distancesToInside(int width, int height, const std::vector<bool>& inside) {
    std::vector<double> distances(inside.size());
    for (std::size_t index = 0; index < inside.size(); ++index) {
        distances[index] = inside[index] ? 0.0 : infinity;
    }
    std::vector<double> column(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            column[y] = distances[static_cast<std::size_t>(y) * width + x];
        }
        squaredDistancesAlong(column);
        for (int y = 0; y < height; ++y) {
            distances[static_cast<std::size_t>(y) * width + x] = column[y];
        }
    }
    for (int y = 0; y < height; ++y) {
        squaredDistancesAlong(
            std::span(distances).subspan(static_cast<std::size_t>(y) * width, width));
    }
    for (double& distance : distances) {
        distance = std::sqrt(distance);
    }
    return distances;
}

}  // namespace

EmblemDrawing::EmblemDrawing() {
    const int marginColumns = static_cast<int>(std::ceil(drawingRadiusUnits * drawingMarginShare));
    const int columns = 2 * (static_cast<int>(std::ceil(drawingRadiusUnits)) + marginColumns);
    const int rows = static_cast<int>(std::ceil(columns / pixelAspect));
    const std::vector<std::uint8_t> screen =
        drawnScreenPixels(columns, rows, {columns / 2.0, rows / 2.0});

    // Each screen pixel is pixelAspect units tall, as the 4:3 display shows it.
    width_ = columns;
    height_ = static_cast<int>(std::lround(rows * pixelAspect));
    const Palette palette = data::gamePalette();
    outlineColour_ = widenedColour(palette, data::game::deepShadow);
    units_.resize(static_cast<std::size_t>(width_) * height_);
    std::vector<bool> inside(units_.size());
    bounds_ = {width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
        const int row = std::min(rows - 1, static_cast<int>((y + 0.5) / pixelAspect));
        for (int x = 0; x < width_; ++x) {
            const std::uint8_t entry = screen[static_cast<std::size_t>(row) * columns + x];
            if (entry == blank) {
                continue;
            }
            const std::size_t index = static_cast<std::size_t>(y) * width_ + x;
            units_[index] = {true, widenedColour(palette, entry)};
            inside[index] = true;
            bounds_ = {std::min(bounds_.left, x), std::min(bounds_.top, y),
                       std::max(bounds_.right, x + 1), std::max(bounds_.bottom, y + 1)};
        }
    }
    distanceToEmblem_ = distancesToInside(width_, height_, inside);
}

const EmblemDrawing::Unit* EmblemDrawing::unitAt(double x, double y) const {
    const int column = static_cast<int>(std::floor(x));
    const int row = static_cast<int>(std::floor(y));
    if (column < 0 || column >= width_ || row < 0 || row >= height_) {
        return nullptr;
    }
    return &units_[static_cast<std::size_t>(row) * width_ + column];
}

double EmblemDrawing::distanceAt(double x, double y) const {
    const Unit* unit = unitAt(x, y);
    return unit == nullptr ? infinity : distanceToEmblem_[unit - units_.data()];
}

IconImage EmblemDrawing::iconOfSize(int sizePixels) const {
    const double outlinePixels = std::max(thinnestOutlinePixels, sizePixels / sizePerOutlinePixel);
    const double paddingPixels = sizePixels / sizePerPaddingPixel;
    const double emblemUnits = std::max(bounds_.right - bounds_.left, bounds_.bottom - bounds_.top);
    const double unitsPerPixel = emblemUnits / (sizePixels - 2.0 * (paddingPixels + outlinePixels));
    const double outlineUnits = outlinePixels * unitsPerPixel;
    const double centreX = (bounds_.left + bounds_.right) / 2.0;
    const double centreY = (bounds_.top + bounds_.bottom) / 2.0;
    constexpr int samples = samplesPerSide * samplesPerSide;

    IconImage icon{sizePixels, std::vector<std::uint8_t>(static_cast<std::size_t>(sizePixels) *
                                                         sizePixels * 4)};
    for (int py = 0; py < sizePixels; ++py) {
        for (int px = 0; px < sizePixels; ++px) {
            std::array<double, 3> sum{};
            int covered = 0;
            for (int sy = 0; sy < samplesPerSide; ++sy) {
                for (int sx = 0; sx < samplesPerSide; ++sx) {
                    const double x =
                        centreX +
                        (px + (sx + 0.5) / samplesPerSide - sizePixels / 2.0) * unitsPerPixel;
                    const double y =
                        centreY +
                        (py + (sy + 0.5) / samplesPerSide - sizePixels / 2.0) * unitsPerPixel;
                    const Unit* unit = unitAt(x, y);
                    const std::array<std::uint8_t, 3>* colour = nullptr;
                    if (unit != nullptr && unit->inside) {
                        colour = &unit->colour;
                    } else if (distanceAt(x, y) <= outlineUnits) {
                        colour = &outlineColour_;
                    } else {
                        continue;
                    }
                    for (std::size_t channel = 0; channel < sum.size(); ++channel) {
                        sum[channel] += (*colour)[channel];
                    }
                    ++covered;
                }
            }
            std::uint8_t* out = &icon.rgba[(static_cast<std::size_t>(py) * sizePixels + px) * 4];
            if (covered == 0) {
                continue;  // transparent black
            }
            for (std::size_t channel = 0; channel < sum.size(); ++channel) {
                out[channel] = static_cast<std::uint8_t>(std::lround(sum[channel] / covered));
            }
            out[3] = alphaOfCoverage(static_cast<double>(covered) / samples, sizePixels);
        }
    }
    return icon;
}

}  // namespace pinwheel::icon
