#pragma once

// A palette-index frame scaled in software to a 4:3 picture: into the window's letterbox on
// displays without a GPU, and into the frames of a video of a run. As sharp as the renderer's
// whole-number prescale: an output pixel that lies within one source pixel takes that pixel's
// colour, and only the output rows and columns that straddle the edge between two source pixels
// blend the two, weighted by how much of each they cover. Each source row is converted and
// scaled across once; the output rows it covers alone are copies of it, and each row on an edge
// is a blend of the two scaled rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/changed_area.h"
#include "platform/frame_conversion.h"

namespace pinwheel {

// The part of the output a frame is shown in; the rest is the black border.
struct Letterbox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest 4:3 rectangle in an output of this size, centred.
Letterbox fourByThree(int outputWidth, int outputHeight);

// Blend weights are in 256ths.
constexpr int fullWeight = 256;

// What one output row (or column) shows: source pixel `source`, blended with the next one by
// `nextWeight` (0: the source pixel alone, unchanged).
struct AxisTap {
    int source = 0;
    int nextWeight = 0;
    bool operator==(const AxisTap&) const = default;
};

// Enlarged across, each source pixel gives a run of output pixels of its colour alone, then at
// most one that blends it with the next.
struct ColumnRun {
    int alone = 0;
    int nextWeight = 0;
};

// The taps of an axis of `sourceSize` pixels shown in `taps.size()` pixels. Enlarged, each
// output pixel takes the source pixels it covers by the share it covers of each. Reduced, which
// only a window below its smallest size does to the rows, it blends the two source pixels
// around its centre; the columns of the 640-pixel text console in a narrow window are reduced
// by area instead (FrameScaler).
void mapAxis(int sourceSize, std::span<AxisTap> taps);

// Each 8-bit lane of `first` and `second` mixed as first × (256 − w) + second × w, in 256ths;
// w = 0 gives `first` exactly.
constexpr std::uint32_t blendPixels(std::uint32_t first, std::uint32_t second, int secondWeight) {
    const auto second256 = static_cast<std::uint32_t>(secondWeight);
    const std::uint32_t first256 = fullWeight - second256;
    constexpr std::uint32_t evenLanes = 0x00FF00FFu;
    const std::uint32_t even =
        ((first & evenLanes) * first256 + (second & evenLanes) * second256) >> 8 & evenLanes;
    const std::uint32_t odd =
        ((first >> 8 & evenLanes) * first256 + (second >> 8 & evenLanes) * second256) & ~evenLanes;
    return even | odd;
}

// Scales one source row across by its column runs into at least its width plus the longest run.
using Enlarger = void (*)(const std::uint8_t* indices, const PaletteTable& table,
                          std::span<const ColumnRun> runs, int longest, std::uint32_t* out);

class FrameScaler {
  public:
    // Sets the frame's size and the output's; the tables and row buffers are made here, once
    // for each change of size, never while scaling.
    void configure(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight);
    // Room for frames up to `sourceWidth` wide shown up to `outputSize` in each direction.
    void reserve(int sourceWidth, int outputSize);
    bool configuredFor(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight) const;

    // Scales the frame's `pixels` (sourceWidth × sourceHeight indices, through `table`) into
    // `out`, outputWidth × outputHeight pixels whose rows are `outPitchBytes` apart.
    void scale(std::span<const std::uint8_t> pixels, const PaletteTable& table, std::uint8_t* out,
               int outPitchBytes);

    // A part of the frame, in source pixels, first to last of each.
    struct SourceArea {
        int firstRow = 0;
        int lastRow = 0;
        int firstColumn = 0;
        int lastColumn = 0;
    };
    // Scales only the output pixels that show `area`, leaving the rest of `out` as it was;
    // answers which those are (a pixel blended from two source pixels is shown by both). A frame
    // reduced across is scaled across its whole width.
    FrameArea scaleArea(std::span<const std::uint8_t> pixels, const PaletteTable& table,
                        std::uint8_t* out, int outPitchBytes, SourceArea area);

  private:
    // Reduced across, each output pixel averages the source pixels it covers by area:
    // `count` of them from `first`, their weights from `weightsAt` in reductionWeights_.
    struct ReducedColumn {
        int first = 0;
        int count = 0;
        std::size_t weightsAt = 0;
    };

    void enlargeColumns(int outputWidth);
    void reduceColumns(int outputWidth);
    // The output columns, [begin, end), that show source columns `first` to `last`.
    struct OutputSpan {
        int begin = 0;
        int end = 0;
    };
    static OutputSpan shownBy(std::span<const AxisTap> taps, int first, int last);
    // The source columns scaled across for some output columns, and where the first of those
    // lies in a row so scaled.
    struct ScaledColumns {
        int first = 0;
        int count = 0;
        std::size_t offset = 0;
    };
    ScaledColumns scaledColumnsFor(OutputSpan columns) const;
    // Source row `sourceRow` scaled across `columns`.
    const std::uint32_t* scaledRow(int sourceRow, std::span<const std::uint8_t> pixels,
                                   const PaletteTable& table, const ScaledColumns& columns);
    void reduceRow(const std::uint8_t* indices, const PaletteTable& table, std::uint32_t* out);

    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int outputWidth_ = 0;
    std::vector<AxisTap> columns_;
    std::vector<AxisTap> rows_;
    std::vector<ColumnRun> columnRuns_;  // empty where the frame is reduced across
    int longestRun_ = 0;
    Enlarger enlarge_ = nullptr;                 // made for the longest run
    std::vector<ReducedColumn> reducedColumns_;  // empty where the frame is enlarged across
    std::vector<int> reductionWeights_;
    // Source rows scaled across, kept by the parity of their number: a blended output row
    // needs two neighbours, and the rows are worked out top to bottom.
    std::array<std::vector<std::uint32_t>, 2> scaledRows_;
    std::array<int, 2> scaledRowSource_{-1, -1};
};

}  // namespace pinwheel
