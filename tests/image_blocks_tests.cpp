/*
 * Exercises the machine's block puts, block captures and picture file loads against a 320 by 200
 * surface of one byte per pixel. The shared block layout is a word holding eight times the width,
 * a word holding the height, then the pixel bytes row by row. The fixture switches to graphics
 * mode and paints a known pattern, so a test can tell a pixel that was written from one that was
 * left alone. Most tests build or capture a block in a word array, run one operation, then compare
 * pixels, array words or the last point. Refusals are checked together with what they must leave
 * unchanged. The picture file tests work in a temporary folder that is created for each test and
 * removed after it.
 */
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "allocation_counter.h"
#include "machine_fixture.h"
#include "screen/block_layout.h"
#include "screen/picture_writer.h"

namespace pinwheel::testing {
namespace {

using Pixels = std::array<std::uint8_t, surfaceBytes>;

// A block array of `words` words holding a w × h block whose pixel (c, r) is `pixelAt(c, r)`.
template <typename PixelAt>
std::vector<std::uint16_t> blockOf(int width, int height, PixelAt pixelAt, std::size_t words = 0) {
    // Pixels go in row by row, left to right, which is the order they take in the block after its
    // header.
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // The cast keeps the low eight bits, so a generator may return larger numbers: 30 * 11
            // + 36 * 5 + 1 = 511 is stored as 255.
            pixels.push_back(static_cast<std::uint8_t>(pixelAt(column, row)));
        }
    }
    // Dividing by two with rounding up gives an odd last byte a word of its own: a 31 by 37 block
    // has 4 + 1147 = 1151 bytes and needs 576 words. A smaller `words` is raised to that size, and
    // a larger one leaves zero words after the block.
    std::vector<std::uint16_t> array(std::max(words, (blockByteCount(width, height) + 1) / 2), 0);
    buildBlock(array, 0, {width, height, pixels});
    return array;
}

std::vector<std::uint16_t> solidBlock(int width, int height, std::uint8_t colour) {
    return blockOf(width, height, [colour](int, int) { return colour; });
}

// Indexes the array by byte instead of by word. Bytes 0 to 3 are the header, so pixel (c, r) of a
// block at word 0 is byte 4 + width * r + c.
std::uint8_t blockByte(const std::vector<std::uint16_t>& array, std::size_t byte) {
    return blockRoom(std::span<const std::uint16_t>(array), 0)[byte];
}

class ImageBlockTest : public MachineTest {
  protected:
    void SetUp() override {
        enterGraphicsMode();
        paintPattern();
    }

    // Every pixel different from its neighbours, so a block taken from the wrong place shows.
    static std::uint8_t patternAt(int x, int y) {
        // The division drops its remainder and the cast wraps: at (16, 16) the sum is 112 + 208 +
        // 51 = 371, stored as 115. Tests call this again to learn what an untouched pixel must
        // hold, so it must depend on x and y alone.
        return static_cast<std::uint8_t>(7 * x + 13 * y + x * y / 5);
    }

    void paintPattern() {
        for (int y = 0; y < surfaceHeight; ++y) {
            for (int x = 0; x < surfaceWidth; ++x) {
                machine.plotPoint({x, y}, patternAt(x, y));
            }
        }
    }

    // Returns a copy, so a snapshot taken before an operation keeps the old pixels for the
    // comparison afterwards.
    Pixels snapshot() const { return machine.surface().pixels; }
};

// Puts

struct PutPlace {
    int width, height, x, y;
    // The expected outcome, written by hand in the table and not computed, so the test doesn't
    // repeat the bounds check it is testing.
    bool fits;

    // GoogleTest finds this through the argument's type and uses it to describe the parameter of a
    // failing case.
    friend void PrintTo(const PutPlace& place, std::ostream* out) {
        *out << place.width << " x " << place.height << " at (" << place.x << ", " << place.y
             << "), " << (place.fits ? "fits" : "refused");
    }
};

// "320x40_at_0_161_refused": a test name holds letters, digits and underscores only.
std::string putPlaceName(const ::testing::TestParamInfo<PutPlace>& info) {
    const PutPlace& place = info.param;
    // A minus sign isn't allowed in a test name, so -1 becomes "minus1".
    const auto coordinate = [](int value) {
        return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
    };
    return std::to_string(place.width) + "x" + std::to_string(place.height) + "_at_" +
           coordinate(place.x) + "_" + coordinate(place.y) + (place.fits ? "_fits" : "_refused");
}

