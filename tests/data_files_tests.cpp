// The data files in data/: every one loads through the services into the block arrays and the
// palette the programs use, keeps within the sizes the programs allow, has the contents the
// programs rely on, and is what the generator makes.

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

const std::filesystem::path dataDirectory{PINWHEEL_DATA_DIR};

// The programs' block arrays, in 16-bit words.
constexpr std::size_t pictureBufferWords = 6402;
// 312 bytes for each tile, of which a 16 × 16 picture uses 260: four bytes of size and 256 pixels.
constexpr std::size_t tileSlotWords = 156;
constexpr std::size_t starPictureWords = 801;

constexpr std::uint8_t pictureMarker = 0xFD;
// The marker byte, four bytes these tests do not look at, and the length word at offset 5. The
// block follows: width in bits at 7, height at 9, pixels from 11.
constexpr std::size_t pictureHeaderBytes = 7;

std::string dataFile(const std::string& name) {
    return (dataDirectory / name).string();
}

std::string numbered(const std::string& stem, int number, const std::string& extension) {
    return stem + std::to_string(number) + extension;
}

// A picture file as its bytes stand.
struct PictureFile {
    std::string bytes;

    // The cast matters because char may be signed: the marker 0xFD would otherwise read as -3. The
    // offset is not checked, so a caller must know that the file is long enough.
    std::uint8_t byte(std::size_t offset) const { return static_cast<std::uint8_t>(bytes[offset]); }
    // Low byte first: the bytes 0x80 0x00 give 128, the width in bits of a 16-pixel tile.
    int word(std::size_t offset) const { return byte(offset) | byte(offset + 1) << 8; }
    int lengthField() const { return word(5); }
    int widthBits() const { return word(pictureHeaderBytes); }
    // A pixel is one byte, so 2560 bits are the 320 pixels of a card. The division drops a
    // remainder, which is why the picture test checks widthBits() on its own.
    int width() const { return widthBits() / 8; }
    int height() const { return word(pictureHeaderBytes + 2); }
    // Rows follow one another without padding: pixel (3, 2) of a 16-wide tile is byte 7 + 4 + 3 +
    // 32 = 46.
    std::uint8_t pixel(int x, int y) const {
        return byte(pictureHeaderBytes + 4 + static_cast<std::size_t>(x + width() * y));
    }
};

PictureFile readPictureFile(const std::string& name) {
    return {readFileBytes(dataFile(name))};
}

enum class PictureKind { Card, Tile, Star, Mask, Rank };

struct PictureRule {
    PictureKind kind;
    std::string name;
    std::size_t roomWords;  // the array the program loads it into
    int largestWidth;
    int largestHeight;
    bool exactSize;  // exactly largestWidth × largestHeight

    // GoogleTest finds this by argument-dependent lookup and prints the file name for a parameter
    // instead of its raw bytes.
    friend void PrintTo(const PictureRule& rule, std::ostream* out) { *out << rule.name; }
};

// The 29 picture files with their limits. The list feeds both the per-picture tests and the check
// of the folder's contents, so a picture added to data/ needs its rule here or
// HoldsEveryFileTheProgramsRead fails.
std::vector<PictureRule> pictureRules() {
    std::vector<PictureRule> rules;
    for (int card = 1; card <= 10; ++card) {
        rules.push_back(
            {PictureKind::Card, numbered("card", card, ".spr"), pictureBufferWords, 320, 40, true});
    }
    for (int kind = 1; kind <= 4; ++kind) {
        rules.push_back(
            {PictureKind::Tile, numbered("tile", kind, ".spr"), tileSlotWords, 16, 16, true});
    }
    for (int stage = 1; stage <= 5; ++stage) {
        rules.push_back(
            {PictureKind::Star, numbered("star", stage, ".spr"), starPictureWords, 31, 37, false});
        rules.push_back(
            {PictureKind::Mask, numbered("star", stage, ".spm"), starPictureWords, 31, 37, false});
    }
    for (int picture = 1; picture <= 5; ++picture) {
        // The room is the tighter limit here: 56 × 38 would need 2132 bytes and the array has
        // 1602, so a picture 38 high can be at most 42 wide.
        rules.push_back({PictureKind::Rank, numbered("scout", picture, ".spr"), starPictureWords,
                         56, 38, false});
    }
    return rules;
}

