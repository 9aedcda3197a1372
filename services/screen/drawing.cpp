// Points, lines, box outlines and filled boxes, all clipped to the screen, and the span routine
// that every horizontal run of pixels goes through.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr int lastColumn = surfaceWidth - 1;
constexpr int lastRow = surfaceHeight - 1;

struct Rectangle {
    int left, top, right, bottom;
};

Rectangle rectangleOf(Point corner1, Point corner2) {
    const int x1 = corner1.x.value();
    const int y1 = corner1.y.value();
    const int x2 = corner2.x.value();
    const int y2 = corner2.y.value();
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

int Machine::fillSpan(int y, int x1, int x2, std::uint8_t colour) {
    if (y < 0 || y > lastRow) {
        return 0;
    }
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), lastColumn);
    if (left > right) {
        return 0;
    }
    const int length = right - left + 1;
    std::memset(&surface_.pixels[left + surfaceWidth * y], colour,
                static_cast<std::size_t>(length));
    surface_.changed = true;
    return length;
}

// An error-term walk along the major axis: the term starts at 4 × minor − major and grows by
// 4 × minor after each pixel; when it was 0 or more the minor coordinate steps as well and the
// term drops by 4 × major. The minor step so comes a quarter pixel earlier than rounding would.
std::int64_t Machine::lineWithoutCharge(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int step = dy < 0 ? -1 : 1;
    const int rise = std::abs(dy);
    if (rise == 0) {
        return fillSpan(y1, x1, x2, colour);
    }
    std::int64_t drawn = 0;
    auto plot = [&](int x, int y) { drawn += setPixel(x, y, colour) ? 1 : 0; };
    if (dx > rise) {
        int term = 4 * rise - dx;
        int y = y1;
        for (int x = x1; x <= x2; ++x) {
            plot(x, y);
            if (term >= 0) {
                y += step;
                term -= 4 * dx;
            }
            term += 4 * rise;
        }
    } else {
        int term = 4 * dx - rise;
        int x = x1;
        for (int j = 0; j <= rise; ++j) {
            plot(x, y1 + step * j);
            if (term >= 0) {
                ++x;
                term -= 4 * rise;
            }
            term += 4 * dx;
        }
    }
    return drawn;
}

void Machine::plotPoint(Point point, std::optional<Colour> colour, Caller caller) {
    OperationScope scope(*this, Operation::PlotPoint, caller);
    requireGraphicsMode();
    lastX_ = point.x.value();
    lastY_ = point.y.value();
    setPixel(lastX_, lastY_, currentColour(colour));
}

void Machine::drawLine(Point from, Point to, std::optional<Colour> colour, Caller caller) {
    OperationScope scope(*this, Operation::DrawLine, caller);
    requireGraphicsMode();
    const std::int64_t drawn = lineWithoutCharge(from.x.value(), from.y.value(), to.x.value(),
                                                 to.y.value(), currentColour(colour));
    chargeUnits(Operation::DrawLine, drawn);
    lastX_ = to.x.value();
    lastY_ = to.y.value();
}

void Machine::drawBox(Point corner1, Point corner2, std::optional<Colour> colour, Caller caller) {
    OperationScope scope(*this, Operation::DrawBox, caller);
    requireGraphicsMode();
    const Rectangle box = rectangleOf(corner1, corner2);
    const std::uint8_t index = currentColour(colour);
    std::int64_t drawn = fillSpan(box.top, box.left, box.right, index);
    if (box.bottom != box.top) {
        drawn += fillSpan(box.bottom, box.left, box.right, index);
    }
    const int sidesTop = std::max(box.top + 1, 0);
    const int sidesBottom = std::min(box.bottom - 1, lastRow);
    // The sides a pixel at a time: the game's cursor draws four boxes on every pass.
    for (int y = sidesTop; y <= sidesBottom; ++y) {
        drawn += setPixel(box.left, y, index) ? 1 : 0;
        if (box.right != box.left) {
            drawn += setPixel(box.right, y, index) ? 1 : 0;
        }
    }
    chargeUnits(Operation::DrawBox, drawn);
    lastX_ = corner2.x.value();
    lastY_ = corner2.y.value();
}

void Machine::fillBox(Point corner1, Point corner2, std::optional<Colour> colour, Caller caller) {
    OperationScope scope(*this, Operation::FillBox, caller);
    requireGraphicsMode();
    const Rectangle box = rectangleOf(corner1, corner2);
    const std::uint8_t index = currentColour(colour);
    std::int64_t drawn = 0;
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, lastRow); ++y) {
        drawn += fillSpan(y, box.left, box.right, index);
    }
    chargeUnits(Operation::FillBox, drawn);
    lastX_ = corner2.x.value();
    lastY_ = corner2.y.value();
}

}  // namespace pinwheel
