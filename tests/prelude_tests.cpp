// The logo program on the headless platform: the logo pixel for pixel as it stands before the
// first key, the pace of its pauses and what a key does to them, its two tones, the title picture
// and the one key that ends it, and a card that is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keys_clock_tones/sound_ticks.h"
#include "machine/machine.h"
#include "platform/headless/headless_platform.h"
#include "prelude.h"
#include "scratch_directory.h"
#include "text/glyphs.h"

namespace pinwheel::testing {
namespace {

const std::filesystem::path dataDirectory{PINWHEEL_DATA_DIR};
constexpr std::array<const char*, 7> programFiles = {"palette.pal", "palette2.pal", "card6.spr",
                                                     "card7.spr",   "card8.spr",    "card9.spr",
                                                     "card10.spr"};

constexpr Nanoseconds clockTick = static_cast<Nanoseconds>(clockTickNanoseconds);
constexpr int pauseTicks = 18;
// A change drawn after a pause is shown within a few milliseconds of the pause's end.
constexpr Nanoseconds showingSlack = 5 * nanosecondsPerMillisecond;
// Runs that go wrong end here instead of spinning in a key loop for ever.
constexpr Nanoseconds runLimit = 120 * nanosecondsPerSecond;

constexpr KeyPress spaceBar{' ', 0};
constexpr KeyPress letterX{'x', 0};
constexpr KeyPress letterA{'a', 0};
constexpr KeyPress enterKey{13, 0};
constexpr KeyPress escapeKey{27, 0};
constexpr KeyPress upArrow{0, 72};

constexpr Nanoseconds seconds(double value) {
    return static_cast<Nanoseconds>(value * nanosecondsPerSecond);
}

using Pixels = std::array<std::uint8_t, surfaceBytes>;

std::size_t indexOf(int x, int y) {
    return static_cast<std::size_t>(x + surfaceWidth * y);
}

std::uint8_t pixelOf(const headless::PresentedFrame& frame, int x, int y) {
    return frame.pixels[indexOf(x, y)];
}

bool isPicture(const headless::PresentedFrame& frame) {
    return frame.width == surfaceWidth && frame.height == surfaceHeight;
}

// Whether the frame's 8 × 8 cell at text row and column shows the glyph of `code` in `colour`
// on colour 0.
bool frameCellShows(const headless::PresentedFrame& frame, int row, int column, char code,
                    std::uint8_t colour) {
    const GlyphRows& rows = glyph(static_cast<std::uint8_t>(code));
    for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = (rows[line] & (0x80 >> bit)) != 0;
            if (pixelOf(frame, 8 * (column - 1) + bit, 8 * (row - 1) + line) !=
                (set ? colour : 0)) {
                return false;
            }
        }
    }
    return true;
}

// Every whole number in a text file, in order.
std::vector<int> numbersIn(const std::filesystem::path& file) {
    std::vector<int> numbers;
    bool inNumber = false;
    for (const char c : readFileBytes(file) + "\n") {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            inNumber = false;
            continue;
        }
        if (!inNumber) {
            numbers.push_back(0);
            inNumber = true;
        }
        numbers.back() = 10 * numbers.back() + (c - '0');
    }
    return numbers;
}

// The pixels of a 320 × 40 card file: after its 7-byte file header, the block's 4-byte header.
std::string cardPixels(int n) {
    constexpr std::size_t pixelsStart = 7 + 4;
    constexpr std::size_t cardBytes = surfaceWidth * 40;
    const std::string file = readFileBytes(dataDirectory / ("card" + std::to_string(n) + ".spr"));
    return file.size() >= pixelsStart + cardBytes ? file.substr(pixelsStart, cardBytes)
                                                  : std::string();
}

// The logo as it must stand before the first key, painted layer by layer in the order of its
// drawing. The services' own circle and slanted lines give the pixels of those shapes; the rest
// (straight lines, fills, glyph cells) is painted here.
class ExpectedLogo {
  public:
    ExpectedLogo() {
        paintBox();
        paintGrid();
        paint(drawnBy([](Machine& m) { m.drawCircle({150, 90}, 50, 1); }), yellow);
        fill(150, 90, lightYellow, yellow);
        paintSlantedLine(120, 60, 150, 120, orangeRed);
        paintSlantedLine(150, 120, 180, 60, orangeRed);
        paintInnerChevron(orangeRed);
        fill(150, 115, darkRed, orangeRed);
        paintInnerChevron(red);
        paintMark();
        paintSlantedLine(180, 40, 180, 80, 28);
        paintSlantedLine(170, 60, 190, 60, 27);
        paintSlantedLine(175, 55, 185, 65, 29);
        paintSlantedLine(185, 55, 175, 65, 30);
    }