class DataFilesTest : public MachineTest {
  protected:
    void SetUp() override { enterGraphicsMode(); }

    // The five cards from `firstCard` put one under the other, as the programs show them.
    void showCards(int firstCard) {
        // One buffer serves all five strips, so each is put on the screen before the next is
        // loaded over it. Five strips of 40 rows cover all 200.
        std::vector<std::uint16_t> pictureBuffer(pictureBufferWords);
        for (int strip = 0; strip < 5; ++strip) {
            machine.loadPicture(dataFile(numbered("card", firstCard + strip, ".spr")),
                                pictureBuffer, 0);
            machine.putBlock({0, 40 * strip}, pictureBuffer, 0, PutAction::COPY);
        }
    }

    std::array<int, 3> paletteEntry(int entry) const {
        // The palette is one flat run of red, green and blue, so entry 216 is at 648 to 650.
        const Palette& palette = machine.surface().palette;
        return {palette[3 * entry], palette[3 * entry + 1], palette[3 * entry + 2]};
    }

    // How light an entry of the palette loaded last looks, 0..63.
    double luminance(std::uint8_t entry) const {
        const auto [red, green, blue] = paletteEntry(entry);
        // The weights add up to 1, so full white gives 63. The result depends on the palette in
        // the machine, so a test must call loadPalette first.
        return 0.30 * red + 0.59 * green + 0.11 * blue;
    }
};

// DataFilesTest already brings the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring that base in a second time.
class PictureFileTest : public DataFilesTest, public ::testing::WithParamInterface<PictureRule> {};

