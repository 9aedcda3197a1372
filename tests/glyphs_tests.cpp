/*
 * Checks the 8 × 8 character bitmaps that glyph() returns, and the code that finds, checks and
 * writes out such a table from a VGA BIOS image. The first tests read single glyphs row by row or,
 * through column(), sideways, so that one set of bit counts serves both directions. The table
 * tests turn the committed glyphs into bytes, bury them in made-up images and look at what
 * findGlyphTable reports: an offset and the glyphs, or an error text. The last tests compare the
 * committed glyphs and their source file with a BIOS image installed on the machine, and are
 * skipped where there is none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bios_glyph_table.h"
#include "glyph_table_source.h"
#include "scratch_directory.h"
#include "text/glyphs.h"

namespace pinwheel {
namespace {

// Width and height of a character cell alike, so the same bound serves loops over rows and over
// columns.
constexpr int glyphPixels = 8;

// The leftmost pixel is the top bit: x = 0 tests 0x80 and x = 7 tests 0x01. Both coordinates must
// lie in 0 to 7, as nothing here checks them.
bool isSet(const GlyphRows& rows, int x, int y) {
    return (rows[y] & (0x80 >> x)) != 0;
}

// The pixels of one column, top row in the top bit, so columns compare like rows.
std::uint8_t column(const GlyphRows& rows, int x) {
    // For a glyph whose rows 0 and 1 alone are set at x, the result is 0xC0.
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
    // A set bit survives only where the bit to its left is clear, which leaves one bit for each
    // run. For 0x6C (01101100) the mask leaves 01001000, so 2 runs. The cast is needed because the
    // operators promote to int, and std::popcount takes unsigned types only.
    return std::popcount(static_cast<std::uint8_t>(bits & ~(bits >> 1)));
}

// Counts the ink over the whole cell, 0 to 64 pixels, as the measure of how dark a shade is.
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

// Describes the heart by its shape and not by exact rows. It measures the width of each drawn row
// and the box around the whole, then checks symmetry, the notch, and the narrowing below the
// widest row. The rows 6C FE FE FE 7C 38 10 give widths 5, 7, 7, 7, 5, 3, 1 in columns 0 to 6.
TEST(Glyphs, CodeThreeIsAHeartTwoLobesOnTopNarrowingToAPoint) {
    const GlyphRows& heart = glyph(3);
    std::vector<int> widths;
    int left = glyphPixels;
    int right = -1;
    for (int y = 0; y < glyphPixels; ++y) {
        // A blank row has no first or last pixel: the bit counts would both be 8 and give a width
        // of -8. Skipping it also makes widths.back() the lowest drawn row, not the empty one
        // under it.
        if (heart[y] == 0) {
            continue;
        }
        const int first = std::countl_zero(heart[y]);
        const int last = glyphPixels - 1 - std::countr_zero(heart[y]);
        widths.push_back(last - first + 1);
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // Stops the test here if too little is drawn, since the code below dereferences the first
    // drawn row and the last width, which an empty glyph would not have.
    ASSERT_GE(widths.size(), 5u);
    for (int y = 0; y < glyphPixels; ++y) {
        for (int x = left; x <= right; ++x) {
            // The mirror axis is the middle of the drawn box, not of the cell. With left 0 and
            // right 6, column 1 is compared with column 5, and the cell's empty column 7 plays no
            // part.
            EXPECT_EQ(isSet(heart, x, y), isSet(heart, left + right - x, y))
                << "not mirror-symmetric at " << x << "," << y;
        }
    }
    const auto topRow = std::find_if(heart.begin(), heart.end(), [](auto row) { return row != 0; });
    EXPECT_EQ(runs(*topRow), 2) << "the top row shows the notch between the two lobes";
    // max_element gives the first of equal widths, so the widest row is index 1 of 7 here, in the
    // upper half as required. The sort check from there on allows equal neighbours (7, 7, 7) but
    // no row wider than the one above it.
    const auto widest = std::max_element(widths.begin(), widths.end());
    EXPECT_LT(widest - widths.begin(), static_cast<long>(widths.size()) / 2);
    EXPECT_TRUE(std::is_sorted(widest, widths.end(), std::greater<>()));
    EXPECT_EQ(widths.back(), 1) << "the bottom is a point";
}

// The rows the PC's VGA BIOS draws these codes with, as its 8 × 8 table holds them.
TEST(Glyphs, KnownCodesHoldThePcRows) {
    struct Case {
        std::uint8_t code;
        GlyphRows rows;
    };
    const std::array<Case, 4> cases = {{
        {0x01, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},  // smiling face
        {0x03, {0x6C, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0x00}},  // heart
        {'0', {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}},   // digit zero, slashed
        {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},   // capital A
    }};
    for (const Case& c : cases) {
        // The braces around c.code make it an int, as a stream would print a std::uint8_t as a
        // character and not as a number.
        EXPECT_EQ(glyph(c.code), c.rows) << "code " << int{c.code};
    }
}

TEST(Glyphs, OnlyCodesZeroSpaceAndNoBreakSpaceAreBlank) {
    for (int code = 0; code < 256; ++code) {
        // The comparison works both ways: ink in one of these three codes fails, and so does a
        // blank glyph at any other code.
        const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(isBlank(glyph(static_cast<std::uint8_t>(code))), blank) << "code " << code;
    }
}

// Blank glyphs are left out, as several codes share that bitmap. The other 256 - 3 = 253 must each
// be new to the set; the size at the end also fails if more codes than those three are blank.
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
    // Starting from 0 makes even the lightest shade hold some ink. Each later one must hold more
    // than the one before, and fewer than the 64 pixels of a full block.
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

// What leaves a box-drawing glyph through one side of its cell.
enum class Line { None, Single, Double };

// A box-drawing code and the line expected at each of its four edges. Code 181, for example, has
// single lines up and down, a double line to the left and nothing to the right.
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
    // The index is a row for the vertical glyphs and a column for the horizontal ones. Since all
    // rows (or columns) prove equal, the counts below need only look at the first, and the next
    // test can take it as the pattern for either end of a line.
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
    // The pattern expected in a top or bottom row: that of glyph 179 for a single line, of 186 for
    // a double one, and 0 where no line leaves.
    const auto verticalEdge = [](Line line) -> std::uint8_t {
        return line == Line::None ? 0 : glyph(line == Line::Single ? 179 : 186)[0];
    };
    // The same for the left and right edges, with glyphs 196 and 205 read as columns.
    const auto horizontalEdge = [](Line line) -> std::uint8_t {
        return line == Line::None ? 0 : column(glyph(line == Line::Single ? 196 : 205), 0);
    };
    // Whole edges are compared, so stray pixels beside a line fail too. For code 181, rows 0 and 7
    // must equal a row of glyph 179, column 0 a column of glyph 205, and column 7 must be 0.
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

// The committed table as a GlyphTable, the form the converter works on.
GlyphTable committedTable() {
    GlyphTable table{};
    for (int code = 0; code < glyphTableGlyphs; ++code) {
        table[code] = glyph(static_cast<std::uint8_t>(code));
    }
    return table;
}

// Lays the glyphs end to end in code order, eight bytes each, so row r of code c is at byte c * 8
// + r.
std::vector<std::uint8_t> tableBytes(const GlyphTable& table) {
    std::vector<std::uint8_t> bytes;
    for (const GlyphRows& rows : table) {
        bytes.insert(bytes.end(), rows.begin(), rows.end());
    }
    return bytes;
}

// An image of `before` filler bytes, the table's bytes (cut to `tableLength`), and `after` more.
std::vector<std::uint8_t> imageWith(const std::vector<std::uint8_t>& before,
                                    const std::vector<std::uint8_t>& table, std::size_t tableLength,
                                    std::size_t after) {
    // The offset at which the table starts is therefore before.size(), which the tests compare
    // with the one found. tableLength must not exceed the table's size, or the copy would run past
    // its end.
    std::vector<std::uint8_t> image = before;
    image.insert(image.end(), table.begin(),
                 table.begin() + static_cast<std::ptrdiff_t>(tableLength));
    image.insert(image.end(), after, std::uint8_t{0xCB});
    return image;
}

// What precedes the 8 × 8 table in a BIOS image may look like it: runs of zero bytes, and the
// 8 × 14 table, whose glyph 1 has the same face with two blank rows above it.
std::vector<std::uint8_t> lookAlikes() {
    // These add up to 40 + 14 + 7 + 8 + 57 = 126 bytes. That is no multiple of 8, so a search that
    // went in steps of whole glyphs would miss the table behind them. The tall face follows a long
    // run of zeros and agrees with the 8 × 8 face for four bytes before it departs.
    std::vector<std::uint8_t> bytes(40, 0x00);
    const std::array<std::uint8_t, 14> tallFace = {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81,
                                                   0xBD, 0x99, 0x81, 0x7E, 0x00, 0x00, 0x00};
    bytes.insert(bytes.end(), tallFace.begin(), tallFace.end());
    bytes.insert(bytes.end(), {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81});  // a face cut short
    bytes.insert(bytes.end(), 8, std::uint8_t{0x00});
    bytes.insert(bytes.end(), 57, std::uint8_t{0x55});
    return bytes;
}

TEST(VgaBiosTable, IsFoundByItsFirstTwoGlyphsWhereverItLies) {
    const std::vector<std::uint8_t> table = tableBytes(committedTable());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> before;
        std::size_t after;
    };
    // The cases put the table at offset 0, behind 126 misleading bytes, and flush with the last
    // byte of the image, where a bound that is off by one would lose it.
    const std::vector<Case> cases = {
        {"at the start", {}, 300},
        {"after look-alikes", lookAlikes(), 300},
        {"ending the image", lookAlikes(), 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto found =
            findGlyphTable(imageWith(c.before, table, glyphTableBytes, c.after), error);
        ASSERT_TRUE(found.has_value()) << c.name << ": " << error;
        EXPECT_EQ(found->offsetBytes, c.before.size()) << c.name;
        EXPECT_EQ(found->glyphs, committedTable()) << c.name;
    }
}

TEST(VgaBiosTable, AnImageWithoutOneWholeTableIsRefused) {
    const std::vector<std::uint8_t> table = tableBytes(committedTable());
    std::vector<std::uint8_t> otherTable = table;
    // Byte 65 * 8 + 7 = 527 is the bottom row of 'A', 0x00 in the real table. The first two glyphs
    // stay as they are, so this is still recognised as a table, but a different one.
    otherTable['A' * 8 + 7] = 0xFF;
    std::vector<std::uint8_t> twoTables = imageWith(lookAlikes(), table, glyphTableBytes, 16);
    twoTables.insert(twoTables.end(), otherTable.begin(), otherTable.end());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        std::string message;
    };
    // With 126 bytes in front, the first table starts at 126 and the second at 126 + 2048 + 16 =
    // 2190. In the cut-short case the 1426 bytes reported are all that follow the table's start:
    // 1024 of the table and 402 of filler.
    const std::string start = std::to_string(lookAlikes().size());
    const std::string secondStart = std::to_string(lookAlikes().size() + glyphTableBytes + 16);
    // A system BIOS holds only the table's first 128 glyphs, and goes on with other bytes.
    const std::vector<Case> cases = {
        {"empty", {}, "holds no 8 x 8 glyph table"},
        {"look-alikes only", lookAlikes(), "holds no 8 x 8 glyph table"},
        {"first 128 glyphs", imageWith(lookAlikes(), table, 1024, 402),
         "holds an 8 x 8 glyph table at byte " + start + " that is cut short: 1426 of 2048 bytes"},
        {"two different", twoTables,
         "holds two different 8 x 8 glyph tables, at bytes " + start + " and " + secondStart},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(findGlyphTable(c.image, error).has_value()) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(VgaBiosTable, TwoCopiesOfTheSameTableAreOne) {
    const std::vector<std::uint8_t> table = tableBytes(committedTable());
    std::vector<std::uint8_t> image = imageWith(lookAlikes(), table, glyphTableBytes, 5);
    image.insert(image.end(), table.begin(), table.end());
    std::string error;
    const auto found = findGlyphTable(image, error);
    ASSERT_TRUE(found.has_value()) << error;
    // The second copy starts at 126 + 2048 + 5 = 2179; the offset reported must be that of the
    // first.
    EXPECT_EQ(found->offsetBytes, lookAlikes().size());
}

TEST(VgaBiosTable, ATableThatConfusesCharactersIsRefused) {
    std::string error;
    // The unaltered table has to pass first, so that each refusal below can come only from the one
    // glyph changed.
    EXPECT_TRUE(checkGlyphsDistinct(committedTable(), error)) << error;

    GlyphTable letterAsDigit = committedTable();
    letterAsDigit['O'] = letterAsDigit['0'];
    GlyphTable inkedSpace = committedTable();
    inkedSpace[' '] = inkedSpace['.'];
    GlyphTable blankLetter = committedTable();
    blankLetter['x'] = GlyphRows{};
    struct Case {
        const char* name;
        // A reference, so the tables above must outlive the cases.
        const GlyphTable& table;
        std::string message;
    };
    // The messages name characters by hexadecimal code: '0' is 0x30, 'O' 0x4F, space 0x20 and 'x'
    // 0x78. Of two codes drawn alike, the lower is expected first.
    const std::array<Case, 3> cases = {{
        {"O drawn as 0", letterAsDigit, "0x30 = 0x4F"},
        {"space drawn", inkedSpace, "0x20 is not blank"},
        {"x blank", blankLetter, "0x78 is blank"},
    }};
    for (const Case& c : cases) {
        // Without this, a message left by the case before could be taken for this one's.
        error.clear();
        EXPECT_FALSE(checkGlyphsDistinct(c.table, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(VgaBiosTable, ImageFilesAreReadWholeAndRefusedWhenMissingOrTooLarge) {
    testing::ScratchDirectory scratch;
    const std::string bytes = "\x00\x7E\x81 BIOS \xFF";
    testing::writeFileBytes("small.bin", bytes);
    // One byte more than 1 MiB, 1,048,577 in all, which the reader must refuse.
    testing::writeFileBytes("huge.bin", std::string((std::size_t{1} << 20) + 1, '\0'));
    std::string error;
    const auto small = readBiosImage("small.bin", error);
    ASSERT_TRUE(small.has_value()) << error;
    EXPECT_EQ(std::string(small->begin(), small->end()), bytes);
    EXPECT_FALSE(readBiosImage("missing.bin", error).has_value());
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(readBiosImage("huge.bin", error).has_value());
    EXPECT_NE(error.find("larger than any BIOS image"), std::string::npos) << error;
}

// The installed seabios package's VGA BIOS, where a maintainer has it (it is needed only for
// regenerating the glyphs; building and testing use the committed table).
std::optional<FoundGlyphTable> installedBiosTable() {
    std::string error;
    const auto image = readBiosImage(PINWHEEL_VGA_BIOS_IMAGE, error);
    // An image that cannot be read gives an empty result with no failure recorded here; the
    // callers' own ASSERT_TRUE then reports it.
    if (!image) {
        return std::nullopt;
    }
    auto found = findGlyphTable(*image, error);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_TRUE(found.has_value()) << PINWHEEL_VGA_BIOS_IMAGE << " " << error;
    return found;
}

// The macro must expand to a string literal, as the message is made by joining adjacent literals.
constexpr const char* noBiosMessage = PINWHEEL_VGA_BIOS_IMAGE
    " is not installed (package seabios); the committed glyph table "
    "cannot be compared with it";

TEST(VgaBiosTable, CommittedGlyphsAreThoseOfTheInstalledBios) {
    if (!std::filesystem::exists(PINWHEEL_VGA_BIOS_IMAGE)) {
        GTEST_SKIP() << noBiosMessage;
    }
    const auto found = installedBiosTable();
    ASSERT_TRUE(found.has_value());
    int differing = 0;
    for (int code = 0; code < glyphTableGlyphs; ++code) {
        if (glyph(static_cast<std::uint8_t>(code)) != found->glyphs[code]) {
            // ADD_FAILURE does not leave the loop, so one run lists all the codes that differ.
            ADD_FAILURE() << "code " << code << " differs from the BIOS glyph";
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Where two texts first part, as "line N: A | B", or "" when they are the same; a failure then
// shows one line rather than two files of 270 lines.
std::string firstDifferingLine(const std::string& committed, const std::string& converted) {
    std::istringstream committedLines(committed);
    std::istringstream convertedLines(converted);
    std::string left;
    std::string right;
    for (int line = 1;; ++line) {
        const bool hasLeft = static_cast<bool>(std::getline(committedLines, left));
        const bool hasRight = static_cast<bool>(std::getline(convertedLines, right));
        if (!hasLeft && !hasRight) {
            return "";
        }
        if (hasLeft != hasRight || left != right) {
            return "line " + std::to_string(line) + ": " + (hasLeft ? left : "(end)") + " | " +
                   (hasRight ? right : "(end)");
        }
    }
}

TEST(VgaBiosTable, CommittedSourceIsWhatTheConverterWritesFromTheInstalledBios) {
    if (!std::filesystem::exists(PINWHEEL_VGA_BIOS_IMAGE)) {
        GTEST_SKIP() << noBiosMessage;
    }
    const auto found = installedBiosTable();
    ASSERT_TRUE(found.has_value());
    // Only the file name is handed to the converter, so the directory the image is installed in
    // cannot make the two sources differ.
    const std::string imageName =
        std::filesystem::path(PINWHEEL_VGA_BIOS_IMAGE).filename().string();
    EXPECT_EQ(firstDifferingLine(testing::readFileBytes(PINWHEEL_GLYPH_SOURCE),
                                 glyphTableSource(found->glyphs, imageName)),
              "")
        << "in " << PINWHEEL_GLYPH_SOURCE << ": run `ninja -C build regenerate-glyphs`";
}

}  // namespace
}  // namespace pinwheel
