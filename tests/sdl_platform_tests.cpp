// The SDL platform's pieces that decide something: the palette conversion, the software scaling
// into the window's surface and the choice of it, the key tables of the window and of the
// terminal. The window itself is tested under Xvfb (window/window_test.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/frame_conversion.h"
#include "platform/frame_scaler.h"
#include "platform/key_text.h"
#include "platform/sdl/child_process.h"
#include "platform/sdl/present_path.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/terminal_input.h"

namespace pinwheel::testing {
namespace {

// Palette conversion.

TEST(FrameConversion, WidensEverySixBitComponentByTheRoundedScale) {
    // Both formulas are checked over the whole six-bit range, so the integer form (c * 259 + 33)
    // >> 6 is shown to equal the rounded c * 255 / 63. For 21 the exact value is 85, and the shift
    // gives 5472 >> 6, which is also 85.
    for (int component = 0; component < 64; ++component) {
        const int wanted = static_cast<int>(std::lround(component * 255.0 / 63.0));
        EXPECT_EQ(eightBitComponent(static_cast<std::uint8_t>(component)), wanted) << component;
        EXPECT_EQ(eightBitComponent(static_cast<std::uint8_t>(component)),
                  (component * 259 + 33) >> 6)
            << component;
    }
    EXPECT_EQ(eightBitComponent(63), 255);
    EXPECT_EQ(eightBitComponent(64 + 63), 255);  // only the low six bits count
}

TEST(FrameConversion, LooksUpEachPixelAndKeepsTheRowPitch) {
    std::array<std::uint8_t, 768> palette{};
    // The palette is a flat run of three six-bit bytes per entry, red, green, blue, so entry n
    // starts at 3 * n. The values 21 and 42 widen to 0x55 and 0xAA, which is where the expected
    // table words below come from.
    palette[3 * 1 + 0] = 63;  // entry 1: red
    palette[3 * 2 + 1] = 21;  // entry 2: a third of green
    palette[3 * 255 + 2] = 42;
    PaletteTable table{};
    buildPaletteTable(palette, table);
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[1], 0xFFFF0000u);
    EXPECT_EQ(table[2], 0xFF005500u);
    EXPECT_EQ(table[255], 0xFF0000AAu);