class PutPlaceTest : public ImageBlockTest, public ::testing::WithParamInterface<PutPlace> {};

TEST_P(PutPlaceTest, APutLiesWhollyOnTheScreenOrIsRefusedUnchanged) {
    const PutPlace place = GetParam();
    // Values run from 200 to 249 and change from column to column and from row to row, so a block
    // shifted by one pixel or read with the wrong row length fails the comparison.
    const auto block =
        blockOf(place.width, place.height, [](int c, int r) { return 200 + (c + 3 * r) % 50; });
    const Pixels before = snapshot();
    if (!place.fits) {
        EXPECT_FATAL(machine.putBlock({place.x, place.y}, block, 0, PutAction::COPY),
                     ErrorMessage::IllegalFunctionCall);
        // A refused put must not leave even the part that would have been on the screen, so the
        // bounds have to be settled before the first pixel is written.
        EXPECT_EQ(snapshot(), before);
        return;
    }
    machine.putBlock({place.x, place.y}, block, 0, PutAction::COPY);
    // The whole surface is compared, not just the rectangle, so a stray write outside the block
    // fails too.
    for (int y = 0; y < surfaceHeight; ++y) {
        for (int x = 0; x < surfaceWidth; ++x) {
            const int c = x - place.x;
            const int r = y - place.y;
            const bool inside = c >= 0 && c < place.width && r >= 0 && r < place.height;
            const std::uint8_t want =
                inside ? static_cast<std::uint8_t>(200 + (c + 3 * r) % 50) : before[x + 320 * y];
            ASSERT_EQ(machine.pixel(x, y), want) << "at (" << x << ", " << y << ")";
        }
    }
    // A put moves the last point to the block's top left corner, not to its far corner.
    EXPECT_EQ(machine.lastPoint().x.value(), place.x);
    EXPECT_EQ(machine.lastPoint().y.value(), place.y);
}

// Accepted and refused places sit one pixel apart. A block 40 high at y 160 ends on row 199 and
// fits, while at 161 it would reach row 200. A block 16 wide at x 304 ends on column 319 and fits,
// while at 305 it would reach column 320.
INSTANTIATE_TEST_SUITE_P(
    ScreenEdges, PutPlaceTest,
    ::testing::Values(PutPlace{320, 40, 0, 160, true}, PutPlace{320, 40, 0, 161, false},
                      PutPlace{320, 40, 1, 0, false}, PutPlace{16, 16, -1, 0, false},
                      PutPlace{16, 16, 305, 0, false}, PutPlace{16, 16, 304, 184, true},
                      PutPlace{16, 16, 304, 185, false}, PutPlace{16, 16, 0, -1, false},
                      PutPlace{1, 1, 319, 199, true}, PutPlace{320, 200, 0, 0, true},
                      PutPlace{31, 37, 150, 16, true}),
    putPlaceName);

// The new pixel for surface byte d and block byte s, action by action.
struct ActionCase {
    // The numbers in the table are literal results, which keeps this check independent of the
    // operators used to compute the larger sweep further down.
    PutAction action;
    std::uint8_t surface, block, result;
};

