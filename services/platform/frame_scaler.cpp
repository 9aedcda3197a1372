#include "platform/frame_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pinwheel {

namespace {

constexpr int aspectWidth = 4;
constexpr int aspectHeight = 3;

// Output pixel `output` of `outputSize` covers source pixels [output × S, (output + 1) × S) in
// units of 1 / outputSize of a source pixel; source pixel i covers [i × N, (i + 1) × N).
AxisTap coveringTap(int output, int sourceSize, int outputSize) {
    const std::int64_t start = std::int64_t{output} * sourceSize;
    const std::int64_t end = start + sourceSize;
    const auto source = static_cast<int>(start / outputSize);
    const std::int64_t edge = std::int64_t{source + 1} * outputSize;
    if (end <= edge) {
        return {source, 0};
    }
    const auto weight = static_cast<int>(((end - edge) * fullWeight + sourceSize / 2) / sourceSize);
    if (weight == 0) {
        return {source, 0};
    }
    if (weight >= fullWeight) {
        return {source + 1, 0};
    }
    return {source, weight};
}

// The two source pixels around the output pixel's centre, (output + ½) × S / N − ½.
AxisTap centredTap(int output, int sourceSize, int outputSize) {
    const std::int64_t numerator =
        (std::int64_t{2 * output + 1} * sourceSize - outputSize) * fullWeight + outputSize;
    const std::int64_t position = numerator / (2 * std::int64_t{outputSize});
    const auto source = static_cast<int>(position / fullWeight);
    if (source >= sourceSize - 1) {
        return {sourceSize - 1, 0};
    }
    return {source, static_cast<int>(position % fullWeight)};
}

#if defined(__GNUC__)
// Four pixels' bytes, and the same widened to 16 bits for the products: GCC's and Clang's
// vector types, which become SSE2 or NEON instructions.
using FourPixels = std::uint8_t __attribute__((vector_size(16)));
using FourPixelsWide = std::uint16_t __attribute__((vector_size(32)));
constexpr std::size_t vectorPixels = sizeof(FourPixels) / sizeof(std::uint32_t);
#endif

void blendRows(const std::uint32_t* upper, const std::uint32_t* lower, int lowerWeight,
               std::uint32_t* out, std::size_t width) {
    std::size_t x = 0;
#if defined(__GNUC__)
    const auto lowerShare = static_cast<std::uint16_t>(lowerWeight);
    const auto upperShare = static_cast<std::uint16_t>(fullWeight - lowerWeight);
    for (; x + vectorPixels <= width; x += vectorPixels) {
        FourPixels first;
        FourPixels second;
        std::memcpy(&first, upper + x, sizeof first);
        std::memcpy(&second, lower + x, sizeof second);
        const FourPixelsWide mixed =
            (__builtin_convertvector(first, FourPixelsWide) * upperShare +
             __builtin_convertvector(second, FourPixelsWide) * lowerShare) >>
            8;
        const FourPixels result = __builtin_convertvector(mixed, FourPixels);
        std::memcpy(out + x, &result, sizeof result);
    }
#endif
    for (; x < width; ++x) {
        out[x] = blendPixels(upper[x], lower[x], lowerWeight);
    }
}

// Each source pixel's run of `Longest` output pixels (0: `longest`) written whole, without tests
// on the run's length: the next run starts over what is too much. Then the pixel that blends it
// with the next, where there is one.
template <int Longest>
void enlarge(const std::uint8_t* indices, const PaletteTable& table,
             std::span<const ColumnRun> runs, int longest, std::uint32_t* out) {
    const int copies = Longest > 0 ? Longest : longest;
    const std::size_t last = runs.size() - 1;  // never blended: the row ends within it
    for (std::size_t x = 0; x < last; ++x) {
        const std::uint32_t colour = table[indices[x]];
        for (int copy = 0; copy < copies; ++copy) {
            out[copy] = colour;
        }
        const ColumnRun run = runs[x];
        out += run.alone;
        if (run.nextWeight != 0) {
            *out++ = blendPixels(colour, table[indices[x + 1]], run.nextWeight);
        }
    }
    std::fill_n(out, runs[last].alone, table[indices[last]]);
}

// The runs of a window up to full screen on a large display have their stores unrolled.
Enlarger enlargerFor(int longest) {
    switch (longest) {
        case 1:
            return &enlarge<1>;
        case 2:
            return &enlarge<2>;
        case 3:
            return &enlarge<3>;
        case 4:
            return &enlarge<4>;
        case 5:
            return &enlarge<5>;
        case 6:
            return &enlarge<6>;
        default:
            return &enlarge<0>;
    }
}

}  // namespace