    const std::array<std::uint8_t, 6> pixels = {1, 2, 255, 0, 1, 2};  // 3 × 2
    constexpr int pitch = 5;
    // The pitch given to convertFrame counts pixels, not bytes. Each row has three pixels of
    // picture and two of padding. The padding keeps its fill value only if the conversion stops at
    // the width and steps by the pitch.
    std::vector<std::uint32_t> out(pitch * 2, 0x12345678u);
    convertFrame(pixels, 3, 2, table, out.data(), pitch);
    const std::vector<std::uint32_t> wanted = {
        table[1], table[2], table[255], 0x12345678u, 0x12345678u,
        table[0], table[1], table[2],   0x12345678u, 0x12345678u,
    };
    EXPECT_EQ(out, wanted);
}

TEST(FrameConversion, BuildsThePaletteInTheSurfacesByteOrder) {
    std::array<std::uint8_t, 768> palette{};
    palette[3 * 1 + 0] = 63;  // entry 1: red
    palette[3 * 2 + 2] = 63;  // entry 2: blue
    PaletteTable table{};
    // The first three numbers are the bit positions of red, green and blue, so full red lands in
    // the low byte and full blue in bits 16 to 23. The last is zero, and the entries then carry no
    // alpha bits: black is 0x00000000 here and 0xFF000000 with the default layout.
    const PixelLayout xbgr{0, 8, 16, 0};
    buildPaletteTable(palette, table, xbgr);
    EXPECT_EQ(table[0], 0x00000000u);
    EXPECT_EQ(table[1], 0x000000FFu);
    EXPECT_EQ(table[2], 0x00FF0000u);
}

// Scaling in software, into the window's surface.

constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;

// A frame of indices and the table that colours them, scaled into a plain pixel buffer.
struct ScaledFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Rows follow each other without padding. The cast comes before the multiplication so that the
    // index is computed in size_t. There is no bounds check, so callers stay within width and
    // height.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The source height is not passed but follows from the number of indices: 64000 indices at 320
// across make 200 rows. The indices must therefore be a whole number of rows, and sourceWidth must
// not be zero.
ScaledFrame scaleFrame(const std::vector<std::uint8_t>& indices, int sourceWidth,
                       const PaletteTable& table, int width, int height) {
    const int sourceHeight = static_cast<int>(indices.size()) / sourceWidth;
    FrameScaler scaler;
    // The scaler has to know both sizes before it scales. Its output pitch is in bytes, unlike the
    // one of convertFrame, hence four times the width for this tightly packed buffer.
    scaler.configure(sourceWidth, sourceHeight, width, height);
    ScaledFrame out{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    scaler.scale(indices, table, reinterpret_cast<std::uint8_t*>(out.pixels.data()),
                 width * static_cast<int>(sizeof(std::uint32_t)));
    return out;
}

// 256 colours with every component different, and a frame of them in no order.
struct NoisyFrame {
    int width;
    int height;
    std::vector<std::uint8_t> indices;
    PaletteTable table{};

    // The indices are sized from the constructor's parameters. The body then fills the table
    // before the indices, both from the one generator state, so a frame of a given size has the
    // same content whenever the same build makes it.
    NoisyFrame(int frameWidth, int frameHeight)
        : width(frameWidth),
          height(frameHeight),
          indices(static_cast<std::size_t>(frameWidth) * frameHeight) {
        // The fixed seed makes a failure repeatable. The sequence is a linear congruential one
        // that relies on unsigned wrap-around. The high half is returned because the low bits of
        // such a generator repeat after very short periods.
        std::uint32_t state = 12345;
        const auto next = [&] {
            state = state * 1103515245u + 12345u;
            return state >> 16;
        };
        for (std::uint32_t& colour : table) {
            // Alpha is full in each entry. A scaler that mixed up components or took the wrong
            // neighbour would therefore show in the low 24 bits, where the noise is.
            colour = 0xFF000000u | (next() & 0xFF) << 16 | (next() & 0xFF) << 8 | (next() & 0xFF);
        }
        for (std::uint8_t& index : indices) {
            index = static_cast<std::uint8_t>(next());
        }
    }
    std::uint32_t colour(int x, int y) const {
        return table[indices[static_cast<std::size_t>(y) * width + x]];
    }
};

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>(pixel >> shift & 0xFF);
}

// The share of output pixel `output` (of `outputSize`) that lies in source pixel `source` (of
// `sourceSize`): the area a sharp enlargement gives each source pixel.
double overlap(int output, int outputSize, int source, int sourceSize) {
    // Output pixels are laid over the source in source units, and the common length is divided by
    // the output pixel's own length, so the shares of one output pixel add up to 1. With 2 source
    // pixels shown in 3, output 1 spans 0.667 to 1.333 and gets 0.5 from each. Pixels that do not
    // meet give a negative length, which the max turns into 0.
    const double scale = static_cast<double>(sourceSize) / outputSize;
    const double start = output * scale;
    const double end = start + scale;
    return std::max(0.0, std::min(end, source + 1.0) - std::max(start, double(source))) / scale;
}

struct OutputSize {
    int width;
    int height;
};

TEST(SoftwareScaling, TheLetterboxIsTheLargestCentredFourByThree) {
    // The sizes take both branches below. In 900 x 700 the width is the limit and the box is 900 x
    // 675; in 900 x 400 the height is, and the box is 533 x 400.
    const std::array<OutputSize, 10> sizes = {{{960, 720},
                                               {900, 700},
                                               {900, 400},
                                               {1024, 768},
                                               {1280, 1024},
                                               {1920, 1080},
                                               {320, 240},
                                               {641, 481},
                                               {333, 1000},
                                               {2560, 1600}}};
    for (const OutputSize size : sizes) {
        const Letterbox box = fourByThree(size.width, size.height);
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        // One side fills the output, the other is 4:3 of it, to the nearest pixel.
        const bool fillsHeight = box.height == size.height;
        EXPECT_TRUE(fillsHeight || box.width == size.width);
        // The tolerance of 2 is what rounding to the nearest pixel can cost. A height off by half
        // a pixel changes height * 4 by 2, and a width off by a third changes width * 3 by 1. For
        // 533 x 400 the difference is 1599 against 1600.
        if (fillsHeight) {
            EXPECT_LE(box.width, size.width);
            EXPECT_LE(std::abs(box.width * 3 - box.height * 4), 2);
        } else {
            EXPECT_LE(box.height, size.height);
            EXPECT_LE(std::abs(box.height * 4 - box.width * 3), 2);
        }
        // Integer division puts the odd pixel of an uneven margin on the right or at the bottom: a
        // 675 high box in 700 rows starts at 12 and leaves 13 below.
        EXPECT_EQ(box.x, (size.width - box.width) / 2);
        EXPECT_EQ(box.y, (size.height - box.height) / 2);
    }
}

TEST(SoftwareScaling, WholeMultiplesAreNearestNeighbourExactly) {
    struct Case {
        int sourceWidth;
        int width;
        int height;
    };
    // The two axes are scaled by independent factors, so some cases are uneven, such as 320 x 200
    // to 640 x 1000, which is 2 across and 5 down. The first case is the identity.
    const std::array<Case, 6> cases = {{{320, 320, 200},
                                        {320, 960, 600},
                                        {320, 1280, 800},
                                        {320, 640, 1000},
                                        {640, 640, 400},
                                        {640, 1280, 600}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.sourceWidth << " wide to " << c.width << " x " << c.height);
        const NoisyFrame frame(c.sourceWidth, 200);
        const ScaledFrame out =
            scaleFrame(frame.indices, frame.width, frame.table, c.width, c.height);
        const int factorX = c.width / frame.width;
        const int factorY = c.height / frame.height;
        // Mismatches are counted and checked once per case. A check per pixel could print about a
        // million failures for the 1280 x 800 output alone.
        int wrong = 0;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                wrong += out.at(x, y) != frame.colour(x / factorX, y / factorY) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The source pixels, first to last, that output pixel `output` overlaps.
std::pair<int, int> coveredBy(int output, int outputSize, int sourceSize) {
    // The slack keeps rounding errors from adding a neighbour that is only touched. With 640 shown
    // in 960, output pixel 2 ends at exactly source position 2. Should the sum come out a hair
    // above that, ceil would give 3 and pixel 2 would wrongly count as covered.
    constexpr double slack = 1e-9;
    const double scale = static_cast<double>(sourceSize) / outputSize;
    const double start = output * scale;
    // Both ends are inclusive. The first pixel is the one that holds the start, and the last is
    // the one just before the end rounded up, so an output pixel inside a single source pixel
    // gives two equal numbers.
    return {static_cast<int>(std::floor(start + slack)),
            static_cast<int>(std::ceil(start + scale - slack)) - 1};
}

// Each output pixel against the source pixels it covers, worked out in floating point: where it
// lies within one it has that colour exactly; otherwise each component is the mean of theirs
// weighted by the share it covers of each, within the rounding of 256ths. Enlarged, that is at
// most two neighbours on each axis.
TEST(SoftwareScaling, FractionalScalesBlendOnlyThePixelsOnAnEdge) {
    struct Case {
        int sourceWidth;
        int width;
        int height;
    };
    const std::array<Case, 7> cases = {{
        {320, 960, 720},    // 3 × 3.6: rows blended, columns whole
        {640, 960, 600},    // 1.5 × 3: columns blended, rows whole
        {320, 900, 675},    // 2.8125 × 3.375
        {320, 1440, 1080},  // 4.5 × 5.4
        {320, 384, 240},    // 1.2 × 1.2
        {640, 480, 360},    // the text console reduced across: 0.75 × 1.8
        {640, 320, 240},    // and halved, in the smallest window
    }};
    // The tolerance is in steps of an eight-bit component. It applies to blended pixels only;
    // pixels inside one source pixel are compared exactly.
    constexpr double rounding = 2.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.sourceWidth << " wide to " << c.width << " x " << c.height);
        const NoisyFrame frame(c.sourceWidth, 200);
        const ScaledFrame out =
            scaleFrame(frame.indices, frame.width, frame.table, c.width, c.height);
        int notSourceColour = 0;
        int wrongBlend = 0;
        int tooManyNeighbours = 0;
        for (int y = 0; y < out.height; ++y) {
            const auto [top, bottom] = coveredBy(y, out.height, frame.height);
            for (int x = 0; x < out.width; ++x) {
                const auto [left, right] = coveredBy(x, out.width, frame.width);
                // This tests the expectation itself and not the scaler's output. On an axis that
                // is not reduced, an output pixel is at most one source pixel long and so can
                // straddle only one boundary. A reduced axis is exempt, since its output pixels
                // are longer than that.
                tooManyNeighbours += (out.width >= frame.width && right - left > 1) ||
                                             (out.height >= frame.height && bottom - top > 1)
                                         ? 1
                                         : 0;
                const std::uint32_t seen = out.at(x, y);
                // Here the whole word is compared, alpha included, because an unblended pixel
                // should be a plain table entry. The blend check further down looks at the three
                // colour bytes alone.
                if (top == bottom && left == right) {
                    notSourceColour += seen != frame.colour(left, top) ? 1 : 0;
                    continue;
                }
                for (const int shift : {0, 8, 16}) {
                    double wanted = 0;
                    for (int row = top; row <= bottom; ++row) {
                        for (int column = left; column <= right; ++column) {
                            // The share of a source pixel is the product of its shares on the two
                            // axes. At 3 × 3.6, output row 3 spans source rows 0.833 to 1.111, so
                            // row 0 weighs 0.6 and row 1 weighs 0.4, while the column share is 1.
                            wanted += overlap(x, out.width, column, frame.width) *
                                      overlap(y, out.height, row, frame.height) *
                                      channel(frame.colour(column, row), shift);
                        }
                    }
                    wrongBlend += std::abs(channel(seen, shift) - wanted) > rounding ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(tooManyNeighbours, 0);
        EXPECT_EQ(notSourceColour, 0);
        EXPECT_EQ(wrongBlend, 0);
    }
}

// Where the weights of the rows on an edge did not add up, an even area would show seams; where
// the source rows got unequal shares, the rows of a picture would look uneven.
TEST(SoftwareScaling, EveryRowAndColumnGetsItsShareAndEvenAreasStayEven) {
    // The step of 7 starts at the unscaled 200 and ends on 1600, an exact eightfold, with mostly
    // fractional scales between them.
    for (int outputSize = 200; outputSize <= 1600; outputSize += 7) {
        std::vector<AxisTap> taps(static_cast<std::size_t>(outputSize));
        mapAxis(200, taps);
        std::vector<int> share(200, 0);
        for (const AxisTap tap : taps) {
            share[static_cast<std::size_t>(tap.source)] += fullWeight - tap.nextWeight;
            // A tap with no next weight must not touch the following entry. Taps on the last
            // source row name row 199, and reading a neighbour for them would index past the end
            // of the vector.
            if (tap.nextWeight != 0) {
                share[static_cast<std::size_t>(tap.source) + 1] += tap.nextWeight;
            }
        }
        // Each output row hands out one fullWeight in total, so an even split gives each source
        // row outputSize / 200 of them, such as 4.5 at 900 rows. The tolerance of 2 weight units
        // leaves room for rounding at the row's two edges.
        const double wanted = fullWeight * outputSize / 200.0;
        for (int source = 0; source < 200; ++source) {
            EXPECT_NEAR(share[static_cast<std::size_t>(source)], wanted, 2.0)
                << "source row " << source << " in " << outputSize;
        }
    }
    const PaletteTable table = [] {
        PaletteTable grey{};
        // Every entry has the same colour, so the index used in the frame does not matter and any
        // change in the output comes from the weights. If they added up to 255 of 256, the
        // component 0x7F would fall from 127 to 126 when truncated.
        grey.fill(0xFF7F3FC1u);
        return grey;
    }();
    const std::vector<std::uint8_t> even(320 * 200, 9);
    // These sizes scale both axes by fractions, for instance 333 x 250 by about 1.04 and 1.25, so
    // blended rows, columns and corners all occur. The comparison is exact, with no tolerance.
    for (const OutputSize size : {OutputSize{900, 675}, OutputSize{1000, 750}, {333, 250}}) {
        const ScaledFrame out = scaleFrame(even, 320, table, size.width, size.height);
        EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), 0xFF7F3FC1u),
                  static_cast<std::ptrdiff_t>(out.pixels.size()))
            << size.width << " x " << size.height;
    }
}

// A part of the frame scaled on its own, as the window surface scales what changed, gives the
// whole frame's scale in every pixel it names, covers every output pixel that shows the part, and
// leaves every other pixel as it was; at whole multiples, fractional scales, reductions and the
// text console's width.
TEST(SoftwareScaling, APartScaledAloneIsTheWholeScaleThereAndNothingElse) {
    struct Case {
        int sourceWidth;
        OutputSize size;
    };
    const Case cases[] = {{320, {960, 720}}, {320, {900, 675}}, {320, {533, 400}},
                          {320, {330, 248}}, {320, {240, 180}}, {640, {960, 720}},
                          {640, {533, 400}}};
    // The marker cannot be mistaken for a colour of the noisy frame: its top byte is 0x12, and
    // every table entry there has 0xFF.
    constexpr std::uint32_t untouched = 0x12345678u;
    for (const Case& scaled : cases) {
        const NoisyFrame frame(scaled.sourceWidth, 200);
        const ScaledFrame whole = scaleFrame(frame.indices, frame.width, frame.table,
                                             scaled.size.width, scaled.size.height);
        FrameScaler scaler;
        // One configured scaler serves all the parts in turn, so scaling one part must not disturb
        // the next. The output buffer is made afresh for each part, which lets leftovers from an
        // earlier one show up.
        scaler.configure(frame.width, frame.height, scaled.size.width, scaled.size.height);
        const int last = frame.width - 1;
        // The order is first row, last row, first column, last column, with both ends included.
        // The parts are the two opposite corner pixels, a block in the middle, a narrow block, a
        // full-width band and a full-height single column.
        const FrameScaler::SourceArea parts[] = {{0, 0, 0, 0},      {199, 199, last, last},
                                                 {37, 69, 81, 112}, {50, 50, 2, 6},
                                                 {10, 12, 0, last}, {0, 199, 150, 150}};
        for (const FrameScaler::SourceArea part : parts) {
            std::vector<std::uint32_t> out(whole.pixels.size(), untouched);
            // The destination is the whole output with its full pitch, not a buffer of the part's
            // size. The returned area is in output pixels of that whole, and it is what the checks
            // below hold the scaler to.
            const FrameArea area = scaler.scaleArea(
                frame.indices, frame.table, reinterpret_cast<std::uint8_t*>(out.data()),
                whole.width * static_cast<int>(sizeof(std::uint32_t)), part);
            const auto inArea = [&](int x, int y) {
                return x >= area.x && x < area.x + area.width && y >= area.y &&
                       y < area.y + area.height;
            };
            // An output pixel shows the part where the taps that made it name a source pixel in it.
            std::vector<AxisTap> columns(static_cast<std::size_t>(whole.width));
            std::vector<AxisTap> rows(static_cast<std::size_t>(whole.height));
            mapAxis(frame.width, columns);
            mapAxis(frame.height, rows);
            // A tap draws on its source pixel and, when the next weight is not zero, on the one
            // after it. For a part starting at row 37, a tap on row 36 counts only if it has a
            // next weight, because only then does row 37 change that output row.
            const auto shows = [](AxisTap tap, int first, int lastShown) {
                return tap.source <= lastShown && tap.source + (tap.nextWeight != 0) >= first;
            };
            // When the width is reduced the column taps are not consulted, and each column of an
            // affected row counts as needed. The returned area then has to span the full output
            // width.
            const bool reducedAcross = whole.width < frame.width;
            int wrong = 0;
            int missing = 0;
            for (int y = 0; y < whole.height; ++y) {
                for (int x = 0; x < whole.width; ++x) {
                    const std::uint32_t got = out[static_cast<std::size_t>(y) * whole.width + x];
                    // Inside the returned area a pixel must equal the whole scale, and outside it
                    // the marker must still stand. An area reported smaller than what was written
                    // therefore fails as surely as a wrong colour.
                    wrong += inArea(x, y) ? got != whole.at(x, y) : got != untouched;
                    const bool needed =
                        shows(rows[static_cast<std::size_t>(y)], part.firstRow, part.lastRow) &&
                        (reducedAcross || shows(columns[static_cast<std::size_t>(x)],
                                                part.firstColumn, part.lastColumn));
                    // Only too small an area is an error here. One that is larger than needed
                    // passes, provided its extra pixels are also those of the whole scale.
                    missing += needed && !inArea(x, y);
                }
            }
            const std::string where =
                std::to_string(frame.width) + " wide in " + std::to_string(whole.width) + " x " +
                std::to_string(whole.height) + ", rows " + std::to_string(part.firstRow) + "-" +
                std::to_string(part.lastRow) + ", columns " + std::to_string(part.firstColumn) +
                "-" + std::to_string(part.lastColumn);
            EXPECT_EQ(wrong, 0) << where;
            EXPECT_EQ(missing, 0) << where;
            // An empty area would pass the first check with an untouched buffer. Even a single
            // source pixel has to reach at least one output pixel, also when the picture is
            // reduced.
            EXPECT_GT(area.width * area.height, 0) << where;
        }
    }
}

// White one-pixel lines on black, every third row (or column) from each of three starts, so that
// every line position is tried and no two lines share an output pixel. Each must keep, in its
// brightest output pixel, at least half the light of a pixel its width: where the line is
// narrower than an output pixel (the text console reduced), as much as covering it allows.
TEST(SoftwareScaling, AOnePixelLineStaysVisibleAtEverySize) {
    constexpr int rounding = 2;
    PaletteTable table{};
    table.fill(black);
    table[15] = white;
    enum class Lines { Across, Down };
    for (const int sourceWidth : {320, 640}) {
        for (int windowWidth = 320; windowWidth <= 1700; windowWidth += 53) {
            // The extra 11 rows make the window slightly taller than 4:3, so the width decides the
            // box. A 320 wide window is 251 high and its box is 320 x 240, which halves the 640
            // wide source across.
            const Letterbox box = fourByThree(windowWidth, windowWidth * 3 / 4 + 11);
            for (const Lines lines : {Lines::Across, Lines::Down}) {
                // Lines three apart leave two dark source pixels between them. At the strongest
                // reduction, 640 to 320, that gap is still one whole output pixel, so the light
                // measured for a line is its own.
                for (int start = 0; start < 3; ++start) {
                    const int length = lines == Lines::Across ? 200 : sourceWidth;
                    std::vector<std::uint8_t> frame(static_cast<std::size_t>(sourceWidth) * 200);
                    for (int at = start; at < length; at += 3) {
                        for (int along = 0; along < (lines == Lines::Across ? sourceWidth : 200);
                             ++along) {
                            const int x = lines == Lines::Across ? along : at;
                            const int y = lines == Lines::Across ? at : along;
                            frame[static_cast<std::size_t>(y) * sourceWidth + x] = 15;
                        }
                    }
                    const ScaledFrame out =
                        scaleFrame(frame, sourceWidth, table, box.width, box.height);
                    const int outputLength = lines == Lines::Across ? box.height : box.width;
                    // The line width is in output pixels, capped at 1. Enlarged or unscaled, the
                    // limit is 127 - 2 = 125; with 640 columns in 320 the line is half a pixel
                    // wide and the limit is 63 - 2 = 61.
                    const double lineWidth = std::min(1.0, double(outputLength) / length);
                    const int brightEnough = static_cast<int>(255 * lineWidth / 2) - rounding;
                    for (int at = start; at < length; at += 3) {
                        int brightest = 0;
                        // These are the output pixels the line touches, both ends included. Row 1
                        // of 200 in 240 spans 1.2 to 2.4 and gives 1 and 2. The minus one keeps
                        // out a pixel that is merely touched: row 4 ends at exactly 6, and last is
                        // 1199 / 200 = 5.
                        const int first = at * outputLength / length;
                        const int last = ((at + 1) * outputLength - 1) / length;
                        for (int output = first; output <= last; ++output) {
                            // One sample halfway along the line is enough, because the line runs
                            // the full width or height with the same colour. White and black have
                            // equal components, so any one channel would do.
                            const std::uint32_t pixel = lines == Lines::Across
                                                            ? out.at(box.width / 2, output)
                                                            : out.at(output, box.height / 2);
                            brightest = std::max(brightest, channel(pixel, 8));
                        }
                        EXPECT_GE(brightest, brightEnough)
                            << sourceWidth << " wide in " << box.width << " x " << box.height
                            << (lines == Lines::Across ? ", row " : ", column ") << at;
                    }
                }
            }
        }
    }
}

// The choice of the way to present.

TEST(PresentPath, KnowsTheRasterisersThatRunOnTheCpu) {
    // The name of a hardware driver may mention LLVM with its version, as the AMD entry does, so
    // that word alone must not decide. The answer has to come from the rasteriser's own name.
    const std::array<std::pair<const char*, bool>, 8> cases = {{
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce RTX 3080/PCIe/SSE2", false},
        {"Apple M1", false},
    }};
    for (const auto& [name, software] : cases) {
        EXPECT_EQ(sdl::isSoftwareRasteriser(name), software) << name;
    }
}

TEST(PresentPath, TheEnvironmentForcesEitherWayOrLeavesTheChoice) {
    using sdl::PresentRequest;
    // A null pointer is what getenv gives for a variable that is not set. It, an empty value and
    // an unknown word such as "gpu" all leave the choice automatic, so a misspelt setting is not
    // an error.
    EXPECT_EQ(sdl::presentRequestFrom(nullptr), PresentRequest::Automatic);
    EXPECT_EQ(sdl::presentRequestFrom(""), PresentRequest::Automatic);
    EXPECT_EQ(sdl::presentRequestFrom("software"), PresentRequest::Software);
    EXPECT_EQ(sdl::presentRequestFrom("accelerated"), PresentRequest::Accelerated);
    EXPECT_EQ(sdl::presentRequestFrom("gpu"), PresentRequest::Automatic);
}

// Keys in the window.

struct KeyDownCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    std::uint16_t modifiers;
    // A press holds the character first and the scan code second. Keys without a character have 0
    // in front, as in {0, 72} for Up. No value means that the key down event gives no press at
    // all.
    std::optional<KeyPress> wanted;
};