// INVERT ignores the surface and stores the complement of the block byte: surface 0x37 with block
// 0x00 gives 0xFF. COPY ignores the surface as well, so a block byte of 0 overwrites 0x99 with 0.
TEST_F(ImageBlockTest, EachActionCombinesBlockAndSurfaceAsItsTableSays) {
    const std::array<ActionCase, 15> cases = {{
        {PutAction::OR, 0x0F, 0xF0, 0xFF},
        {PutAction::OR, 0x41, 0x00, 0x41},
        {PutAction::OR, 0x00, 0x2C, 0x2C},
        {PutAction::AND, 0x0F, 0xF0, 0x00},
        {PutAction::AND, 0x5A, 0xFF, 0x5A},
        {PutAction::AND, 0x5A, 0x0F, 0x0A},
        {PutAction::INVERT, 0x37, 0x00, 0xFF},
        {PutAction::INVERT, 0x00, 0xFF, 0x00},
        {PutAction::INVERT, 0xFF, 0x0F, 0xF0},
        {PutAction::COPY, 0x99, 0x12, 0x12},
        {PutAction::COPY, 0x99, 0x00, 0x00},
        {PutAction::XOR, 0xFF, 0x0F, 0xF0},
        {PutAction::XOR, 0x5A, 0x5A, 0x00},
        {PutAction::XOR, 0x00, 0x81, 0x81},
        {PutAction::XOR, 0x3C, 0x00, 0x3C},
    }};
    for (const ActionCase& one : cases) {
        // A 3 × 2 block, so the byte sits inside a row and the rows stride the surface.
        machine.fillBox({10, 20}, {12, 21}, one.surface);
        const auto block = solidBlock(3, 2, one.block);
        machine.putBlock({10, 20}, block, 0, one.action);
        for (int y = 20; y <= 21; ++y) {
            for (int x = 10; x <= 12; ++x) {
                EXPECT_EQ(machine.pixel(x, y), one.result)
                    << "action " << static_cast<int>(one.action) << " of surface "
                    << int(one.surface) << " and block " << int(one.block);
            }
        }
        // These two pixels lie just right of the block and just below it. They still hold the
        // pattern after each case, so neither the fill nor the put ran over its edge.
        EXPECT_EQ(machine.pixel(13, 20), patternAt(13, 20));
        EXPECT_EQ(machine.pixel(10, 22), patternAt(10, 22));
    }
}

TEST_F(ImageBlockTest, EveryActionCoversEveryPairOfBytes) {
    // 256 block bytes across each row, against a different surface byte on every row.
    const auto block = blockOf(256, 200, [](int c, int) { return c; });
    for (const PutAction action :
         {PutAction::OR, PutAction::AND, PutAction::INVERT, PutAction::COPY, PutAction::XOR}) {
        // The rows are filled again for each action because the previous put has overwritten them.
        // As 37 is odd it shares no factor with 256, so the 200 rows get 200 different bytes: row
        // 7 gets 259 % 256 = 3.
        for (int y = 0; y < 200; ++y) {
            machine.fillBox({32, y}, {287, y}, (y * 37) % 256);
        }
        // The block's 256 columns land on x 32 to 287, so column 32 + s carries block byte s,
        // which the loops below rely on.
        machine.putBlock({32, 0}, block, 0, action);
        for (int y = 0; y < 200; ++y) {
            for (int s = 0; s < 256; ++s) {
                const int d = (y * 37) % 256;
                int want = 0;
                switch (action) {
                    case PutAction::OR:
                        want = d | s;
                        break;
                    case PutAction::AND:
                        want = d & s;
                        break;
                    case PutAction::INVERT:
                        want = 255 - s;
                        break;
                    case PutAction::COPY:
                        want = s;
                        break;
                    case PutAction::XOR:
                        want = d ^ s;
                        break;
                }
                ASSERT_EQ(machine.pixel(32 + s, y), want)
                    << "action " << static_cast<int>(action) << " s " << s << " d " << d;
            }
        }
    }
}

// Holds because (d ^ s) ^ s is d for any two bytes, so the surface needs no saved copy to be
// restored.
TEST_F(ImageBlockTest, XorOfTheSameBlockTwiceRestoresTheSurface) {
    const auto block = blockOf(31, 37, [](int c, int r) { return c * 11 + r * 5 + 1; });
    const Pixels before = snapshot();
    machine.putBlock({100, 50}, block, 0, PutAction::XOR);
    // Without this check, a put that did nothing at all would pass the test.
    EXPECT_NE(snapshot(), before);
    machine.putBlock({100, 50}, block, 0, PutAction::XOR);
    EXPECT_EQ(snapshot(), before);
}

// The mask must go first. Where it is 0, AND clears the surface and OR then sets 44; where it is
// 255, AND keeps the surface and OR with 0 leaves it. In the opposite order the AND would wipe out
// the 44 just drawn.
TEST_F(ImageBlockTest, AMaskAndItsPictureShowThePictureOnlyWhereItIsOpaque) {
    // Column 0 transparent (mask 255, picture 0), column 1 opaque in colour 44.
    const auto mask = blockOf(2, 1, [](int c, int) { return c == 0 ? 255 : 0; });
    const auto picture = blockOf(2, 1, [](int c, int) { return c == 0 ? 0 : 44; });
    machine.putBlock({60, 70}, mask, 0, PutAction::AND);
    machine.putBlock({60, 70}, picture, 0, PutAction::OR);
    EXPECT_EQ(machine.pixel(60, 70), patternAt(60, 70));
    EXPECT_EQ(machine.pixel(61, 70), 44);
}

