/*
 * Checks loading a palette from a text file of numbers into the 768 components of the machine's
 * palette. Each test sets the machine to mode 13, writes small files, calls loadPalette and
 * compares the surface's palette with values worked out from the same numbers. Full files mostly
 * join patternNumbers with numberList, so a component that lands in the wrong place shows. Failing
 * loads are checked for their error, and several also for what they leave in the palette.
 */
#include <array>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

// 256 entries of three components each; the last, 767, is the third of entry 255.
constexpr int componentCount = 768;

// Members are built in the order declared and destroyed in reverse, so platform has to stay above
// machine, which is built from it.
class PaletteFileTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;  // made before the machine, removed after it
    Platform platform;
    Machine machine{platform};

    // Tests that look at entries a load did not reach count on the default palette being there,
    // such as {0, 0, 42} in entry 1.
    void SetUp() override { machine.setScreenMode(13); }

    int component(int index) const { return machine.surface().palette[index]; }
    // Entry 200, for example, is components 600, 601 and 602.
    std::array<int, 3> entry(int index) const {
        return {component(3 * index), component(3 * index + 1), component(3 * index + 2)};
    }
};

// Numbers as text, each followed by `separator`.
std::string numberList(const std::vector<std::string>& numbers, std::string_view separator) {
    std::string text;
    for (const std::string& number : numbers) {
        text += number;
        // The last number gets one too: "1" and "2" with "," give "1,2,".
        text += separator;
    }
    return text;
}

// The components 0..767 as (i * 7) mod 64, written as whole numbers.
std::vector<std::string> patternNumbers(int count) {
    std::vector<std::string> numbers;
    for (int index = 0; index < count; ++index) {
        // Index 10 gives 70 mod 64 = 6. Neighbours always differ and the pattern repeats only
        // after 64 components, so a load that is off by one fails at once.
        numbers.push_back(std::to_string(index * 7 % 64));
    }
    return numbers;
}

TEST_F(PaletteFileTest, EveryComponentIsLoadedInOrder) {
    writeFileBytes("palette.pal", numberList(patternNumbers(componentCount), "\r\n"));
    machine.loadPalette("palette.pal");
    for (int index = 0; index < componentCount; ++index) {
        ASSERT_EQ(component(index), index * 7 % 64) << "component " << index;
    }
    // Opening a channel that is still open is a fatal error, so this throws if the load left it
    // open.
    EXPECT_NO_THROW(machine.openTextFile("palette.pal", 1, FileMode::Reading))
        << "channel 1 is closed after the load";
}

TEST_F(PaletteFileTest, ValuesAreRoundedHalfToEvenAndReducedToSixBits) {
    struct Case {
        std::string_view text;
        int stored;
    };
    // Rounding comes first, then the reduction modulo 64: "63.5" rounds to 64 and is stored as 0,
    // "-64.5" rounds to -64 and also gives 0, and "-300" gives -300 + 320 = 20. "1E20" is beyond a
    // 64-bit integer, yet as a multiple of 64 it has to give 0.
    const Case cases[] = {
        {"31.5", 32},  {"32.5", 32}, {"-0.5", 0}, {"64", 0},    {"-1", 63},  {"63.5", 0},
        {"0.4999", 0}, {"65", 1},    {"-63", 1},  {"127.5", 0}, {"1E20", 0}, {"100.49", 36},
        {"-64.5", 0},  {"2.5", 2},   {"3.5", 4},  {"255", 63},  {"256", 0},  {"-300", 20},
    };
    std::vector<std::string> numbers;
    for (const Case& wanted : cases) {
        numbers.emplace_back(wanted.text);
    }
    // Padded to a full palette, as a file with fewer numbers ends the load with an error.
    numbers.resize(componentCount, "0");
    writeFileBytes("palette.pal", numberList(numbers, "\r\n"));
    machine.loadPalette("palette.pal");
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(component(static_cast<int>(index)), cases[index].stored) << cases[index].text;
    }
}

TEST_F(PaletteFileTest, NumbersAfterThe768thAreNotRead) {
    writeFileBytes("palette.pal", numberList(patternNumbers(800), "\r\n"));
    const std::uint64_t readsBefore = machine.callCount(Operation::ReadNumber);
    machine.loadPalette("palette.pal");
    // The palette alone could not show whether the 32 extra numbers were read and dropped; the
    // count of reads does.
    EXPECT_EQ(machine.callCount(Operation::ReadNumber) - readsBefore, 768u);
    for (int index = 0; index < componentCount; ++index) {
        ASSERT_EQ(component(index), index * 7 % 64) << "component " << index;
    }
}