    const Pixels& pixels() const { return pixels_; }

  private:
    static constexpr std::uint8_t darkRed = 4;
    static constexpr std::uint8_t lightYellow = 14;
    static constexpr std::uint8_t red = 40;
    static constexpr std::uint8_t orangeRed = 41;
    static constexpr std::uint8_t yellow = 44;
    static constexpr std::uint8_t darkBlue = 104;

    // The pixels a service call sets on an empty mode-13 screen.
    static std::vector<bool> drawnBy(const std::function<void(Machine&)>& draw) {
        Platform platform;
        Machine machine(platform);
        machine.setScreenMode(13);
        draw(machine);
        std::vector<bool> set(surfaceBytes);
        for (std::size_t index = 0; index < set.size(); ++index) {
            set[index] = machine.surface().pixels[index] != 0;
        }
        return set;
    }

    void paint(const std::vector<bool>& set, std::uint8_t colour) {
        for (std::size_t index = 0; index < set.size(); ++index) {
            if (set[index]) {
                pixels_[index] = colour;
            }
        }
    }
    void paintSlantedLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
        paint(drawnBy([&](Machine& m) { m.drawLine({x1, y1}, {x2, y2}, 1); }), colour);
    }
    void paintRow(int y, int x1, int x2, std::uint8_t colour) {
        for (int x = x1; x <= x2; ++x) {
            pixels_[indexOf(x, y)] = colour;
        }
    }
    void paintColumn(int x, int y1, int y2, std::uint8_t colour) {
        for (int y = y1; y <= y2; ++y) {
            pixels_[indexOf(x, y)] = colour;
        }
    }
    void paintBox() {
        paintRow(40, 100, 200, darkBlue);
        paintRow(140, 100, 200, darkBlue);
        paintColumn(100, 40, 140, darkBlue);
        paintColumn(200, 40, 140, darkBlue);
    }
    void paintGrid() {
        for (int i = 1; i <= 5; ++i) {
            const auto colour = static_cast<std::uint8_t>(darkBlue + i);
            paintRow(20 * i + 20, 100, 200, colour);
            paintColumn(20 * i + 100, 40, 140, colour);
        }
    }
    void paintInnerChevron(std::uint8_t colour) {
        paintRow(60, 120, 125, colour);
        paintSlantedLine(125, 60, 150, 110, colour);
        paintSlantedLine(150, 110, 175, 60, colour);
        paintRow(60, 175, 180, colour);
    }
    // Every pixel reached from (x, y) through the four neighbours without crossing `border`.
    void fill(int x, int y, std::uint8_t colour, std::uint8_t border) {
        std::vector<bool> seen(surfaceBytes);
        std::vector<std::pair<int, int>> pending = {{x, y}};
        while (!pending.empty()) {
            const auto [px, py] = pending.back();
            pending.pop_back();
            if (px < 0 || px >= surfaceWidth || py < 0 || py >= surfaceHeight ||
                seen[indexOf(px, py)] || pixels_[indexOf(px, py)] == border) {
                continue;
            }
            seen[indexOf(px, py)] = true;
            pixels_[indexOf(px, py)] = colour;
            pending.insert(pending.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
        }
    }
    void paintCell(int row, int column, char code, std::uint8_t colour) {
        const GlyphRows& rows = glyph(static_cast<std::uint8_t>(code));
        for (int line = 0; line < 8; ++line) {
            for (int bit = 0; bit < 8; ++bit) {
                const bool set = (rows[line] & (0x80 >> bit)) != 0;
                pixels_[indexOf(8 * (column - 1) + bit, 8 * (row - 1) + line)] = set ? colour : 0;
            }
        }
    }
    void paintMark() {
        paintCell(18, 17, 'Z', 27);
        paintCell(18, 18, ' ', 27);
        paintCell(18, 19, 'E', 28);
        paintCell(18, 20, ' ', 28);
        paintCell(18, 21, 'B', 29);
    }

    Pixels pixels_{};
};