TEST_F(ImageBlockTest, APutReadsItsBlockFromTheStartingWord) {
    // The starting word counts array elements, not bytes. The first 156 words stay zero, so a put
    // that read from word 0 would find a width of 0 there and not these pixels.
    std::vector<std::uint16_t> array(2 * 156, 0);
    buildBlock(array, 156, {2, 2, std::vector<std::uint8_t>{1, 2, 3, 4}});
    machine.putBlock({0, 0}, array, 156, PutAction::COPY);
    EXPECT_EQ(machine.pixel(0, 0), 1);
    EXPECT_EQ(machine.pixel(1, 0), 2);
    EXPECT_EQ(machine.pixel(0, 1), 3);
    EXPECT_EQ(machine.pixel(1, 1), 4);
}

// A block whose header cannot be a block, or that would be read past its array's end.
struct BadBlock {
    const char* what;
    // Raw header words as they will lie in the array: the width is in bits, so 128 stands for 16
    // pixels and 12 is no whole number of bytes.
    std::uint16_t widthBits, height;
    std::size_t words, startWord;
};

// A header of 128 and 16 needs 4 + 256 = 260 bytes, or 130 words. An array of 129 words is one
// short, and 200 words from word 72 leave 128, two short. The header itself needs two words, which
// neither a one-word array nor a start at the very end can give.
TEST_F(ImageBlockTest, AnUnsoundBlockIsRefusedWithoutReadingPastItsArray) {
    const std::array<BadBlock, 7> cases = {{
        {"width 0", 0, 4, 100, 0},
        {"height 0", 64, 0, 100, 0},
        {"width not whole bytes", 12, 4, 100, 0},
        {"more pixels than the array holds", 128, 16, 129, 0},
        {"more pixels than the room from the starting word", 128, 16, 200, 72},
        {"no room for the header", 8, 1, 1, 0},
        {"starting word past the end", 8, 1, 10, 10},
    }};
    for (const BadBlock& bad : cases) {
        std::vector<std::uint16_t> array(bad.words, 0x0101);
        // The header is written only where both words fit, so the last two cases don't make the
        // test itself write past its array.
        if (bad.startWord + 2 <= array.size()) {
            array[bad.startWord] = bad.widthBits;
            array[bad.startWord + 1] = bad.height;
        }
        const Pixels before = snapshot();
        EXPECT_FATAL(machine.putBlock({0, 0}, array, bad.startWord, PutAction::COPY),
                     ErrorMessage::IllegalFunctionCall);
        EXPECT_EQ(snapshot(), before) << bad.what;
    }
    // The sound neighbour of the fourth case: 130 words hold 4 + 256 bytes exactly.
    std::vector<std::uint16_t> exact(130, 0x0101);
    exact[0] = 128;
    exact[1] = 16;
    machine.putBlock({0, 0}, exact, 0, PutAction::COPY);
    // Pixel (15, 15) is byte 4 + 255 = 259, the last one in the array. Its value 1 comes from the
    // 0x0101 fill.
    EXPECT_EQ(machine.pixel(15, 15), 1);
}

TEST_F(ImageBlockTest, AnUnknownPutActionIsRefused) {
    const auto block = solidBlock(2, 2, 9);
    const Pixels before = snapshot();
    // Relies on 5 being the value of no action. If a new enumerator takes that number, this case
    // needs another one.
    EXPECT_FATAL(machine.putBlock({0, 0}, block, 0, static_cast<PutAction>(5)),
                 ErrorMessage::IllegalFunctionCall);
    EXPECT_EQ(snapshot(), before);
}

// Captures