TEST_F(PaletteFileTest, AnySeparatorsTheReadingRulesAcceptLoadTheSame) {
    const std::vector<std::string> numbers = patternNumbers(componentCount);
    const std::string layouts[] = {
        numberList(numbers, ","), numberList(numbers, " "), numberList(numbers, " , "),
        numberList(numbers, "\r\n\r\n"),  // a blank line is a number 0: not the same
    };
    Palette expected{};
    for (int index = 0; index < componentCount; ++index) {
        expected[index] = static_cast<std::uint8_t>(index * 7 % 64);
    }
    // Only the first three layouts hold equal numbers. Because they do, a palette left over from
    // the layout before would pass the comparison even if this load wrote nothing.
    for (int layout = 0; layout < 3; ++layout) {
        machine.setScreenMode(0);
        machine.setScreenMode(13);
        writeFileBytes("palette.pal", layouts[layout]);
        machine.loadPalette("palette.pal");
        EXPECT_EQ(machine.surface().palette, expected) << "layout " << layout;
    }
    // With the blank lines the file holds 1536 numbers, so the load is full halfway through it and
    // does not fail.
    writeFileBytes("palette.pal", layouts[3]);
    machine.loadPalette("palette.pal");
    EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 7}));  // 0, blank, 7: the blank line reads 0
}

TEST_F(PaletteFileTest, AShortFileKeepsTheEntriesWrittenBeforeItEnded) {
    const Palette before = machine.surface().palette;
    // 100 components are 33 whole entries and the red of entry 33. The load therefore stops inside
    // an entry, whose green and blue keep their old values, and the checks go by component.
    std::vector<std::string> numbers(100, "33");
    writeFileBytes("palette.pal", numberList(numbers, ","));
    EXPECT_FATAL(machine.loadPalette("palette.pal"), ErrorMessage::InputPastEndOfFile);
    for (int index = 0; index < 100; ++index) {
        ASSERT_EQ(component(index), 33) << "component " << index;
    }
    for (int index = 100; index < componentCount; ++index) {
        ASSERT_EQ(component(index), before[index]) << "component " << index;
    }
}

TEST_F(PaletteFileTest, AMissingFileChangesNothing) {
    const Palette before = machine.surface().palette;
    EXPECT_FATAL(machine.loadPalette("palette.pal"), ErrorMessage::FileNotFound);
    EXPECT_EQ(machine.surface().palette, before);
}

TEST_F(PaletteFileTest, AFailureIsReportedAtTheLoad) {
    writeFileBytes("palette.pal", "1,2,3");
    // Caught by hand to look at the operation too: the file ends at the fourth number, and the
    // error has to name the load rather than the read inside it.
    try {
        machine.loadPalette("palette.pal");
        FAIL() << "no fatal error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message(), ErrorMessage::InputPastEndOfFile);
        EXPECT_EQ(error.operation(), "loadPalette");
    }
}

TEST_F(PaletteFileTest, ChannelOneMustBeFree) {
    writeFileBytes("palette.pal", numberList(patternNumbers(componentCount), ","));
    // The load reads through channel 1 itself, so it fails here although the file is complete.
    machine.openTextFile("palette.pal", 1, FileMode::Reading);
    EXPECT_FATAL(machine.loadPalette("palette.pal"), ErrorMessage::FileAlreadyOpen);
}

TEST_F(PaletteFileTest, ALoadStartsAtEntryZeroWhereverThePortWas) {
    machine.setPaletteWriteIndex(200);
    // One component leaves the port inside entry 200, at its green. A load that carried on from
    // there would put its first number at component 601.
    machine.writePaletteComponent(1);
    std::vector<std::string> numbers = patternNumbers(componentCount);
    writeFileBytes("palette.pal", numberList(numbers, ","));
    machine.loadPalette("palette.pal");
    EXPECT_EQ(component(0), 0);
    EXPECT_EQ(component(1), 7);
    // Component 601 has to be 4207 mod 64 = 47; a load carrying on from the port would have left 0
    // here.
    EXPECT_EQ(component(3 * 200 + 1), (3 * 200 + 1) * 7 % 64);
}

TEST_F(PaletteFileTest, APixelDrawnBeforeTheLoadTurnsWhiteWhenItsEntryIsWritten) {
    machine.plotPoint({10, 20}, 1);
    ASSERT_EQ(machine.pixel(10, 20), 1);
    EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 42}));  // the default palette's blue

    // A file that ends right after entry 1: the load stops there, and entry 1 is already white.
    writeFileBytes("partial.pal", "0,0,0,63,63,63\r\n");
    EXPECT_FATAL(machine.loadPalette("partial.pal"), ErrorMessage::InputPastEndOfFile);
    EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(entry(1), (std::array<int, 3>{63, 63, 63}));
    EXPECT_EQ(entry(2), (std::array<int, 3>{0, 42, 0}));  // not reached: still the default
    // The pixel holds a palette index, not a colour, so it is still 1 while what it shows has
    // turned white.
    EXPECT_EQ(machine.pixel(10, 20), 1);
    // The next load needs channel 1 free.
    machine.closeTextFile(1);

    std::vector<std::string> numbers = {"0", "0", "0", "63", "63", "63"};
    numbers.resize(componentCount, "20");
    writeFileBytes("palette.pal", numberList(numbers, "\r\n"));
    machine.loadPalette("palette.pal");
    EXPECT_EQ(entry(1), (std::array<int, 3>{63, 63, 63}));
    EXPECT_EQ(entry(255), (std::array<int, 3>{20, 20, 20}));
    EXPECT_EQ(machine.pixel(10, 20), 1);
}

}  // namespace
}  // namespace pinwheel::testing