TEST(WindowKeys, KeysWithoutCharactersGiveTheirPcCodes) {
    // Modifiers select a different code instead of being reported beside it: Left is 75 alone and
    // 115 with Ctrl, F1 is 59 alone and 84 with Shift. Ctrl with a letter gives the letter's place
    // in the alphabet, 1 for A and 26 for Z. The two Alt keys differ: the left one with Q gives
    // 16, the right one nothing.
    const std::array<KeyDownCase, 36> cases = {{
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, KeyPress{0, 72}},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, KeyPress{0, 80}},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, KeyPress{0, 75}},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, KeyPress{0, 77}},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, KeyPress{0, 71}},
        {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, KeyPress{0, 79}},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, KeyPress{0, 73}},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, KeyPress{0, 81}},
        {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, KeyPress{0, 82}},
        {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, KeyPress{0, 83}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, KeyPress{0, 59}},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, KeyPress{0, 68}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, KeyPress{0, 134}},
        {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, KeyPress{0, 115}},
        {"Ctrl+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL, KeyPress{0, 116}},
        {"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, KeyPress{0, 119}},
        {"Ctrl+End", SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, KeyPress{0, 117}},
        {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, KeyPress{0, 84}},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, KeyPress{13, 0}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, KeyPress{13, 0}},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, KeyPress{27, 0}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, KeyPress{8, 0}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, KeyPress{9, 0}},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, KeyPress{1, 0}},
        {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, KeyPress{26, 0}},
        // Letters and the space bar type characters: they come as text, not from here.
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, std::nullopt},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, std::nullopt},
        {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        // Ctrl+Alt is AltGr on many layouts, which types characters.
        {"Ctrl+Alt+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, std::nullopt},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, std::nullopt},
        // Alt with a letter: the letter key's place on the PC keyboard.
        {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, KeyPress{0, 30}},
        {"Alt+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, KeyPress{0, 16}},
        {"Alt+M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, KeyPress{0, 50}},
        {"AltGr+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, std::nullopt},
        {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LCTRL, KeyPress{28, 0}},
        {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LCTRL, KeyPress{29, 0}},
    }};
    for (const KeyDownCase& c : cases) {
        EXPECT_EQ(sdl::keyFromKeyDown(c.scancode, c.keycode, c.modifiers), c.wanted) << c.name;
    }
}

TEST(WindowKeys, KeypadNavigatesWithNumLockOffAndTypesDigitsWithItOn) {
    const std::array<std::pair<SDL_Scancode, std::uint8_t>, 10> keypad = {{
        {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_KP_2, 80},
        {SDL_SCANCODE_KP_4, 75},
        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_KP_9, 73},
        {SDL_SCANCODE_KP_3, 81},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_PERIOD, 83},
    }};
    for (const auto& [scancode, scanCode] : keypad) {
        // For keypad keys the SDL keycode is the scancode with a marker bit set, so the macro
        // yields the matching SDLK_KP value. With Num Lock off the results are those of the
        // separate navigation keys, such as 72 for both keypad 8 and Up.
        const SDL_Keycode keycode = SDL_SCANCODE_TO_KEYCODE(scancode);
        EXPECT_EQ(sdl::keyFromKeyDown(scancode, keycode, KMOD_NONE), (KeyPress{0, scanCode}))
            << SDL_GetScancodeName(scancode);
        EXPECT_EQ(sdl::keyFromKeyDown(scancode, keycode, KMOD_NUM), std::nullopt)
            << SDL_GetScancodeName(scancode);
    }
}