TEST_F(ImageBlockTest, ACaptureTakesTheSameBlockWhicheverCornersItIsGiven) {
    std::vector<std::uint16_t> reference(130, 0);
    // Both corners belong to the rectangle, so columns 32 to 47 make 16 pixels and the width word
    // is 16 * 8 = 128.
    machine.captureBlock({32, 48}, {47, 63}, reference, 0);
    EXPECT_EQ(reference[0], 128);
    EXPECT_EQ(reference[1], 16);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            ASSERT_EQ(blockByte(reference, 4 + 16 * r + c), patternAt(32 + c, 48 + r));
        }
    }
    // A capture leaves the last point at the second corner.
    EXPECT_EQ(machine.lastPoint().x.value(), 47);
    EXPECT_EQ(machine.lastPoint().y.value(), 63);

    const std::array<std::pair<Point, Point>, 3> orders = {{
        {{47, 63}, {32, 48}},
        {{47, 48}, {32, 63}},
        {{32, 63}, {47, 48}},
    }};
    // The block is the same for each pair of corners, but the last point follows the second corner
    // as it was passed, not the bottom right one after sorting.
    for (const auto& [first, second] : orders) {
        std::vector<std::uint16_t> block(130, 0);
        machine.captureBlock(first, second, block, 0);
        EXPECT_EQ(block, reference);
        EXPECT_EQ(machine.lastPoint().x.value(), second.x.value());
        EXPECT_EQ(machine.lastPoint().y.value(), second.y.value());
    }
}

TEST_F(ImageBlockTest, ACaptureIntoASlotLeavesTheRestOfTheSlotAndTheArrayUntouched) {
    constexpr std::uint16_t untouched = 0xA55A;
    std::vector<std::uint16_t> cells(3 * 156, untouched);
    machine.captureBlock({16, 16}, {31, 31}, cells, 156);
    const auto bytes = blockRoom(std::span<const std::uint16_t>(cells), 0);
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        // Word 156 starts at byte 312 and a 16 by 16 block takes 260 bytes, so bytes 312 to 571
        // are written. The slot's remaining 52 bytes, and the slots on both sides, must keep the
        // fill.
        const bool written = byte >= 312 && byte < 312 + 260;
        if (!written) {
            // Words are stored low byte first, so 0xA55A shows as 0x5A at even bytes and 0xA5 at
            // odd ones.
            ASSERT_EQ(bytes[byte], byte % 2 == 0 ? 0x5A : 0xA5) << "byte " << byte;
        }
    }
    EXPECT_EQ(cells[156], 128);
    EXPECT_EQ(cells[157], 16);
    EXPECT_EQ(bytes[312 + 4], patternAt(16, 16));
    EXPECT_EQ(bytes[312 + 259], patternAt(31, 31));
}

TEST_F(ImageBlockTest, ACaptureAndAPutBringTheRectangleBack) {
    // A 320 by 40 strip takes 4 + 12800 = 12804 bytes, exactly 6402 words.
    std::vector<std::uint16_t> card(6402, 0);
    machine.captureBlock({0, 40}, {319, 79}, card, 0);
    // Clearing the surface first means the pattern seen afterwards can only have come from the
    // captured block.
    machine.fillBox({0, 0}, {319, 199}, 0);
    machine.putBlock({0, 120}, card, 0, PutAction::COPY);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool put = y >= 120 && y < 160;
            // The strip was taken from row 40 and put at row 120, so row y shows what row y - 80
            // held.
            ASSERT_EQ(machine.pixel(x, y), put ? patternAt(x, y - 80) : 0) << x << ", " << y;
        }
    }
}

struct BadCapture {
    const char* what;
    Point corner1, corner2;
    std::size_t words, startWord;
};

// The 16 by 16 captures need 130 words: the first case has 129, and 2 * 156 words from word 183
// leave 129 as well. Rows 190 to 200 run one past the bottom row, 199. A whole screen needs 64004
// bytes where the array has 12804.
TEST_F(ImageBlockTest, ACaptureThatDoesNotFitOrLeavesTheScreenWritesNothing) {
    const std::array<BadCapture, 6> cases = {{
        {"two bytes short", {0, 0}, {15, 15}, 129, 0},
        {"short from the starting word", {0, 0}, {15, 15}, 2 * 156, 183},
        {"starting word at the end", {0, 0}, {0, 0}, 10, 10},
        {"off the left edge", {-1, 0}, {14, 15}, 200, 0},
        {"off the bottom edge", {0, 190}, {15, 200}, 200, 0},
        {"a whole screen into a card", {0, 0}, {319, 199}, 6402, 0},
    }};
    for (const BadCapture& bad : cases) {
        std::vector<std::uint16_t> array(bad.words, 0x7777);
        const std::vector<std::uint16_t> before = array;
        EXPECT_FATAL(machine.captureBlock(bad.corner1, bad.corner2, array, bad.startWord),
                     ErrorMessage::IllegalFunctionCall);
        // The whole array is compared, header words included, so the room and the corners must be
        // checked before anything is stored.
        EXPECT_EQ(array, before) << bad.what;
    }
    std::vector<std::uint16_t> exact(130, 0);
    machine.captureBlock({0, 0}, {15, 15}, exact, 0);
    EXPECT_EQ(blockByte(exact, 259), patternAt(15, 15));
}

