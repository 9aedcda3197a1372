#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <set>
#include <vector>

#include "glyphs.h"

namespace pinwheel {
namespace {

constexpr int glyphPixels = 8;

bool isSet(const GlyphRows& rows, int x, int y) {
    return (rows[y] & (0x80 >> x)) != 0;
}

// The pixels of one column, top row in the top bit, so columns compare like rows.
std::uint8_t column(const GlyphRows& rows, int x) {
    std::uint8_t bits = 0;
    for (int y = 0; y < glyphPixels; ++y) {
        if (isSet(rows, x, y)) {
            bits |= static_cast<std::uint8_t>(0x80 >> y);
        }
    }
    return bits;
}

// How many separate runs of set pixels a row (or column) holds: one per line that crosses it.
int runs(std::uint8_t bits) {
    return std::popcount(static_cast<std::uint8_t>(bits & ~(bits >> 1)));
}

int setPixels(const GlyphRows& rows) {
    int count = 0;
    for (const std::uint8_t row : rows) {
        count += std::popcount(row);
    }
    return count;
}

bool isBlank(const GlyphRows& rows) {
    return rows == GlyphRows{};
}

TEST(Glyphs, CodeThreeIsAHeartTwoLobesOnTopNarrowingToAPoint) {
    const GlyphRows& heart = glyph(3);
    std::vector<int> widths;
    int left = glyphPixels;
    int right = -1;
    for (int y = 0; y < glyphPixels; ++y) {
        if (heart[y] == 0) {
            continue;
        }
        const int first = std::countl_zero(heart[y]);
        const int last = glyphPixels - 1 - std::countr_zero(heart[y]);
        widths.push_back(last - first + 1);
        left = std::min(left, first);
        right = std::max(right, last);
    }
    ASSERT_GE(widths.size(), 5u);
    for (int y = 0; y < glyphPixels; ++y) {
        for (int x = left; x <= right; ++x) {
            EXPECT_EQ(isSet(heart, x, y), isSet(heart, left + right - x, y))
                << "not mirror-symmetric at " << x << "," << y;
        }
    }
    const auto topRow = std::find_if(heart.begin(), heart.end(), [](auto row) { return row != 0; });
    EXPECT_EQ(runs(*topRow), 2) << "the top row shows the notch between the two lobes";
    const auto widest = std::max_element(widths.begin(), widths.end());
    EXPECT_LT(widest - widths.begin(), static_cast<long>(widths.size()) / 2);
    EXPECT_TRUE(std::is_sorted(widest, widths.end(), std::greater<>()));
    EXPECT_EQ(widths.back(), 1) << "the bottom is a point";
}

TEST(Glyphs, OnlyCodesZeroSpaceAndNoBreakSpaceAreBlank) {
    for (int code = 0; code < 256; ++code) {
        const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(isBlank(glyph(static_cast<std::uint8_t>(code))), blank) << "code " << code;
    }
}

TEST(Glyphs, DistinctCharactersHaveDistinctBitmaps) {
    std::set<GlyphRows> seen;
    for (int code = 0; code < 256; ++code) {
        const GlyphRows& rows = glyph(static_cast<std::uint8_t>(code));
        if (!isBlank(rows)) {
            EXPECT_TRUE(seen.insert(rows).second) << "code " << code << " repeats a glyph";
        }
    }
    EXPECT_EQ(seen.size(), 253u);
}

TEST(Glyphs, BlockElementsFillTheirPartOfTheCell) {
    struct Case {
        std::uint8_t code;
        GlyphRows rows;
    };
    const std::array<Case, 5> cases = {{
        {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
        {220, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},  // lower half
        {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
        {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
        {223, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // upper half
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(glyph(c.code), c.rows) << "code " << int{c.code};
    }
}

TEST(Glyphs, ShadesGrowDarkerAndCoverEveryRow) {
    const std::array<std::uint8_t, 3> shades = {176, 177, 178};
    int previous = 0;
    for (const std::uint8_t code : shades) {
        const GlyphRows& rows = glyph(code);
        EXPECT_GT(setPixels(rows), previous) << "code " << int{code};
        EXPECT_LT(setPixels(rows), glyphPixels * glyphPixels) << "code " << int{code};
        previous = setPixels(rows);
        for (int row = 0; row < glyphPixels; ++row) {
            EXPECT_NE(rows[row], 0) << "code " << int{code} << " row " << row;
        }
    }
}

enum class Line { None, Single, Double };

struct BoxPiece {
    std::uint8_t code;
    Line up;
    Line down;
    Line left;
    Line right;
};

constexpr Line o = Line::None;
constexpr Line s = Line::Single;
constexpr Line d = Line::Double;

// Every box-drawing glyph, with the lines that leave it through each side:
// code, up, down, left, right.
// clang-format off
constexpr std::array<BoxPiece, 40> boxPieces = {{
    {179, s, s, o, o},  // │
    {180, s, s, s, o},  // ┤
    {181, s, s, d, o},  // ╡
    {182, d, d, s, o},  // ╢
    {183, o, d, s, o},  // ╖
    {184, o, s, d, o},  // ╕
    {185, d, d, d, o},  // ╣
    {186, d, d, o, o},  // ║
    {187, o, d, d, o},  // ╗
    {188, d, o, d, o},  // ╝
    {189, d, o, s, o},  // ╜
    {190, s, o, d, o},  // ╛
    {191, o, s, s, o},  // ┐
    {192, s, o, o, s},  // └
    {193, s, o, s, s},  // ┴
    {194, o, s, s, s},  // ┬
    {195, s, s, o, s},  // ├
    {196, o, o, s, s},  // ─
    {197, s, s, s, s},  // ┼
    {198, s, s, o, d},  // ╞
    {199, d, d, o, s},  // ╟
    {200, d, o, o, d},  // ╚
    {201, o, d, o, d},  // ╔
    {202, d, o, d, d},  // ╩
    {203, o, d, d, d},  // ╦
    {204, d, d, o, d},  // ╠
    {205, o, o, d, d},  // ═
    {206, d, d, d, d},  // ╬
    {207, s, o, d, d},  // ╧
    {208, d, o, s, s},  // ╨
    {209, o, s, d, d},  // ╤
    {210, o, d, s, s},  // ╥
    {211, d, o, o, s},  // ╙
    {212, s, o, o, d},  // ╘
    {213, o, s, o, d},  // ╒
    {214, o, d, o, s},  // ╓
    {215, d, d, s, s},  // ╫
    {216, s, s, d, d},  // ╪
    {217, s, o, s, o},  // ┘
    {218, o, s, o, s},  // ┌
}};
// clang-format on

TEST(BoxDrawing, StraightLinesRunTheWholeCellOnceOrTwice) {
    const GlyphRows& vertical = glyph(179);
    const GlyphRows& doubleVertical = glyph(186);
    const GlyphRows& horizontal = glyph(196);
    const GlyphRows& doubleHorizontal = glyph(205);
    for (int line = 0; line < glyphPixels; ++line) {
        EXPECT_EQ(vertical[line], vertical[0]);
        EXPECT_EQ(doubleVertical[line], doubleVertical[0]);
        EXPECT_EQ(column(horizontal, line), column(horizontal, 0));
        EXPECT_EQ(column(doubleHorizontal, line), column(doubleHorizontal, 0));
    }
    EXPECT_EQ(runs(vertical[0]), 1);
    EXPECT_EQ(runs(doubleVertical[0]), 2);
    EXPECT_EQ(runs(column(horizontal, 0)), 1);
    EXPECT_EQ(runs(column(doubleHorizontal, 0)), 2);
}

// A piece's edge must match the straight line of the same kind exactly, so that it joins the
// neighbouring cell's line with no step or gap; an edge without a line stays clear.
TEST(BoxDrawing, EveryPieceMeetsItsNeighboursExactlyWhereItsLinesLeave) {
    const auto verticalEdge = [](Line line) -> std::uint8_t {
        return line == Line::None ? 0 : glyph(line == Line::Single ? 179 : 186)[0];
    };
    const auto horizontalEdge = [](Line line) -> std::uint8_t {
        return line == Line::None ? 0 : column(glyph(line == Line::Single ? 196 : 205), 0);
    };
    for (const BoxPiece& piece : boxPieces) {
        const GlyphRows& rows = glyph(piece.code);
        const int code = piece.code;
        EXPECT_EQ(rows[0], verticalEdge(piece.up)) << "top edge of " << code;
        EXPECT_EQ(rows[glyphPixels - 1], verticalEdge(piece.down)) << "bottom edge of " << code;
        EXPECT_EQ(column(rows, 0), horizontalEdge(piece.left)) << "left edge of " << code;
        EXPECT_EQ(column(rows, glyphPixels - 1), horizontalEdge(piece.right))
            << "right edge of " << code;
    }
}

}  // namespace
}  // namespace pinwheel