TEST_P(PictureFileTest, LoadsIntoItsArrayAndKeepsItsLimits) {
    const PictureRule& rule = GetParam();
    const PictureFile file = readPictureFile(rule.name);
    // The accessors index without a bounds check, so a file too short for its header and size
    // fields stops the test here.
    ASSERT_GE(file.bytes.size(), pictureHeaderBytes + 4) << rule.name;
    EXPECT_EQ(file.byte(0), pictureMarker) << rule.name;
    EXPECT_EQ(file.widthBits() % 8, 0) << rule.name;
    // The length counts the four bytes of width and height too: 260 for a tile of 16 × 16.
    EXPECT_EQ(file.lengthField(), 4 + file.width() * file.height()) << rule.name;
    EXPECT_EQ(file.bytes.size(), pictureHeaderBytes + file.lengthField()) << rule.name;
    EXPECT_LE(static_cast<std::size_t>(file.lengthField()), 2 * rule.roomWords) << rule.name;
    EXPECT_GE(file.width(), 1) << rule.name;
    EXPECT_GE(file.height(), 1) << rule.name;
    if (rule.exactSize) {
        EXPECT_EQ(file.width(), rule.largestWidth) << rule.name;
        EXPECT_EQ(file.height(), rule.largestHeight) << rule.name;
    } else {
        EXPECT_LE(file.width(), rule.largestWidth) << rule.name;
        EXPECT_LE(file.height(), rule.largestHeight) << rule.name;
    }

    // Loaded through the services into an array of the program's size, it holds the same block.
    std::vector<std::uint16_t> blockArray(rule.roomWords);
    machine.loadPicture(dataFile(rule.name), blockArray, 0);
    const auto* loaded = reinterpret_cast<const std::uint8_t*>(blockArray.data());
    // The comparison casts the file's char, since a pixel of 128 or more would be negative where
    // char is signed and never equal the loaded byte.
    EXPECT_TRUE(
        std::equal(loaded, loaded + file.lengthField(), file.bytes.begin() + pictureHeaderBytes,
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
        << rule.name;
    // And it can be put on the screen.
    machine.putBlock({0, 0}, blockArray, 0, PutAction::COPY);
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, PictureFileTest, ::testing::ValuesIn(pictureRules()),
                         [](const ::testing::TestParamInfo<PictureRule>& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name. Keeping the extension holds star1.spr and
                             // star1.spm apart, as star1_spr and star1_spm.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Loads the tiles in ascending order into one array and looks at the first word of the next slot
// after each load. Tile 2 goes to word 156, and word 312 must still hold the filler.
TEST_F(DataFilesTest, FourTilesLoadIntoTheirSlotsWithoutTouchingTheNext) {
    constexpr std::uint16_t untouched = 0xA5A5;
    std::vector<std::uint16_t> tilePicture(4 * tileSlotWords, untouched);
    for (int kind = 1; kind <= 4; ++kind) {
        machine.loadPicture(dataFile(numbered("tile", kind, ".spr")), tilePicture,
                            (kind - 1) * tileSlotWords);
        if (kind < 4) {
            EXPECT_EQ(tilePicture[kind * tileSlotWords], untouched) << "tile " << kind;
        }
    }
    // Compared after all four loads, so that damage by a later load to an earlier slot shows too.
    for (int kind = 1; kind <= 4; ++kind) {
        const PictureFile file = readPictureFile(numbered("tile", kind, ".spr"));
        const auto* slot =
            reinterpret_cast<const std::uint8_t*>(&tilePicture[(kind - 1) * tileSlotWords]);
        for (int index = 0; index < file.lengthField(); ++index) {
            ASSERT_EQ(slot[index], file.byte(pictureHeaderBytes + index)) << "tile " << kind;
        }
    }
}

TEST_F(DataFilesTest, TheFourTileKindsDifferInShapeNotOnlyInColour) {
    // Seen without colour, as a pattern of the pixels lighter than the tile's own mean, each
    // kind differs from every other in many pixels.
    std::vector<std::vector<bool>> shapes;
    machine.loadPalette(dataFile("palette.pal"));
    for (int kind = 1; kind <= 4; ++kind) {
        const PictureFile tile = readPictureFile(numbered("tile", kind, ".spr"));
        double mean = 0.0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                mean += luminance(tile.pixel(x, y)) / 256.0;
            }
        }
        std::vector<bool> shape;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Measured against the tile's own mean, so making a whole tile evenly lighter does
                // not change its shape.
                shape.push_back(luminance(tile.pixel(x, y)) > mean);
            }
        }
        shapes.push_back(shape);
    }
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            int differing = 0;
            for (std::size_t pixel = 0; pixel < shapes[a].size(); ++pixel) {
                differing += shapes[a][pixel] != shapes[b][pixel] ? 1 : 0;
            }
            EXPECT_GE(differing, 20) << "tiles " << a + 1 << " and " << b + 1;
        }
    }
}