Letterbox fourByThree(int outputWidth, int outputHeight) {
    Letterbox shown;
    if (outputWidth * aspectHeight > outputHeight * aspectWidth) {
        shown.height = outputHeight;
        shown.width = (outputHeight * aspectWidth + aspectHeight / 2) / aspectHeight;
    } else {
        shown.width = outputWidth;
        shown.height = (outputWidth * aspectHeight + aspectWidth / 2) / aspectWidth;
    }
    shown.x = (outputWidth - shown.width) / 2;
    shown.y = (outputHeight - shown.height) / 2;
    return shown;
}

void mapAxis(int sourceSize, std::span<AxisTap> taps) {
    const auto outputSize = static_cast<int>(taps.size());
    for (int output = 0; output < outputSize; ++output) {
        taps[output] = outputSize >= sourceSize ? coveringTap(output, sourceSize, outputSize)
                                                : centredTap(output, sourceSize, outputSize);
    }
}

void FrameScaler::configure(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight) {
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    outputWidth_ = outputWidth;
    rows_.resize(static_cast<std::size_t>(outputHeight));
    mapAxis(sourceHeight, rows_);
    columnRuns_.clear();
    reducedColumns_.clear();
    reductionWeights_.clear();
    longestRun_ = 0;
    if (outputWidth >= sourceWidth) {
        enlargeColumns(outputWidth);
    } else {
        reduceColumns(outputWidth);
    }
    // Room past the end for the whole runs written before their lengths count.
    for (std::vector<std::uint32_t>& row : scaledRows_) {
        row.resize(static_cast<std::size_t>(outputWidth + longestRun_ + 1));
    }
}

void FrameScaler::enlargeColumns(int outputWidth) {
    columns_.resize(static_cast<std::size_t>(outputWidth));
    mapAxis(sourceWidth_, columns_);
    columnRuns_.resize(static_cast<std::size_t>(sourceWidth_));
    for (const AxisTap tap : columns_) {
        ColumnRun& run = columnRuns_[static_cast<std::size_t>(tap.source)];
        if (tap.nextWeight == 0) {
            ++run.alone;
        } else {
            run.nextWeight = tap.nextWeight;
        }
    }
    for (const ColumnRun run : columnRuns_) {
        longestRun_ = std::max(longestRun_, run.alone);
    }
    enlarge_ = enlargerFor(longestRun_);
}

// Output column o covers source columns [o × S, (o + 1) × S) in units of 1 / N of one. Each
// weight is the step in the rounded share covered so far, so that they add up to 256 exactly
// and an even area stays even.
void FrameScaler::reduceColumns(int outputWidth) {
    const std::int64_t sourceSize = sourceWidth_;
    const std::int64_t outputSize = outputWidth;
    for (std::int64_t output = 0; output < outputSize; ++output) {
        const std::int64_t start = output * sourceSize;
        const std::int64_t end = start + sourceSize;
        const auto first = static_cast<int>(start / outputSize);
        const auto last = static_cast<int>((end - 1) / outputSize);
        reducedColumns_.push_back({first, last - first + 1, reductionWeights_.size()});
        int given = 0;
        for (int source = first; source <= last; ++source) {
            const std::int64_t covered = std::min(end, (source + 1) * outputSize) - start;
            const auto share =
                static_cast<int>((covered * fullWeight + sourceSize / 2) / sourceSize);
            reductionWeights_.push_back(share - given);
            given = share;
        }
    }
}

void FrameScaler::reserve(int sourceWidth, int outputSize) {
    const auto output = static_cast<std::size_t>(outputSize);
    columns_.reserve(output);
    rows_.reserve(output);
    columnRuns_.reserve(static_cast<std::size_t>(sourceWidth));
    reducedColumns_.reserve(output);
    // A reduced column covers at most three source columns while the reduction is at most 2.
    reductionWeights_.reserve(3 * output);
    for (std::vector<std::uint32_t>& row : scaledRows_) {
        row.reserve(output + output / std::max(sourceWidth, 1) + 2);
    }
}

bool FrameScaler::configuredFor(int sourceWidth, int sourceHeight, int outputWidth,
                                int outputHeight) const {
    return sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ &&
           outputWidth == outputWidth_ && static_cast<std::size_t>(outputHeight) == rows_.size();
}

void FrameScaler::reduceRow(const std::uint8_t* indices, const PaletteTable& table,
                            std::uint32_t* out) {
    constexpr std::uint32_t evenLanes = 0x00FF00FFu;
    for (const ReducedColumn column : reducedColumns_) {
        std::uint32_t even = 0;
        std::uint32_t odd = 0;
        for (int tap = 0; tap < column.count; ++tap) {
            const std::uint32_t colour = table[indices[column.first + tap]];
            const auto weight = static_cast<std::uint32_t>(
                reductionWeights_[column.weightsAt + static_cast<std::size_t>(tap)]);
            even += (colour & evenLanes) * weight;
            odd += (colour >> 8 & evenLanes) * weight;
        }
        *out++ = (even >> 8 & evenLanes) | (odd & ~evenLanes);
    }
}