// The logo program on a headless platform of its own, in a scratch directory holding its files.
class PreludeRun : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    Platform platform;

    PreludeRun() {
        for (const char* name : programFiles) {
            std::filesystem::copy_file(dataDirectory / name, scratch.path() / name);
        }
        headless::keepAllFrames(platform);
        headless::scriptWindowClose(platform, runLimit);
    }

    void press(Nanoseconds at, KeyPress key) { headless::scriptKey(platform, at, key); }

    // Runs the program to its end; its exit status.
    int run() {
        const int status = prelude::runPrelude(platform);
        headless::finishRequests(platform);
        return status;
    }

    std::span<const headless::PresentedFrame> frames() {
        return headless::presentedFrames(platform);
    }

    // The last picture shown before `at`.
    const headless::PresentedFrame* shownBefore(Nanoseconds at) {
        const headless::PresentedFrame* shown = nullptr;
        for (const headless::PresentedFrame& frame : frames()) {
            if (frame.at < at) {
                shown = &frame;
            }
        }
        return shown;
    }

    // When the screen first showed a picture that passes `test`.
    std::optional<Nanoseconds> firstShown(
        const std::function<bool(const headless::PresentedFrame&)>& test) {
        for (const headless::PresentedFrame& frame : frames()) {
            if (isPicture(frame) && test(frame)) {
                return frame.at;
            }
        }
        return std::nullopt;
    }
    std::optional<Nanoseconds> firstShown(int x, int y, std::uint8_t colour) {
        return firstShown(
            [=](const headless::PresentedFrame& frame) { return pixelOf(frame, x, y) == colour; });
    }

    // Whether the frame shows the five cards of the title picture in the colours of
    // "palette2.pal".
    static bool showsTitlePicture(const headless::PresentedFrame& frame) {
        if (!isPicture(frame)) {
            return false;
        }
        for (int n = 6; n <= 10; ++n) {
            const std::string card = cardPixels(n);
            const auto start =
                frame.pixels.begin() + static_cast<std::ptrdiff_t>(indexOf(0, 40 * (n - 6)));
            if (card.empty() ||
                !std::equal(card.begin(), card.end(), start, [](char a, std::uint8_t b) {
                    return static_cast<std::uint8_t>(a) == b;
                })) {
                return false;
            }
        }
        const std::vector<int> palette = numbersIn(dataDirectory / "palette2.pal");
        return std::equal(frame.palette.begin(), frame.palette.end(), palette.begin(),
                          palette.end());
    }
};

// What each phase draws, a pixel it leaves standing, and how many pauses come before it.
struct PhaseMark {
    const char* phase;
    int x, y;
    std::uint8_t colour;
    int pausesBefore;
};

constexpr std::array<PhaseMark, 11> phaseMarks = {{
    {"row line 2", 105, 60, 106, 1},
    {"row line 3", 100, 80, 107, 2},
    {"row line 4", 100, 100, 108, 3},
    {"row line 5", 105, 120, 109, 4},
    {"filled circle", 150, 90, 14, 6},
    {"outer chevron", 150, 120, 41, 7},
    {"inner chevron", 150, 110, 41, 8},
    {"band", 150, 115, 4, 9},
    {"inner edge in red", 150, 110, 40, 9},
    {"mark", 129, 136, 27, 10},
    {"sparkle", 180, 45, 28, 11},
}};