// The mask is 255 where the ground shows and 0 where the star does. The star must be 0 under every
// 255, because OR would otherwise mix its bits into the ground.
TEST_F(DataFilesTest, EachStarHasAMaskOfItsSizeThatShowsItOverAnyGround) {
    constexpr std::uint8_t ground = 77;
    for (int stage = 1; stage <= 5; ++stage) {
        const PictureFile star = readPictureFile(numbered("star", stage, ".spr"));
        const PictureFile mask = readPictureFile(numbered("star", stage, ".spm"));
        ASSERT_EQ(mask.width(), star.width()) << "stage " << stage;
        ASSERT_EQ(mask.height(), star.height()) << "stage " << stage;
        int opaque = 0;
        for (int y = 0; y < star.height(); ++y) {
            for (int x = 0; x < star.width(); ++x) {
                const std::uint8_t m = mask.pixel(x, y);
                ASSERT_TRUE(m == 0 || m == 255) << "stage " << stage << " at " << x << "," << y;
                if (m == 255) {
                    EXPECT_EQ(star.pixel(x, y), 0) << "stage " << stage << " at " << x << "," << y;
                } else {
                    ++opaque;
                }
            }
        }
        EXPECT_GT(opaque, star.width() * star.height() / 5) << "stage " << stage;

        // Put as a flight puts it: the mask with AND, then the star with OR.
        machine.fillBox({0, 0}, {40, 40}, ground);
        std::vector<std::uint16_t> starPicture(starPictureWords);
        std::vector<std::uint16_t> starMask(starPictureWords);
        machine.loadPicture(dataFile(numbered("star", stage, ".spr")), starPicture, 0);
        machine.loadPicture(dataFile(numbered("star", stage, ".spm")), starMask, 0);
        // AND leaves the ground's 77 where the mask is 255 and makes 0 where it is 0. OR then adds
        // 0 to the first and the star's colour to the second, so the mask has to go first.
        machine.putBlock({3, 2}, starMask, 0, PutAction::AND);
        machine.putBlock({3, 2}, starPicture, 0, PutAction::OR);
        for (int y = 0; y < star.height(); ++y) {
            for (int x = 0; x < star.width(); ++x) {
                const std::uint8_t want = mask.pixel(x, y) == 255 ? ground : star.pixel(x, y);
                ASSERT_EQ(machine.pixel(3 + x, 2 + y), want)
                    << "stage " << stage << " at " << x << "," << y;
            }
        }
    }
}

// Each stage must beat the one before in both measures. Starting from zero, the first star needs
// at least one pixel that is not black.
TEST_F(DataFilesTest, StarsGrowInSizeAndBrightnessWithTheChainStage) {
    machine.loadPalette(dataFile("palette.pal"));
    int previousArea = 0;
    double previousBrightness = 0.0;
    for (int stage = 1; stage <= 5; ++stage) {
        const PictureFile star = readPictureFile(numbered("star", stage, ".spr"));
        int opaque = 0;
        double light = 0.0;
        for (int y = 0; y < star.height(); ++y) {
            for (int x = 0; x < star.width(); ++x) {
                if (star.pixel(x, y) != 0) {
                    ++opaque;
                    light += luminance(star.pixel(x, y));
                }
            }
        }
        // An average over the drawn pixels, so a larger star does not count as brighter for its
        // size alone.
        const double brightness = light / opaque;
        EXPECT_GT(opaque, previousArea) << "stage " << stage;
        EXPECT_GT(brightness, previousBrightness) << "stage " << stage;
        previousArea = opaque;
        previousBrightness = brightness;
    }
}

TEST_F(DataFilesTest, RankPicturesShareOneSizeSoThatEachPutCoversTheLast) {
    const PictureFile first = readPictureFile("scout1.spr");
    for (int picture = 2; picture <= 5; ++picture) {
        const PictureFile file = readPictureFile(numbered("scout", picture, ".spr"));
        EXPECT_EQ(file.width(), first.width()) << "picture " << picture;
        EXPECT_EQ(file.height(), first.height()) << "picture " << picture;
    }
    // Put at the five places of the table, they stay left of its text (column 8 onwards) and
    // clear of each other.
    std::vector<std::uint16_t> starPicture(starPictureWords);
    for (int rank = 1; rank <= 5; ++rank) {
        machine.loadPicture(dataFile(numbered("scout", rank, ".spr")), starPicture, 0);
        // Rank 1 goes to row 10 and rank 5 to row 162: the places are 38 rows apart, and a picture
        // 38 high ends on row 199, the last of the screen.
        machine.putBlock({0, 38 * rank - 28}, starPicture, 0, PutAction::XOR);
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 56; x < 320; ++x) {
            ASSERT_EQ(machine.pixel(x, y), 0) << x << "," << y;
        }
    }
    // Pictures taller than the spacing would overlap their neighbours, which the check of the
    // columns from 56 on cannot show.
    EXPECT_LE(first.height(), 38);
}