TEST_F(ImageBlockTest, CapturesAndPutsNeedGraphicsMode) {
    // The block is sound and the capture fits its ten words exactly, 4 + 16 bytes, so the screen
    // mode is the only ground for refusal.
    std::vector<std::uint16_t> block = solidBlock(4, 4, 3);
    machine.setScreenMode(0);
    EXPECT_FATAL(machine.putBlock({0, 0}, block, 0, PutAction::COPY),
                 ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.captureBlock({0, 0}, {3, 3}, block, 0), ErrorMessage::IllegalFunctionCall);
}

TEST_F(ImageBlockTest, CapturesAndPutsAllocateNothing) {
    std::array<std::uint16_t, 801> saved{};
    // Built before the counter starts, because the vectors inside blockOf allocate.
    const auto star = blockOf(31, 37, [](int c, int r) { return c ^ r; });
    AllocationCounter counter;
    for (int p = 0; p <= 150; p += 15) {
        // Each round saves the background, draws the star with two puts and restores the
        // background, at eleven places from 0 to 150. Corners 30 columns and 36 rows apart give
        // the star's own size, 31 by 37, which needs 576 of the 801 words.
        machine.captureBlock({p, 16}, {p + 30, 52}, saved, 0);
        machine.putBlock({p, 16}, star, 0, PutAction::AND);
        machine.putBlock({p, 16}, star, 0, PutAction::OR);
        machine.putBlock({p, 16}, saved, 0, PutAction::COPY);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// Picture files

class PictureFileTest : public ImageBlockTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, so these tests also start in graphics mode with the pattern
        // painted.
        ImageBlockTest::SetUp();
        // mkdtemp replaces the six X characters in place, so the path must be a writable string,
        // and it is only a usable folder name after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The stream closes as the function returns, so the bytes are in the file before the caller
    // passes the path on. An existing file of the same name is replaced.
    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // A picture file's bytes: marker, two unused words, the length field, then `data`.
    static std::vector<std::uint8_t> fileWith(std::uint16_t length,
                                              const std::vector<std::uint8_t>& data,
                                              std::uint8_t marker = pictureMarker) {
        // The length goes low byte first into bytes 5 and 6: 260 becomes 4, 1. It is passed apart
        // from the data so that a test can make the two disagree. The unused words are non-zero,
        // so a loader that took them for length or data would show it.
        const std::array<std::uint8_t, 7> header = {marker,
                                                    0x12,
                                                    0x34,
                                                    0x56,
                                                    0x78,
                                                    static_cast<std::uint8_t>(length & 0xFF),
                                                    static_cast<std::uint8_t>(length >> 8)};
        std::vector<std::uint8_t> bytes(header.size() + data.size());
        std::copy(header.begin(), header.end(), bytes.begin());
        std::copy(data.begin(), data.end(), bytes.begin() + header.size());
        return bytes;
    }

    static std::vector<std::uint8_t> counting(std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        for (std::size_t index = 0; index < count; ++index) {
            // Gives 1, 4, 7 and so on, wrapping at 256: index 85 gives 256, stored as 0.
            bytes[index] = static_cast<std::uint8_t>(index * 3 + 1);
        }
        return bytes;
    }

    // Counts the entries of the process's descriptor folder in procfs. The total includes the dot
    // entries and the descriptor opendir itself uses, so only a comparison of two calls means
    // anything.
    static int openDescriptors() {
        int count = 0;
        DIR* folder = opendir("/proc/self/fd");
        while (readdir(folder) != nullptr) {
            ++count;
        }
        closedir(folder);
        return count;
    }

    std::filesystem::path folder;
};

TEST_F(PictureFileTest, AWrittenPictureLoadsAndPutsAsItWasDrawn) {
    std::vector<std::uint8_t> pixels(16 * 16);
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        pixels[index] = static_cast<std::uint8_t>(255 - index);
    }
    const std::string path = (folder / "tile1.spr").string();
    writePictureFile(path, {16, 16, pixels});

    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(bytes.size(), 7u + 260u);
    EXPECT_EQ(bytes[0], 0xFD);
    // Four zero bytes for the unused words, then 4, 1 for the length 260 = 4 + 256, then the
    // block's own header: 128 for the width in bits and 16 for the height.
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin() + 1, bytes.begin() + 11)),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 4, 1, 128, 0, 16, 0}));

    std::array<std::uint16_t, 4 * 156> tiles{};
    // Loads into the third of four 156-word slots, and the put below reads from the same starting
    // word.
    machine.loadPicture(path, tiles, 2 * 156);
    EXPECT_EQ(tiles[2 * 156], 128);
    EXPECT_EQ(tiles[2 * 156 + 1], 16);
    machine.putBlock({304, 184}, tiles, 2 * 156, PutAction::COPY);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            ASSERT_EQ(machine.pixel(304 + c, 184 + r), 255 - (16 * r + c));
        }
    }
}