TEST(WindowKeys, AltEnterAndF11SwitchFullScreen) {
    EXPECT_TRUE(sdl::togglesFullScreen(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(sdl::togglesFullScreen(SDLK_KP_ENTER, KMOD_RALT));
    EXPECT_TRUE(sdl::togglesFullScreen(SDLK_F11, KMOD_NONE));
    // Enter needs Alt, and either Alt key will do; Enter alone or with Ctrl is left to the
    // program. F11 works on its own and, as the table above shows, gives no key press, so the
    // switch does not also type something.
    EXPECT_FALSE(sdl::togglesFullScreen(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(sdl::togglesFullScreen(SDLK_RETURN, KMOD_LCTRL));
    EXPECT_FALSE(sdl::togglesFullScreen(SDLK_F12, KMOD_LALT));
}

// Pause, the mute keys and the modifiers type nothing the program could read: no key press of
// theirs reaches it.
TEST(WindowKeys, PauseAndMuteAreTheMachinesAndTypeNothing) {
    EXPECT_TRUE(sdl::isPauseKey(SDL_SCANCODE_PAUSE));
    EXPECT_FALSE(sdl::isPauseKey(SDL_SCANCODE_P));
    EXPECT_FALSE(sdl::isPauseKey(SDL_SCANCODE_F12));
    for (const SDL_Scancode mute :
         {SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE}) {
        EXPECT_TRUE(sdl::isMuteKey(mute)) << SDL_GetScancodeName(mute);
    }
    EXPECT_FALSE(sdl::isMuteKey(SDL_SCANCODE_M));
    for (const SDL_Scancode key : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_MUTE,
                                   SDL_SCANCODE_LCTRL, SDL_SCANCODE_RALT, SDL_SCANCODE_LGUI}) {
        // Ctrl and Shift are tried as well because they change the codes of other keys. A key with
        // no code of its own must not gain one through a modifier.
        for (const std::uint16_t modifiers : {KMOD_NONE, KMOD_LCTRL, KMOD_LSHIFT}) {
            EXPECT_EQ(sdl::keyFromKeyDown(key, SDL_SCANCODE_TO_KEYCODE(key), modifiers),
                      std::nullopt)
                << SDL_GetScancodeName(key);
        }
    }
    EXPECT_TRUE(sdl::isModifierKey(SDL_SCANCODE_LSHIFT));
    EXPECT_TRUE(sdl::isModifierKey(SDL_SCANCODE_RGUI));
    // SDL reports Caps Lock among its modifier states, but here the key does not count as a
    // modifier key.
    EXPECT_FALSE(sdl::isModifierKey(SDL_SCANCODE_CAPSLOCK));
    EXPECT_FALSE(sdl::isModifierKey(SDL_SCANCODE_SPACE));
}

std::vector<int> codesOf(std::span<const KeyPress> keys) {
    std::vector<int> codes;
    for (const KeyPress& key : keys) {
        // Both kinds of press are folded into one signed number so that expected lists stay short:
        // a character stays positive and a scan code is negated, so {13, 0} becomes 13 and {0, 72}
        // becomes -72.
        codes.push_back(key.character != 0 ? key.character : -key.scanCode);
    }
    return codes;
}

TEST(WindowKeys, TypedTextBecomesCodePage437AndDropsWhatItLacks) {
    struct Case {
        const char* utf8;
        std::vector<int> codes;
    };
    // Characters come out as their code page 437 bytes, so é is 130 and not its Unicode value 233.
    // A character without a byte leaves no placeholder. In the cut-off sequence only the lead byte
    // is lost; the q after it is still typed.
    const std::array<Case, 7> cases = {{
        {"a", {97}},
        {" ", {32}},
        {"A~", {65, 126}},
        {"\xC3\xA9\xC3\xBC\xC3\x9F", {130, 129, 225}},  // é ü ß
        {"\xE2\x82\xAC", {}},                           // € has no byte
        {"x\xE2\x96\x88y", {120, 219, 121}},            // █, the full block
        {"\xC3q", {113}},                               // a cut-off sequence is dropped
    }};
    for (const Case& c : cases) {
        std::array<KeyPress, 32> keys{};
        // The caller provides the array and gets back how many entries were filled, so only that
        // many are compared. The rest of the array holds empty presses.
        const std::size_t count = sdl::keysFromText(c.utf8, keys);
        EXPECT_EQ(codesOf(std::span(keys).first(count)), c.codes) << c.utf8;
    }
}

// Keys in the terminal.

TEST(TerminalKeys, DecodesCharactersControlKeysAndEscapeSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> codes;  // characters, or minus the scan code
    };
    // Several byte forms lead to one key, since terminals differ: Enter comes as CR or LF, and
    // arrows as Esc [ or Esc O. The 5 in "1;5D" is the terminal's number for Ctrl, and the result,
    // 115, is the code the window gives for Ctrl+Left. An unknown sequence is consumed up to its
    // final byte, so "99~" is not typed and the x after it is kept.
    const std::vector<Case> cases = {
        {"letters", "ab", {97, 98}},
        {"Enter as CR", "\r", {13}},
        {"Enter as LF", "\n", {13}},
        {"Backspace as DEL", "\x7f", {8}},
        {"Tab and Ctrl+A", "\t\x01", {9, 1}},
        {"lone Esc", "\x1b", {27}},
        {"Esc then a letter", "\x1bq", {27, 113}},
        {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {-72, -80, -75, -77}},
        {"application arrows", "\x1bOA\x1bOD", {-72, -75}},
        {"Home and End", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {-71, -79, -71, -79}},
        {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {-73, -81, -82, -83}},
        {"F1 F4 F5 F10 F12", "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~", {-59, -62, -63, -68, -134}},
        {"Linux console F1", "\x1b[[A", {-59}},
        {"Ctrl+arrows", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", {-115, -116, -119, -117}},
        {"unknown sequence dropped", "\x1b[99~x", {120}},
        {"UTF-8", "\xC3\xA9", {130}},
        {"outside code page 437", "\xE2\x82\xAC!", {33}},
    };
    for (const Case& c : cases) {
        std::array<KeyPress, 16> keys{};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        // All the bytes of a case arrive in one call. An Esc with nothing after it counts as the
        // Esc key, and one followed by a plain letter gives two presses, 27 and then the letter.
        const std::size_t count = sdl::decodeTerminalBytes(std::span(bytes, c.bytes.size()), keys);
        EXPECT_EQ(codesOf(std::span(keys).first(count)), c.codes) << c.name;
    }
}

}  // namespace
}  // namespace pinwheel::testing

namespace pinwheel::sdl {
namespace {

KeyBuffer bufferOf(std::initializer_list<KeyPress> keys) {
    KeyBuffer buffer;
    for (const KeyPress key : keys) {
        buffer.push(key);
    }
    return buffer;
}

// The buffer is taken by value because reading it empties it. Popping the copy leaves the caller's
// buffer whole, so a test can list the same keys more than once.
std::vector<KeyPress> keysOf(KeyBuffer buffer) {
    std::vector<KeyPress> keys;
    for (KeyPress key; buffer.pop(key);) {
        keys.push_back(key);
    }
    return keys;
}

TEST(ChildHandover, KeysCrossAsTextInOrder) {
    const KeyBuffer keys = bufferOf({{27, 0}, {0, 72}, {' ', 0}, {255, 255}});
    const std::string text = formatKeys(keys);
    // Each press is written as character, dot, scan code, in decimal with a space between presses.
    // Writing the space bar as 32 keeps it from being taken for a separator, and 255 is the
    // largest value either half may have.
    EXPECT_EQ(text, "27.0 0.72 32.0 255.255");
    EXPECT_EQ(keysOf(*parseKeys(text)), keysOf(keys));
    // An empty text is a valid list with no keys. That differs from a malformed one, which gives
    // no list at all.
    EXPECT_TRUE(parseKeys("")->empty());
}

TEST(ChildHandover, AKeyListThatIsNotSoundReadsAsNoKeys) {
    // One bad entry rejects the text: a missing half, a third number, a value outside 0 to 255, or
    // anything that is not a digit.
    for (const std::string_view text : {"27", "27.", "27.0.1", "256.0", "-1.0", "a.b", "27.0x"}) {
        EXPECT_EQ(parseKeys(text), std::nullopt) << text;
    }
}

TEST(ChildHandover, AFullBufferCrossesWholeAndMoreKeysAreDropped) {
    std::string text;
    // Sixteen presses are one more than the buffer holds. The last one is dropped, not the oldest,
    // so 1 stays in front and 15 ends the list. The loop also leaves a space at the end of the
    // text, which the parser accepts.
    for (int code = 1; code <= 16; ++code) {
        text += std::to_string(code) + ".0 ";
    }
    const std::vector<KeyPress> keys = keysOf(*parseKeys(text));
    // The size is asserted, not just expected, because front and back on an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(keys.size(), KeyBuffer::capacity);
    EXPECT_EQ(keys.front(), (KeyPress{1, 0}));
    EXPECT_EQ(keys.back(), (KeyPress{15, 0}));
}

TEST(ChildHandover, TheHandBackCarriesThePlaceAndTheKeysUnread) {
    // The fields are the window's place, the unread keys, whether the run ended, the mute state
    // and whether the replay disagreed. The last one is left out here and must read back as false.
    const HandBack back{WindowPlace{10, 20, 800, 600, true}, bufferOf({{13, 0}, {0, 80}}), false,
                        true};
    const HandBack read = parseHandBack(formatHandBack(back));
    EXPECT_EQ(read.place, back.place);
    EXPECT_EQ(keysOf(read.keys), keysOf(back.keys));
    EXPECT_FALSE(read.runEnded);
    EXPECT_EQ(read.muted, true);
    EXPECT_FALSE(read.replayDisagreed);
    // The mute state has three values, and all of them have to survive the trip: true above, false
    // here and not known below. A writer that left out false would make it read back as not known.
    const HandBack ended = parseHandBack(formatHandBack({std::nullopt, {}, true, false, true}));
    EXPECT_TRUE(ended.runEnded);
    EXPECT_EQ(ended.muted, false);
    EXPECT_TRUE(ended.replayDisagreed);

    const HandBack noWindow = parseHandBack(formatHandBack({std::nullopt, {}, false, {}}));
    EXPECT_EQ(noWindow.place, std::nullopt);
    EXPECT_TRUE(noWindow.keys.empty());
    EXPECT_EQ(noWindow.muted, std::nullopt);
    // Lines of other kinds, or spoilt ones, are passed over.
    const HandBack mixed = parseHandBack("colour 3\nplace 1 2\nkeys 27.0\n");
    EXPECT_EQ(mixed.place, std::nullopt);
    EXPECT_EQ(keysOf(mixed.keys), (std::vector<KeyPress>{{27, 0}}));
}

TEST(ChildHandover, TheParentIsHandedByItsProcessIdAndASpoiltOneIsNone) {
    ::setenv("PINWHEEL_PARENT_PID", "4321", 1);
    EXPECT_EQ(takeParentHandover().parent, 4321);
    // The variable is removed once read, so processes started later do not inherit a parent that
    // is not theirs. This is also why the loop below sets it again for each value.
    EXPECT_EQ(std::getenv("PINWHEEL_PARENT_PID"), nullptr) << "taken out of the environment";
    // Zero stands for no parent. Process 1 is refused as well as zero and negative numbers, and so
    // are trailing letters and a number too large for a 32-bit process id, which must not wrap
    // round to some other process.
    for (const char* spoilt : {"", "0", "1", "-5", "12x", "99999999999"}) {
        ::setenv("PINWHEEL_PARENT_PID", spoilt, 1);
        EXPECT_EQ(takeParentHandover().parent, 0) << spoilt;
    }
}

}  // namespace
}  // namespace pinwheel::sdl
