// The flood fill: the span through the start, then every span reached from a painted one by
// searching the rows above and below it, bounded by the border colour and the screen's edges.

#include "screen/flood_fill.h"

#include <cassert>
#include <cstring>

#include "machine/machine.h"

namespace pinwheel {

namespace {

class SpanFill {
  public:
    SpanFill(std::span<std::uint8_t, surfaceBytes> pixels, std::span<PendingSpan> queue,
             std::uint8_t fill, std::uint8_t border)
        : pixels_(pixels), queue_(queue), fill_(fill), border_(border) {}

    FillResult run(int x, int y) {
        // The start span is painted and searched even when it was all of the fill colour.
        const Run start = extend(y, x);
        paint(y, start);
        push({static_cast<std::int16_t>(y), static_cast<std::int16_t>(start.left),
              static_cast<std::int16_t>(start.right), 0, -1, 0});
        while (head_ < tail_ && !result_.queueOverflowed) {
            searchAround(queue_[head_++]);
        }
        return result_;
    }

  private:
    // A run of pixels not of the border colour, bounded by border pixels or the screen's edges.
    struct Run {
        int left;
        int right;
        bool allFill;  // every pixel had the fill colour before painting
    };

    std::uint8_t* row(int y) { return pixels_.data() + surfaceWidth * y; }

    Run extend(int y, int x) {
        const std::uint8_t* pixels = row(y);
        Run run{x, x, pixels[x] == fill_};
        while (run.left > 0 && pixels[run.left - 1] != border_) {
            --run.left;
            run.allFill = run.allFill && pixels[run.left] == fill_;
        }
        while (run.right < surfaceWidth - 1 && pixels[run.right + 1] != border_) {
            ++run.right;
            run.allFill = run.allFill && pixels[run.right] == fill_;
        }
        return run;
    }

    void paint(int y, const Run& run) {
        const int length = run.right - run.left + 1;
        std::memset(row(y) + run.left, fill_, static_cast<std::size_t>(length));
        result_.pixelsPainted += length;
    }

    void searchAround(const PendingSpan& span) {
        if (span.direction == 0) {
            search(span.y - 1, span.left, span.right, -1, span);
            search(span.y + 1, span.left, span.right, +1, span);
            return;
        }
        const int ahead = span.y + span.direction;
        const int behind = span.y - span.direction;
        search(ahead, span.left, span.right, span.direction, span);
        // Behind lies the parent span, painted already: only the columns beyond it are new.
        search(behind, span.left, span.parentLeft - 1, -span.direction, span);
        search(behind, span.parentRight + 1, span.right, -span.direction, span);
    }

    // Searches row y over columns from..to for runs not of the border colour, next to `parent`.
    void search(int y, int from, int to, int direction, const PendingSpan& parent) {
        if (y < 0 || y >= surfaceHeight) {
            return;
        }
        const std::uint8_t* pixels = row(y);
        int x = from;
        while (x <= to) {
            if (pixels[x] == border_) {
                ++x;
                continue;
            }
            const Run found = extend(y, x);
            if (!found.allFill) {
                paint(y, found);
                push({static_cast<std::int16_t>(y), static_cast<std::int16_t>(found.left),
                      static_cast<std::int16_t>(found.right), parent.left, parent.right,
                      static_cast<std::int8_t>(direction)});
            }
            x = found.right + 2;  // found.right + 1 is a border pixel or past the edge
        }
    }

    void push(const PendingSpan& span) {
        if (tail_ == queue_.size()) {
            result_.queueOverflowed = true;
            return;
        }
        queue_[tail_++] = span;
    }

    std::span<std::uint8_t, surfaceBytes> pixels_;
    std::span<PendingSpan> queue_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    std::uint8_t fill_;
    std::uint8_t border_;
    FillResult result_;
};

}  // namespace

FillResult fillSpans(std::span<std::uint8_t, surfaceBytes> pixels, std::span<PendingSpan> queue,
                     int x, int y, std::uint8_t fill, std::uint8_t border) {
    return SpanFill(pixels, queue, fill, border).run(x, y);
}

void Machine::floodFill(Point start, Colour fill, Colour border, Caller caller) {
    OperationScope scope(*this, Operation::FloodFill, caller);
    requireGraphicsMode();
    const int x = start.x.value();
    const int y = start.y.value();
    lastX_ = x;
    lastY_ = y;
    if (x < 0 || x >= surfaceWidth || y < 0 || y >= surfaceHeight ||
        pixel(x, y) == border.index()) {
        return;
    }
    const FillResult result =
        fillSpans(surface_.pixels, pendingSpans_, x, y, fill.index(), border.index());
    surface_.changed = true;
    chargeUnits(Operation::FloodFill, result.pixelsPainted);
    // Each span is queued at most once, so a queue for a whole screen's spans cannot run out.
    assert(!result.queueOverflowed);
    if (result.queueOverflowed) {
        fail(ErrorMessage::OutOfMemory);
    }
}

}  // namespace pinwheel