TEST_F(PictureFileTest, ABlockArrayWritesBackToTheSameFile) {
    std::vector<std::uint8_t> pixels = counting(31 * 37);
    std::array<std::uint16_t, 801> star{};
    buildBlock(star, 0, {31, 37, pixels});
    // The array is larger than the block, 801 words against 576, so the file's length must come
    // from the block's header and not from the array's size.
    EXPECT_EQ(pictureFileBytes(star, 0), pictureFileBytes({31, 37, pixels}));
    // Word 800 is the last one, which leaves two bytes where the header needs four. The next two
    // cases are one column too wide for the screen and one pixel short of 4 * 4. These helpers
    // throw, unlike the machine's calls, which stop with an error message.
    EXPECT_THROW(pictureFileBytes(std::span<const std::uint16_t>(star), 800),
                 std::invalid_argument);
    EXPECT_THROW(blockBytes({321, 1, counting(321)}), std::invalid_argument);
    EXPECT_THROW(blockBytes({4, 4, counting(15)}), std::invalid_argument);
}

TEST_F(PictureFileTest, TheMarkerByteIsNotLookedAt) {
    const auto data = blockBytes({3, 2, counting(6)});
    std::array<std::uint16_t, 8> marked{};
    std::array<std::uint16_t, 8> unmarked{};
    machine.loadPicture(writeFile("a.spr", fileWith(10, data)), marked, 0);
    machine.loadPicture(writeFile("b.spr", fileWith(10, data, 0)), unmarked, 0);
    EXPECT_EQ(marked, unmarked);
    // Two arrays left at zero would also be equal, so this checks that the last of the ten bytes,
    // 16, really arrived.
    EXPECT_EQ(blockRoom(std::span<const std::uint16_t>(marked), 0)[9], data[9]);
}

TEST_F(PictureFileTest, ALoadStoresExactlyTheLengthFieldsBytes) {
    // Five bytes of data and trailing bytes the length field leaves out.
    auto bytes = fileWith(5, {1, 2, 3, 4, 5});
    bytes.insert(bytes.end(), {9, 9, 9, 9});
    std::array<std::uint16_t, 6> array;
    array.fill(0xEEEE);
    machine.loadPicture(writeFile("odd.spr", bytes), array, 1);
    EXPECT_EQ(array[0], 0xEEEE);
    EXPECT_EQ(array[1], 0x0201);
    EXPECT_EQ(array[2], 0x0403);
    // The fifth byte goes into the low half of its word and the high half keeps the fill. The load
    // doesn't ask for a sound block either: these five bytes make no valid header, and only a put
    // would refuse them.
    EXPECT_EQ(array[3], 0xEE05);
    EXPECT_EQ(array[4], 0xEEEE);
}

TEST_F(PictureFileTest, ALengthFieldBeyondTheRoomIsRefusedWithoutWritingPastIt) {
    // The array is the middle of a larger buffer; the words after it must stay as they were.
    constexpr std::uint16_t sentinel = 0xC3C3;
    std::array<std::uint16_t, 64> buffer;
    buffer.fill(sentinel);
    const std::span<std::uint16_t> array(buffer.data() + 8, 20);
    const std::string path = writeFile("big.spr", fileWith(34, counting(100)));
    // From word 4 the 20-word array has 16 words left, or 32 bytes, and the length field asks for
    // 34. The file holds 100 data bytes, so a short file can't be the cause.
    EXPECT_FATAL(machine.loadPicture(path, array, 4), ErrorMessage::IllegalFunctionCall);
    // The sentinel must survive inside the room as well, so the length is checked before any data
    // is stored.
    for (std::size_t word = 0; word < buffer.size(); ++word) {
        EXPECT_EQ(buffer[word], sentinel) << "word " << word;
    }
    // 32 bytes fill the room from word 4 exactly.
    const std::string fits = writeFile("fits.spr", fileWith(32, counting(32)));
    machine.loadPicture(fits, array, 4);
    // The array's last word holds data bytes 30 and 31, which are 91 and 94, low byte first: 94 *
    // 256 + 91 = 24155. The next two checks look at the word just after the array and the word
    // just before the load's start.
    EXPECT_EQ(buffer[8 + 19], counting(32)[31] << 8 | counting(32)[30]);
    EXPECT_EQ(buffer[8 + 20], sentinel);
    EXPECT_EQ(buffer[8 + 3], sentinel);
}