// The taps name their source pixels in order, so the span is found by halving.
FrameScaler::OutputSpan FrameScaler::shownBy(std::span<const AxisTap> taps, int first, int last) {
    const auto begin = std::partition_point(taps.begin(), taps.end(), [&](AxisTap tap) {
        return tap.source + (tap.nextWeight != 0 ? 1 : 0) < first;
    });
    const auto end =
        std::partition_point(begin, taps.end(), [&](AxisTap tap) { return tap.source <= last; });
    if (begin == end) {
        return {};
    }
    return {static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
}

// A frame reduced across is scaled across its whole width; enlarged, from the start of the run
// of the first output column's source (a run begins where a tap first names its source).
FrameScaler::ScaledColumns FrameScaler::scaledColumnsFor(OutputSpan columns) const {
    if (columnRuns_.empty()) {
        return {0, sourceWidth_, 0};
    }
    const AxisTap first = columns_[static_cast<std::size_t>(columns.begin)];
    const AxisTap last = columns_[static_cast<std::size_t>(columns.end - 1)];
    const auto runStart = std::partition_point(
        columns_.begin(), columns_.end(), [&](AxisTap tap) { return tap.source < first.source; });
    return {first.source, last.source + (last.nextWeight != 0 ? 1 : 0) - first.source + 1,
            static_cast<std::size_t>(columns.begin - (runStart - columns_.begin()))};
}

const std::uint32_t* FrameScaler::scaledRow(int sourceRow, std::span<const std::uint8_t> pixels,
                                            const PaletteTable& table,
                                            const ScaledColumns& columns) {
    const std::size_t slot = static_cast<std::size_t>(sourceRow) & 1u;
    std::vector<std::uint32_t>& scaled = scaledRows_[slot];
    if (scaledRowSource_[slot] != sourceRow) {
        const std::uint8_t* indices =
            pixels.subspan(static_cast<std::size_t>(sourceRow) * sourceWidth_).data();
        if (columnRuns_.empty()) {
            reduceRow(indices, table, scaled.data());
        } else {
            const auto runs = std::span<const ColumnRun>(columnRuns_)
                                  .subspan(static_cast<std::size_t>(columns.first),
                                           static_cast<std::size_t>(columns.count));
            enlarge_(indices + columns.first, table, runs, longestRun_, scaled.data());
        }
        scaledRowSource_[slot] = sourceRow;
    }
    return scaled.data() + columns.offset;
}

void FrameScaler::scale(std::span<const std::uint8_t> pixels, const PaletteTable& table,
                        std::uint8_t* out, int outPitchBytes) {
    scaleArea(pixels, table, out, outPitchBytes, {0, sourceHeight_ - 1, 0, sourceWidth_ - 1});
}

FrameArea FrameScaler::scaleArea(std::span<const std::uint8_t> pixels, const PaletteTable& table,
                                 std::uint8_t* out, int outPitchBytes, SourceArea area) {
    scaledRowSource_ = {-1, -1};  // a new frame
    const OutputSpan columns = columnRuns_.empty()
                                   ? OutputSpan{0, outputWidth_}
                                   : shownBy(columns_, area.firstColumn, area.lastColumn);
    const OutputSpan rows = shownBy(rows_, area.firstRow, area.lastRow);
    if (columns.end == columns.begin || rows.end == rows.begin) {
        return {};
    }
    const ScaledColumns scaledColumns = scaledColumnsFor(columns);
    const auto width = static_cast<std::size_t>(columns.end - columns.begin);
    for (int row = rows.begin; row < rows.end; ++row) {
        const AxisTap tap = rows_[static_cast<std::size_t>(row)];
        auto* outRow = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(row) *
                                                                  outPitchBytes) +
                       columns.begin;
        const std::uint32_t* upper = scaledRow(tap.source, pixels, table, scaledColumns);
        if (tap.nextWeight == 0) {
            std::memcpy(outRow, upper, width * sizeof(std::uint32_t));
        } else {
            // The surface's rows are 32-bit aligned: SDL pads them so.
            blendRows(upper, scaledRow(tap.source + 1, pixels, table, scaledColumns),
                      tap.nextWeight, outRow, width);
        }
    }
    return {columns.begin, rows.begin, columns.end - columns.begin, rows.end - rows.begin};
}

}  // namespace pinwheel
