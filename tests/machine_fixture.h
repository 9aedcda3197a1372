#pragma once

// A fresh machine on the headless platform for each test, with helpers to look at the surface.

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "platform/headless/headless_platform.h"
#include "text/glyphs.h"

namespace pinwheel::testing {

class MachineTest : public ::testing::Test {
  protected:
    Platform platform;
    Machine machine{platform};

    void enterGraphicsMode() { machine.setScreenMode(13); }

    // Whether the 8 × 8 cell at text row and column (from 1) shows exactly the glyph of `code`
    // in `colour` on colour 0.
    bool cellShows(int row, int column, std::uint8_t code, std::uint8_t colour) const {
        const GlyphRows& rows = glyph(code);
        for (int line = 0; line < 8; ++line) {
            for (int bit = 0; bit < 8; ++bit) {
                const bool set = (rows[line] & (0x80 >> bit)) != 0;
                const std::uint8_t want = set ? colour : 0;
                if (machine.pixel(8 * (column - 1) + bit, 8 * (row - 1) + line) != want) {
                    return false;
                }
            }
        }
        return true;
    }

    // Whether `text` stands in `colour` from the given cell onward (on one row).
    bool rowShows(int row, int column, std::string_view text, std::uint8_t colour) const {
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (!cellShows(row, column + static_cast<int>(index),
                           static_cast<std::uint8_t>(text[index]), colour)) {
                return false;
            }
        }
        return true;
    }

    // The number of surface pixels that hold `colour`.
    int countPixels(std::uint8_t colour) const {
        int count = 0;
        for (const std::uint8_t pixel : machine.surface().pixels) {
            count += pixel == colour ? 1 : 0;
        }
        return count;
    }
};

// The message of the FatalError that `statement` throws.
#define EXPECT_FATAL(statement, expectedMessage)                       \
    do {                                                               \
        try {                                                          \
            statement;                                                 \
            ADD_FAILURE() << "no fatal error from " #statement;        \
        } catch (const ::pinwheel::FatalError& error) {                \
            EXPECT_EQ(error.message(), expectedMessage) << #statement; \
        }                                                              \
    } while (false)

}  // namespace pinwheel::testing