TEST_F(PreludeRun, LogoStandsPixelForPixelInTheDefaultPaletteBeforeTheFirstKey) {
    const Nanoseconds firstKey = seconds(20);
    press(firstKey, letterX);
    press(seconds(25), spaceBar);
    headless::requestFrameAt(platform, firstKey - 1);
    ASSERT_EQ(run(), 0);

    ASSERT_EQ(headless::requestedFrames(platform).size(), 1u);
    const headless::PresentedFrame& logo = headless::requestedFrames(platform)[0];
    ASSERT_TRUE(isPicture(logo));
    const ExpectedLogo expectedLogo;
    const Pixels& expected = expectedLogo.pixels();
    int differing = 0;
    for (int y = 0; y < surfaceHeight; ++y) {
        for (int x = 0; x < surfaceWidth; ++x) {
            if (pixelOf(logo, x, y) != expected[indexOf(x, y)] && ++differing <= 10) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{pixelOf(logo, x, y)}
                              << ", not " << int{expected[indexOf(x, y)]};
            }
        }
    }
    EXPECT_EQ(differing, 0);

    // A few of the pixels in words, so that a fault in the painting above shows too.
    EXPECT_EQ(pixelOf(logo, 100, 140), 104) << "the box";
    EXPECT_EQ(pixelOf(logo, 110, 40), 105) << "the top edge, repainted by row line 1";
    EXPECT_EQ(pixelOf(logo, 200, 130), 109) << "the right edge, repainted by column line 5";
    EXPECT_EQ(pixelOf(logo, 120, 45), 105) << "column line 1 outside the circle";
    EXPECT_EQ(pixelOf(logo, 150, 90), 14) << "inside the circle, over row line 3";
    EXPECT_EQ(pixelOf(logo, 150, 120), 41) << "the outer chevron's tip";
    EXPECT_EQ(pixelOf(logo, 150, 115), 4) << "the band";
    EXPECT_EQ(pixelOf(logo, 150, 110), 40) << "the inner chevron's tip";
    EXPECT_EQ(pixelOf(logo, 122, 60), 40) << "the left cap";
    EXPECT_EQ(pixelOf(logo, 50, 50), 0) << "outside the logo";
    EXPECT_TRUE(frameCellShows(logo, 18, 17, 'Z', 27));
    EXPECT_TRUE(frameCellShows(logo, 18, 18, ' ', 27));
    EXPECT_TRUE(frameCellShows(logo, 18, 19, 'E', 28));
    EXPECT_TRUE(frameCellShows(logo, 18, 20, ' ', 28));
    EXPECT_TRUE(frameCellShows(logo, 18, 21, 'B', 29));

    // The default palette of mode 13, not that of "palette.pal".
    EXPECT_TRUE(std::equal(logo.palette.begin(), logo.palette.end(), defaultPalette().begin()));
    EXPECT_EQ(logo.palette[3 * 104], 0);
    EXPECT_EQ(logo.palette[3 * 104 + 1], 0);
    EXPECT_EQ(logo.palette[3 * 104 + 2], 28);
    const std::vector<int> ownPalette = numbersIn(dataDirectory / "palette.pal");
    ASSERT_EQ(ownPalette.size(), 768u);
    EXPECT_FALSE(std::equal(logo.palette.begin(), logo.palette.end(), ownPalette.begin()))
        << "the data's palette.pal must differ from the default one for this to tell";
}

TEST_F(PreludeRun, WithNoKeyElevenPausesOfEighteenTicksComeBeforeTheTones) {
    press(seconds(20), letterX);
    press(seconds(25), spaceBar);
    ASSERT_EQ(run(), 0);

    const std::optional<Nanoseconds> firstRow = firstShown(110, 40, 105);
    ASSERT_TRUE(firstRow);
    // Pause 1 starts just after row line 1 and ends at a tick, 17 to 18 tick periods later.
    const std::optional<Nanoseconds> afterFirstPause = firstShown(105, 60, 106);
    ASSERT_TRUE(afterFirstPause);
    EXPECT_GE(*afterFirstPause - *firstRow, (pauseTicks - 1) * clockTick);
    EXPECT_LE(*afterFirstPause - *firstRow, pauseTicks * clockTick + showingSlack);

    // From there every pause ends 18 ticks after the one before it.
    for (const PhaseMark& mark : phaseMarks) {
        const std::optional<Nanoseconds> shown = firstShown(mark.x, mark.y, mark.colour);
        ASSERT_TRUE(shown) << mark.phase;
        const Nanoseconds expected =
            *afterFirstPause + (mark.pausesBefore - 1) * pauseTicks * clockTick;
        EXPECT_NEAR(static_cast<double>(*shown), static_cast<double>(expected),
                    static_cast<double>(showingSlack))
            << mark.phase << " after " << mark.pausesBefore << " pauses";
    }

    const std::span<const Tone> tones = headless::scheduledTones(platform);
    ASSERT_GE(tones.size(), 1u);
    const Nanoseconds afterLastPause = *afterFirstPause + 10 * pauseTicks * clockTick;
    EXPECT_NEAR(static_cast<double>(tones[0].start), static_cast<double>(afterLastPause),
                static_cast<double>(showingSlack));
}