TEST_F(DataFilesTest, PaletteFilesHoldExactly768WholeComponents) {
    for (const std::string name : {"palette.pal", "palette2.pal"}) {
        machine.openTextFile(dataFile(name), 1, FileMode::Reading);
        for (int component = 0; component < 768; ++component) {
            const float value = machine.readNumber(1);
            ASSERT_EQ(value, std::floor(value)) << name << " component " << component;
            ASSERT_GE(value, 0.0f) << name << " component " << component;
            ASSERT_LE(value, 63.0f) << name << " component " << component;
        }
        // 768 is three components for each of 256 entries. One more read has to fail, which proves
        // that no further number follows.
        EXPECT_FATAL(machine.readNumber(1), ErrorMessage::InputPastEndOfFile);
        machine.closeTextFile(1);
        machine.loadPalette(dataFile(name));
    }
}

TEST_F(DataFilesTest, TheGamePaletteGivesTheFixedColoursTheirParts) {
    machine.loadPalette(dataFile("palette.pal"));
    using Rgb = std::array<int, 3>;
    EXPECT_EQ(paletteEntry(0), (Rgb{0, 0, 0})) << "text background";
    for (const int component : paletteEntry(255)) {
        EXPECT_GE(component, 60) << "status digits and table text";
    }
    const auto [heartRed, heartGreen, heartBlue] = paletteEntry(216);
    EXPECT_GE(heartRed, 50);
    EXPECT_LE(std::max(heartGreen, heartBlue), 20);
    const Rgb emptied = paletteEntry(7);
    EXPECT_LE(*std::max_element(emptied.begin(), emptied.end()), 16) << "dark";
    // The strongest and weakest components differ by at most 3, so the entry is nearly grey: 12,
    // 14, 15 passes and 10, 12, 14 does not.
    EXPECT_LE(*std::max_element(emptied.begin(), emptied.end()) -
                  *std::min_element(emptied.begin(), emptied.end()),
              3)
        << "neutral";
    EXPECT_GE(luminance(114), luminance(7) + 30.0) << "the full time bar stands out";
}

TEST_F(DataFilesTest, MostColoursTheCursorMayTakeAreBright) {
    machine.loadPalette(dataFile("palette.pal"));
    int bright = 0;
    for (int entry = 1; entry <= 255; ++entry) {
        const auto colour = paletteEntry(entry);
        // The strongest component alone decides, so a pure blue of 45 counts as bright although
        // its luminance is only about 5.
        bright += *std::max_element(colour.begin(), colour.end()) >= 45 ? 1 : 0;
    }
    // 255 * 2 / 3 is 170, so 171 bright entries are the fewest that pass. Entry 0 is not counted.
    EXPECT_GT(bright, 255 * 2 / 3);
}

TEST_F(DataFilesTest, TheBackdropLeavesTheStatusLineOnBlackAndTheTimeBarsRowsInItsEmptyColour) {
    showCards(1);
    for (int y = 8; y <= 15; ++y) {
        for (int x = 240; x <= 311; ++x) {
            ASSERT_EQ(machine.pixel(x, y), 0) << x << "," << y;
        }
    }
    // The bar (y 2..100) and every row its progress line can reach (y 0..110) hold the emptied
    // colour, so that a line drawn there matches what lies around it.
    for (int y = 0; y <= 110; ++y) {
        for (int x = 2; x <= 6; ++x) {
            // Entry 7 is the one the palette test above requires to be dark and neutral. Pixels
            // are entry numbers, so this check needs no palette loaded.
            ASSERT_EQ(machine.pixel(x, y), 7) << x << "," << y;
        }
    }
}

TEST_F(DataFilesTest, TheTitlePictureFillsTheScreen) {
    showCards(6);
    machine.loadPalette(dataFile("palette2.pal"));
    std::set<std::uint8_t> colours;
    for (const std::uint8_t pixel : machine.surface().pixels) {
        colours.insert(pixel);
    }
    EXPECT_GT(colours.size(), 32u);
}

