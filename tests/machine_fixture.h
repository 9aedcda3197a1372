#pragma once

// A fresh machine on the headless platform for each test, with helpers to look at the surface.

#include <gtest/gtest.h>

#include "machine.h"
#include "platform/headless/headless_platform.h"

namespace pinwheel::testing {

class MachineTest : public ::testing::Test {
protected:
    Platform platform;
    Machine machine{platform};

    void enterGraphicsMode() { machine.setScreenMode(13); }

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
#define EXPECT_FATAL(statement, expectedMessage)                         \
    do {                                                                 \
        try {                                                            \
            statement;                                                   \
            ADD_FAILURE() << "no fatal error from " #statement;          \
        } catch (const ::pinwheel::FatalError& error) {                  \
            EXPECT_EQ(error.message(), expectedMessage) << #statement;   \
        }                                                                \
    } while (false)

}  // namespace pinwheel::testing