TEST_F(PreludeRun, TwoTonesOfSixtySixAndThreeHundredThirtySoundTicks) {
    press(seconds(20), letterX);
    press(seconds(25), spaceBar);
    ASSERT_EQ(run(), 0);

    const std::span<const Tone> tones = headless::scheduledTones(platform);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].requestedHz, 5000);
    EXPECT_EQ(tones[0].lengthInSoundTicks, 66);
    EXPECT_DOUBLE_EQ(tones[0].speakerHz, 1'193'180.0 / (1'193'180 / 5000));
    EXPECT_EQ(tones[1].requestedHz, 10000);
    EXPECT_EQ(tones[1].lengthInSoundTicks, 330);
    EXPECT_DOUBLE_EQ(tones[1].speakerHz, 1'193'180.0 / (1'193'180 / 10000));
    EXPECT_EQ(tones[1].start, tones[0].end) << "the second tone follows the first at once";
    // The sparkle is on the screen as the tones sound.
    const std::optional<Nanoseconds> sparkle = firstShown(180, 45, 28);
    ASSERT_TRUE(sparkle);
    EXPECT_LE(*sparkle, tones[0].start + showingSlack);
}

TEST_F(PreludeRun, AKeyEndsOnlyItsPauseAndThenPassesTheKeyWait) {
    // Pause 3 runs from about 2.0 s to 3.0 s; the space bar in it ends it and is left waiting.
    const Nanoseconds keyInPause = seconds(2.5);
    press(keyInPause, spaceBar);
    const Nanoseconds closingSpace = seconds(30);
    press(closingSpace, spaceBar);
    ASSERT_EQ(run(), 0);

    const std::optional<Nanoseconds> rowThree = firstShown(100, 80, 107);
    const std::optional<Nanoseconds> rowFour = firstShown(100, 100, 108);
    const std::optional<Nanoseconds> rowFive = firstShown(105, 120, 109);
    ASSERT_TRUE(rowThree && rowFour && rowFive);
    ASSERT_LT(*rowThree, keyInPause) << "the key must fall into pause 3";
    EXPECT_GE(*rowFour, keyInPause);
    EXPECT_LE(*rowFour, keyInPause + showingSlack) << "the key ends pause 3 at once";
    // The waiting key does not end pause 4, which runs from the next tick on.
    EXPECT_GE(*rowFive - *rowFour, (pauseTicks - 1) * clockTick);
    EXPECT_LE(*rowFive - *rowFour, pauseTicks * clockTick + showingSlack);
    // Nor any later pause: the circle comes two full pauses after row line 5.
    const std::optional<Nanoseconds> circle = firstShown(150, 90, 14);
    ASSERT_TRUE(circle);
    EXPECT_NEAR(static_cast<double>(*circle - *rowFive),
                static_cast<double>(2 * pauseTicks * clockTick), static_cast<double>(showingSlack));

    // The key wait after the tones takes the waiting key: the title picture follows as soon as
    // the second tone has been queued.
    const std::span<const Tone> tones = headless::scheduledTones(platform);
    ASSERT_EQ(tones.size(), 2u);
    const std::optional<Nanoseconds> title = firstShown(showsTitlePicture);
    ASSERT_TRUE(title);
    EXPECT_GE(*title, tones[0].end - soundTicksToNanoseconds(2));
    EXPECT_LE(*title, tones[0].end + seconds(0.3));
    // That space bar was the logo's key; only the second one ends the title picture.
    EXPECT_GE(platform.now(), closingSpace);
}

TEST_F(PreludeRun, TitlePictureIsCardsSixToTenInTheTitlePaletteUntilTheSpaceBar) {
    press(seconds(20), letterX);
    const std::array<KeyPress, 5> otherKeys = {letterA, enterKey, escapeKey, upArrow, letterX};
    for (std::size_t index = 0; index < otherKeys.size(); ++index) {
        press(seconds(21) + static_cast<Nanoseconds>(index) * seconds(0.5), otherKeys[index]);
    }
    const Nanoseconds space = seconds(26);
    press(space, spaceBar);
    ASSERT_EQ(run(), 0);

    const headless::PresentedFrame* beforeSpace = shownBefore(space);
    ASSERT_NE(beforeSpace, nullptr);
    EXPECT_TRUE(showsTitlePicture(*beforeSpace))
        << "the title picture stands through every other key";
    EXPECT_GE(platform.now(), space) << "a key other than the space bar ended the program";
    EXPECT_LE(platform.now(), space + seconds(0.1)) << "the space bar did not end it";

    // The surface is cleared at the end.
    const headless::PresentedFrame* last = headless::lastFrame(platform);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(isPicture(*last));
    EXPECT_TRUE(std::all_of(last->pixels.begin(), last->pixels.end(),
                            [](std::uint8_t pixel) { return pixel == 0; }));
    EXPECT_TRUE(headless::displayReleased(platform));
}