TEST_F(DataFilesTest, TheHighScoreFileHoldsFiveRecordsBestFirstAsWriteRecordWritesThem) {
    struct Record {
        float picture;
        std::string name;
        float score;
        float level;
    };
    std::vector<Record> records;
    machine.openTextFile(dataFile("hscore.sco"), 1, FileMode::Reading);
    for (int rank = 1; rank <= 5; ++rank) {
        Record record;
        record.picture = machine.readNumber(1);
        record.name = machine.readString(1);
        record.score = machine.readNumber(1);
        record.level = machine.readNumber(1);
        records.push_back(record);
    }
    EXPECT_FATAL(machine.readNumber(1), ErrorMessage::InputPastEndOfFile);
    machine.closeTextFile(1);

    std::set<float> pictures;
    for (std::size_t rank = 0; rank < records.size(); ++rank) {
        const Record& record = records[rank];
        pictures.insert(record.picture);
        EXPECT_GE(record.picture, 1.0f);
        EXPECT_LE(record.picture, 5.0f);
        EXPECT_EQ(record.picture, std::floor(record.picture));
        EXPECT_FALSE(record.name.empty());
        EXPECT_LE(record.name.size(), 8u) << "shown whole in the name field";
        EXPECT_EQ(record.name.find('"'), std::string::npos);
        EXPECT_EQ(record.score, std::floor(record.score));
        EXPECT_GE(record.score, 0.0f);
        EXPECT_LE(record.score, 999990.0f);
        EXPECT_EQ(record.level, std::floor(record.level));
        EXPECT_GE(record.level, 0.0f);
        EXPECT_LE(record.level, 99.0f);
        if (rank > 0) {
            // Equal scores pass, so ties may stand in either order.
            EXPECT_GE(records[rank - 1].score, record.score) << "rank " << rank + 1;
        }
    }
    // Five different whole numbers from 1 to 5 mean that each rank picture is used exactly once.
    EXPECT_EQ(pictures.size(), 5u);

    ScratchDirectory scratch;
    machine.openTextFile("hscore.sco", 1, FileMode::Writing);
    for (const Record& record : records) {
        machine.writeRecord(1, {record.picture, record.name, record.score, record.level});
    }
    // Closed before the comparison, so that everything written is in the file when it is read
    // back.
    machine.closeTextFile(1);
    EXPECT_EQ(readFileBytes(dataFile("hscore.sco")), readFileBytes("hscore.sco"));
}

TEST(DataGenerator, MakesTheCommittedFilesByteForByte) {
    ScratchDirectory scratch;
    const std::string command =
        std::string("'") + PINWHEEL_MAKE_DATA + "' '" + scratch.path().string() + "/made'";
    const int status = std::system(command.c_str());
    // system returns a wait status, so WEXITSTATUS has a meaning only after WIFEXITED; a generator
    // ended by a signal fails here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const std::filesystem::path made = scratch.path() / "made";
    const std::vector<std::string> names = namesIn(made);
    // The names are compared as well, because the loop walks only the made files and would miss an
    // extra one in data/.
    EXPECT_EQ(names, namesIn(dataDirectory));
    for (const std::string& name : names) {
        EXPECT_EQ(readFileBytes(made / name), readFileBytes(dataDirectory / name)) << name;
    }
}

// Both directions count: a missing file fails, and so does one the list does not name. Three fixed
// names and 29 pictures make 32.
TEST(DataFolder, HoldsEveryFileTheProgramsRead) {
    std::vector<std::string> expected = {"hscore.sco", "palette.pal", "palette2.pal"};
    for (const PictureRule& rule : pictureRules()) {
        expected.push_back(rule.name);
    }
    // The rules come grouped by kind, and vectors are equal only in the same order, so the names
    // are sorted before they meet those from namesIn.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dataDirectory), expected);
}

}  // namespace
}  // namespace pinwheel::testing