struct FailingFile {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ErrorMessage message;
};

// The short files end at different stages: nothing at all, six of the seven header bytes, 259 of
// 260 data bytes, and a full header with none of its eight data bytes.
TEST_F(PictureFileTest, AShortFileStopsWithBadFileModeAndIsClosed) {
    const std::array<FailingFile, 4> cases = {{
        {"empty", {}, ErrorMessage::BadFileMode},
        {"header cut short", {0xFD, 0, 0, 0, 0, 4}, ErrorMessage::BadFileMode},
        {"data cut short", fileWith(260, counting(259)), ErrorMessage::BadFileMode},
        {"no data at all", fileWith(8, {}), ErrorMessage::BadFileMode},
    }};
    const int openBefore = openDescriptors();
    for (const FailingFile& failing : cases) {
        std::array<std::uint16_t, 156> slot{};
        EXPECT_FATAL(machine.loadPicture(writeFile("short.spr", failing.bytes), slot, 0),
                     failing.message);
        // The count must return to its starting value after each failure, so the load has to close
        // the file on its error paths too.
        EXPECT_EQ(openDescriptors(), openBefore) << failing.what;
    }
    std::array<std::uint16_t, 156> slot{};
    // A length field of 0 is no error: the header is complete and there is nothing more to read.
    machine.loadPicture(writeFile("empty.spr", fileWith(0, {})), slot, 0);
    EXPECT_EQ(openDescriptors(), openBefore);
}

// A missing file in an existing folder differs from a missing folder, and using a plain file as a
// folder counts as the latter. A folder opened as a picture is an access error. The name with a
// zero byte must be refused as a name, since a C string would end there and ask for "star1"
// instead.
TEST_F(PictureFileTest, FilesThatCannotBeOpenedStopWithTheirMessage) {
    std::filesystem::create_directory(folder / "cards");
    const std::string plain = writeFile("plain.spr", fileWith(1, {7}));
    struct Unopenable {
        std::string name;
        ErrorMessage message;
    };
    const std::array<Unopenable, 6> cases = {{
        {(folder / "star1.spr").string(), ErrorMessage::FileNotFound},
        {(folder / "missing" / "star1.spr").string(), ErrorMessage::PathNotFound},
        {plain + "/star1.spr", ErrorMessage::PathNotFound},
        {(folder / "cards").string(), ErrorMessage::PathFileAccessError},
        {"", ErrorMessage::BadFileNameOrNumber},
        {std::string("star1") + '\0' + ".spr", ErrorMessage::BadFileNameOrNumber},
    }};
    const int openBefore = openDescriptors();
    for (const Unopenable& file : cases) {
        std::array<std::uint16_t, 8> array{};
        EXPECT_FATAL(machine.loadPicture(file.name, array, 0), file.message);
        EXPECT_EQ(array, (std::array<std::uint16_t, 8>{})) << file.name;
    }
    EXPECT_EQ(openDescriptors(), openBefore);
}

TEST_F(PictureFileTest, LoadingAPictureAllocatesNothing) {
    // The file is written before the counter starts, so the allocations made in building it aren't
    // counted.
    const std::string path = writeFile("star1.spr", pictureFileBytes({31, 37, counting(31 * 37)}));
    std::array<std::uint16_t, 801> star{};
    AllocationCounter counter;
    machine.loadPicture(path, star, 0);
    EXPECT_EQ(counter.count(), 0u);
    // The width word, 248, shows that the load did its work and didn't just return without
    // allocating.
    EXPECT_EQ(star[0], 8 * 31);
}

}  // namespace
}  // namespace pinwheel::testing