TEST_F(PreludeRun, AMissingCardStopsTheProgramWithFileNotFound) {
    std::filesystem::remove(scratch.path() / "card8.spr");
    press(seconds(20), letterX);
    const Nanoseconds reportKey = seconds(22);
    press(reportKey, letterA);
    EXPECT_NE(run(), 0);

    const std::string_view console = headless::consoleOutput(platform);
    EXPECT_EQ(console.substr(0, 14), "File not found") << console;
    EXPECT_NE(console.find("loadPicture"), std::string_view::npos) << console;
    // The cards before it stand on the screen below the report; nothing stands where it belongs.
    const headless::PresentedFrame* last = headless::lastFrame(platform);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(isPicture(*last));
    const std::string cardSeven = cardPixels(7);
    ASSERT_FALSE(cardSeven.empty());
    EXPECT_TRUE(
        std::equal(cardSeven.begin(), cardSeven.end(), last->pixels.begin() + 40 * 320,
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    EXPECT_TRUE(std::all_of(last->pixels.begin() + 80 * 320, last->pixels.end(),
                            [](std::uint8_t pixel) { return pixel == 0; }));
    EXPECT_GE(platform.now(), reportKey) << "the report ends at a key";
    EXPECT_LT(platform.now(), reportKey + seconds(0.1));
}

// A picture file of one block of width × height pixels, all of colour 1.
std::string pictureFile(int width, int height) {
    const std::size_t length = 4 + static_cast<std::size_t>(width) * height;
    auto word = [](std::size_t value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
    };
    return "\xFD" + word(0) + word(0) + word(length) + word(8 * width) + word(height) +
           std::string(length - 4, '\x01');
}

// When each phase of the logo was first shown, and its tones, in a run with the host stalled for
// `stall` (none: length 0).
struct PacedLogo {
    std::array<Nanoseconds, phaseMarks.size()> shown{};
    std::vector<Tone> tones;
};

PacedLogo runLogoWithStall(const headless::Stall& stall) {
    ScratchDirectory directory;
    for (const char* name : programFiles) {
        std::filesystem::copy_file(dataDirectory / name, directory.path() / name);
    }
    Platform platform;
    headless::keepAllFrames(platform);
    if (stall.length > 0) {
        headless::stallAt(platform, stall.at, stall.length);
    }
    headless::scriptKey(platform, seconds(20), letterX);
    headless::scriptKey(platform, seconds(25), spaceBar);
    headless::scriptWindowClose(platform, runLimit);
    EXPECT_EQ(prelude::runPrelude(platform), 0);
    PacedLogo logo;
    for (std::size_t index = 0; index < phaseMarks.size(); ++index) {
        const PhaseMark& mark = phaseMarks[index];
        logo.shown[index] = -1;
        for (const headless::PresentedFrame& frame : headless::presentedFrames(platform)) {
            if (isPicture(frame) && pixelOf(frame, mark.x, mark.y) == mark.colour) {
                logo.shown[index] = frame.at;
                break;
            }
        }
    }
    const std::span<const Tone> tones = headless::scheduledTones(platform);
    logo.tones.assign(tones.begin(), tones.end());
    return logo;
}

// A stall of the host in one of the logo's pauses (a cold disk, a stopped process) keeps that
// pause from ending until the stall is over, as nothing can help; but it is taken up as time
// that never passed for the machine, as in a running program, so the pauses after it last
// their whole length (rather than the next ending at once to catch up), and the tones after the
// pause before them are scheduled when they sound, not in the past. A stall too long to take up
// moves the clock on, and the pauses after it last their length too; a lag under the pace's
// catch-up limit is made up by running on, as in a running program.
TEST(PreludePace, AStallInAPauseHoldsItBackAndThePausesAfterItLastTheirLength) {
    struct Case {
        const char* what;
        headless::Stall stall;
        Nanoseconds laterShift;  // how much later than undisturbed the phases after it come
        Nanoseconds within;
    };
    const std::vector<Case> cases = {
        {"a second in pause 4", {seconds(3.5), seconds(1)}, seconds(1), showingSlack},
        {"0.3 s in the pause before the tones",
         {seconds(10.5), seconds(0.3)},
         seconds(0.3),
         showingSlack},
        // The clock moves up to real time, which the next pause's ticks are counted from.
        {"3 s in pause 4, longer than a stall taken up",
         {seconds(3.5), seconds(3)},
         seconds(3),
         clockTick},
        {"40 ms in pause 4, made up by running on", {seconds(3.5), seconds(0.04)}, 0, showingSlack},
    };
    const PacedLogo undisturbed = runLogoWithStall({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PacedLogo stalled = runLogoWithStall(c.stall);
        bool first = true;
        for (std::size_t index = 0; index < phaseMarks.size(); ++index) {
            const Nanoseconds before = undisturbed.shown[index];
            const Nanoseconds shown = stalled.shown[index];
            ASSERT_GE(before, 0) << phaseMarks[index].phase;
            ASSERT_GE(shown, 0) << phaseMarks[index].phase;
            if (before < c.stall.at) {
                EXPECT_EQ(shown, before) << phaseMarks[index].phase;
                continue;
            }
            // The phase the stalled pause held back comes when the stall is over; those after
            // it come their whole pauses later.
            const Nanoseconds shift = first ? c.stall.length : c.laterShift;
            const Nanoseconds within = first ? showingSlack : c.within;
            EXPECT_NEAR(static_cast<double>(shown - before), static_cast<double>(shift),
                        static_cast<double>(within))
                << phaseMarks[index].phase;
            first = false;
        }
        // The tones start as the sparkle is shown, one after the other.
        ASSERT_EQ(stalled.tones.size(), 2u);
        const Nanoseconds sparkle = stalled.shown.back();
        EXPECT_GE(stalled.tones[0].start, sparkle - showingSlack);
        EXPECT_LE(stalled.tones[0].start, sparkle + showingSlack);
        EXPECT_EQ(stalled.tones[1].start, stalled.tones[0].end);
    }
}

// A data file spoilt in one way, and the fatal error it must give.
struct SpoiltFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* message;
};

const std::array<SpoiltFile, 5> spoiltFiles = {{
    {"palette2.pal", [](const auto& file) { std::filesystem::remove(file); }, "File not found"},
    {"palette2.pal",
     [](const auto& file) {
         // 767 numbers: the last blue component is missing.
         const std::string text = readFileBytes(file);
         writeFileBytes(file, text.substr(0, text.rfind(',')));
     },
     "Input past end of file"},
    {"card6.spr", [](const auto& file) { std::filesystem::remove(file); }, "File not found"},
    {"card9.spr",
     [](const auto& file) { writeFileBytes(file, readFileBytes(file).substr(0, 5000)); },
     "Bad file mode"},
    // One row more than a card: more than the picture buffer holds, though it fits the screen.
    {"card6.spr", [](const auto& file) { writeFileBytes(file, pictureFile(320, 41)); },
     "Illegal function call"},
}};

TEST(PreludeFailures, ASpoiltTitleFileStopsTheProgramWithItsError) {
    for (const SpoiltFile& spoilt : spoiltFiles) {
        SCOPED_TRACE(std::string(spoilt.name) + ": " + spoilt.message);
        ScratchDirectory directory;
        for (const char* name : programFiles) {
            std::filesystem::copy_file(dataDirectory / name, directory.path() / name);
        }
        spoilt.spoil(directory.path() / spoilt.name);
        Platform spoiltPlatform;
        headless::scriptKey(spoiltPlatform, seconds(20), letterX);
        headless::scriptKey(spoiltPlatform, seconds(22), letterA);
        headless::scriptWindowClose(spoiltPlatform, runLimit);
        EXPECT_NE(prelude::runPrelude(spoiltPlatform), 0);
        const std::string_view console = headless::consoleOutput(spoiltPlatform);
        EXPECT_EQ(console.substr(0, std::string_view(spoilt.message).size()), spoilt.message)
            << console;
    }
}

}  // namespace
}  // namespace pinwheel::testing
