// The pause on the real SDL platform, in its window's own pixels (SDL's dummy video driver stands
// in for a display, its window surface for the screen): while the machine stands the picture is
// hidden, "Paused" and its hint alone on black; the key that ends the pause brings the picture
// back pixel for pixel, is not the program's, and the pause's end comes as an event with its
// length in real time, which the platform's clock never saw.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/pause_overlay.h"
#include "platform/platform.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;
constexpr int width = 320;
constexpr int height = 200;

// A picture of many colours: 16 × 16 swatches of a palette that has no black, grey or white.
struct Swatches {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(width * height);
    std::array<std::uint8_t, 768> palette{};
    Swatches() {
        for (int entry = 0; entry < 256; ++entry) {
            palette[3 * entry] = static_cast<std::uint8_t>(8 + entry % 50);
            palette[3 * entry + 1] = static_cast<std::uint8_t>(entry / 8);
            palette[3 * entry + 2] = static_cast<std::uint8_t>(63 - entry % 32);
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels[static_cast<std::size_t>(y * width + x)] =
                    static_cast<std::uint8_t>(x / 20 + 16 * (y * 16 / height));
            }
        }
    }
    Frame frame() const { return {width, height, pixels, palette}; }
};

// The window's surface as 0xRRGGBB, row after row.
struct Shown {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

SDL_Window* platformWindow() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) {
            return window;
        }
    }
    return nullptr;
}

std::optional<Shown> shownPixels() {
    SDL_Window* window = platformWindow();
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        return std::nullopt;
    }
    Shown shown{surface->w, surface->h, {}};
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            const auto* row =
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            Uint32 value = 0;
            std::memcpy(&value, row + x * surface->format->BytesPerPixel,
                        surface->format->BytesPerPixel);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(value, surface->format, &r, &g, &b);
            shown.pixels.push_back(static_cast<std::uint32_t>(r) << 16 | g << 8 | b);
        }
    }
    SDL_UnlockSurface(surface);
    return shown;
}

void pushKey(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.state = SDL_PRESSED;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

Nanoseconds monotonicNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class SdlPauseTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    bool ready = [this] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("PINWHEEL_PRESENT", "software", 1);
        ::setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
        return true;
    }();
    Platform platform;
    Swatches swatches;

    // Every event that is waiting.
    std::vector<InputEvent> events() {
        std::vector<InputEvent> taken;
        InputEvent event;
        while (platform.nextEvent(event)) {
            taken.push_back(event);
        }
        return taken;
    }
};

TEST_F(SdlPauseTest, ThePictureIsHiddenWhilePausedAndComesBackAsItWas) {
    platform.present(swatches.frame());
    const std::optional<Shown> before = shownPixels();
    ASSERT_TRUE(before) << "no window surface: " << SDL_GetError();
    ASSERT_GT(before->width, 0);

    const Nanoseconds pushed = monotonicNow();
    pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    EXPECT_TRUE(events().empty());
    const Nanoseconds stoodAt = platform.now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(platform.now(), stoodAt) << "the clock ran while paused";

    // Black, but for the word and its hint in the overlay's colours; nothing of the swatches.
    const std::optional<Shown> paused = shownPixels();
    ASSERT_TRUE(paused);
    int white = 0;
    int grey = 0;
    int other = 0;
    for (const std::uint32_t pixel : paused->pixels) {
        white += pixel == overlayTextColour ? 1 : 0;
        grey += pixel == overlayHintColour ? 1 : 0;
        other += pixel != overlayTextColour && pixel != overlayHintColour &&
                         pixel != overlayBackgroundColour
                     ? 1
                     : 0;
    }
    EXPECT_EQ(other, 0) << "the picture shows through the pause";
    EXPECT_GT(white, 300) << "no \"Paused\"";
    EXPECT_GT(grey, 100) << "no hint";

    // A frame presented while paused stays hidden too, and is what comes back.
    platform.present(swatches.frame());
    EXPECT_EQ(shownPixels()->pixels, paused->pixels);

    pushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    const std::vector<InputEvent> after = events();
    const Nanoseconds wentOn = monotonicNow();
    ASSERT_EQ(after.size(), 1u) << "the key that ended the pause reached the program";
    EXPECT_EQ(after.front().kind, InputKind::PauseEnded);
    EXPECT_GE(after.front().pausedFor, 300 * ms);
    EXPECT_LE(after.front().pausedFor, wentOn - pushed);
    EXPECT_LT(platform.now() - stoodAt, wentOn - pushed - 300 * ms + ms)
        << "the clock counted the pause";
    EXPECT_EQ(shownPixels()->pixels, before->pixels) << "the picture did not come back as it was";
    EXPECT_TRUE(events().empty());
}

// The Pause key pressed again goes on as well; each pause is its own event, in order.
TEST_F(SdlPauseTest, EachPauseEndsInAnEventOfItsOwn) {
    platform.present(swatches.frame());
    for (const int milliseconds : {120, 40}) {
        pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
        EXPECT_TRUE(events().empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
        const std::vector<InputEvent> ended = events();
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended.front().kind, InputKind::PauseEnded);
        EXPECT_GE(ended.front().pausedFor, milliseconds * ms);
    }
}

}  // namespace
}  // namespace pinwheel::testing
