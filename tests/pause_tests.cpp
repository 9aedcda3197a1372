// When the machine stands still (platform/pause_state.h), and the "Paused" drawn instead of the
// picture meanwhile (platform/pause_overlay.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "case_names.h"
#include "platform/pause_overlay.h"
#include "platform/pause_state.h"
#include "text/glyphs.h"

namespace pinwheel::testing {
namespace {

// What happens, and what the machine is then: "P" paused, "-" going; a key that reaches the
// program shows as "k", one that does not as "x".
enum class Happening { PauseKey, Key, FocusGained, FocusLost, HandedAway };

// Runs the happenings through one PauseState and returns a transcript. A key adds two letters,
// whether it got through and the state after it; everything else adds only the state. {PauseKey,
// Key, Key} gives "P", "x-" and "k-", so "Px-k-".
std::string play(FocusPause setting, const std::vector<Happening>& happenings) {
    PauseState pause(setting);
    std::string seen;
    for (const Happening happening : happenings) {
        switch (happening) {
            case Happening::PauseKey:
                pause.pauseKey();
                break;
            case Happening::Key:
                // keyDown both answers and changes the state: the key that ends a pause is kept
                // from the program, yet the machine is already going when paused() is asked below,
                // hence "x-".
                seen += pause.keyDown() ? "k" : "x";
                break;
            case Happening::FocusGained:
                pause.focusGained();
                break;
            case Happening::FocusLost:
                pause.focusLost();
                break;
            case Happening::HandedAway:
                pause.focusHandedAway();
                break;
        }
        seen += pause.paused() ? "P" : "-";
    }
    return seen;
}

struct PauseCase {
    const char* name;
    FocusPause setting;
    std::vector<Happening> happenings;
    const char* wanted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PauseCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const PauseCase& c, std::ostream* out) {
    *out << c.name;
}

class PauseRules : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseRules, FollowThePauseKeyTheKeysAndTheFocus) {
    const PauseCase& c = GetParam();
    EXPECT_EQ(play(c.setting, c.happenings), c.wanted);
}

using enum Happening;

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseRules,
    ::testing::Values(
        PauseCase{
            "keys reach the program while nothing stands", FocusPause::On, {Key, Key}, "k-k-"},
        PauseCase{"Pause stops; the next key goes on and is not the program's",
                  FocusPause::On,
                  {PauseKey, Key, Key},
                  "Px-k-"},
        PauseCase{"Pause again goes on too", FocusPause::On, {PauseKey, PauseKey, Key}, "P-k-"},
        PauseCase{"losing the focus stops; getting it back goes on",
                  FocusPause::On,
                  {FocusGained, FocusLost, FocusGained, Key},
                  "-P-k-"},
        PauseCase{"without the setting the focus stops nothing",
                  FocusPause::Off,
                  {FocusGained, FocusLost, FocusGained},
                  "---"},
        PauseCase{"a window that never had the focus does not stop when it loses it",
                  FocusPause::On,
                  {FocusLost, Key},
                  "-k-"},
        PauseCase{"a window hidden for another program's does not stop",
                  FocusPause::On,
                  {FocusGained, HandedAway, FocusLost, FocusGained, FocusLost},
                  "---"
                  "-P"},
        PauseCase{"the focus coming back does not end a pause of the Pause key",
                  FocusPause::On,
                  {FocusGained, PauseKey, FocusLost, FocusGained, Key},
                  "-PPPx-"},
        PauseCase{"a key ends a pause of the focus, should one come",
                  FocusPause::On,
                  {FocusGained, FocusLost, Key},
                  "-Px-"}),
    ByCaseName{});

// The overlay painted, rectangle by rectangle, on an output filled with a colour no rectangle
// has (the picture's); each output pixel then shows which colour is on top there.
struct Painted {
    int width;
    int height;
    // Row by row from the top, without padding.
    std::vector<std::uint32_t> pixels;
    // x and y have to lie inside the output. In one 960 wide, pixel (3, 2) is at 2 * 960 + 3 =
    // 1923.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Also stands for "no overlay here" where pauseOverlayColourAt has no colour to give.
constexpr std::uint32_t picture = 0x123456;

// The box is the part of the output that the picture fills. Each rectangle is also checked to stay
// inside it, so nothing is drawn on the bars beside the picture.
Painted paint(int outputWidth, int outputHeight, int boxX, int boxY, int boxWidth, int boxHeight) {
    Painted out{outputWidth, outputHeight,
                std::vector<std::uint32_t>(
                    static_cast<std::size_t>(outputWidth) * static_cast<std::size_t>(outputHeight),
                    picture)};
    for (const OverlayRect& rect : pauseOverlay(boxX, boxY, boxWidth, boxHeight)) {
        EXPECT_GE(rect.x, boxX);
        EXPECT_GE(rect.y, boxY);
        EXPECT_LE(rect.x + rect.width, boxX + boxWidth);
        EXPECT_LE(rect.y + rect.height, boxY + boxHeight);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                // A later rectangle replaces an earlier one, so the order in which pauseOverlay
                // returns them decides which colour ends on top.
                out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(outputWidth) +
                           static_cast<std::size_t>(x)] = rect.colour;
            }
        }
    }
    return out;
}

// An output's size and where the picture lies in it. {1920, 1080, 240, 0, 1440, 1080} leaves a bar
// of 240 on either side, as 240 + 1440 + 240 = 1920.
struct Box {
    int outputWidth;
    int outputHeight;
    int x;
    int y;
    int width;
    int height;
};

// The glyph pixel of `text` at `scale` whose top left corner is (left, top) on the picture,
// at (x, y): set or not; none where (x, y) lies outside the text.
std::optional<bool> glyphAt(std::string_view text, int scale, int left, int top, int x, int y) {
    const int tx = x - left;
    const int ty = y - top;
    if (tx < 0 || ty < 0 || tx >= static_cast<int>(text.size()) * 8 * scale || ty >= 8 * scale) {
        return std::nullopt;
    }
    const int column = tx / scale;
    const auto code = static_cast<std::uint8_t>(text[static_cast<std::size_t>(column / 8)]);
    return (glyph(code)[ty / scale] & (0x80 >> column % 8)) != 0;
}

// At each pixel of the 320 × 200 picture (the first output pixel of it, its edges rounded down as
// the overlay's are), in a box of any size: nothing of the picture is left, the box is black,
// "Paused" is white at twice the glyphs' size exactly where the PC's glyphs have it, centred
// across the picture, and "Any key goes on." grey at their size below it; outside the box the
// output is the overlay's to leave.
TEST(PauseOverlay, HidesThePictureAndShowsTheWordAndItsHintInThePcsGlyphs) {
    const std::vector<Box> boxes = {{320, 200, 0, 0, 320, 200},   {960, 720, 0, 0, 960, 720},
                                    {1024, 768, 0, 0, 1024, 768}, {1920, 1080, 240, 0, 1440, 1080},
                                    {900, 700, 0, 12, 900, 675},  {333, 250, 0, 0, 333, 250}};
    const int wordLeft = (overlayPictureWidth - 6 * 8 * 2) / 2;
    const int hintLeft = (overlayPictureWidth - 16 * 8) / 2;
    constexpr int wordTop = 84;
    constexpr int hintTop = 108;  // a glyph's height below the word
    for (const Box& box : boxes) {
        SCOPED_TRACE(::testing::Message() << box.width << " x " << box.height);
        const Painted out =
            paint(box.outputWidth, box.outputHeight, box.x, box.y, box.width, box.height);
        int wrong = 0;
        int white = 0;
        int grey = 0;
        for (int py = 0; py < overlayPictureHeight; ++py) {
            for (int px = 0; px < overlayPictureWidth; ++px) {
                const int x = box.x + px * box.width / overlayPictureWidth;
                const int y = box.y + py * box.height / overlayPictureHeight;
                std::uint32_t wanted = overlayBackgroundColour;
                if (glyphAt("Paused", 2, wordLeft, wordTop, px, py).value_or(false)) {
                    wanted = overlayTextColour;
                } else if (glyphAt("Any key goes on.", 1, hintLeft, hintTop, px, py)
                               .value_or(false)) {
                    wanted = overlayHintColour;
                }
                white += wanted == overlayTextColour ? 1 : 0;
                grey += wanted == overlayHintColour ? 1 : 0;
                EXPECT_EQ(pauseOverlayColourAt(px, py), wanted) << px << ", " << py;
                if (x == box.x + (px + 1) * box.width / overlayPictureWidth ||
                    y == box.y + (py + 1) * box.height / overlayPictureHeight) {
                    continue;  // a box smaller than the picture leaves out some of its pixels
                }
                if (out.at(x, y) != wanted && wrong++ < 5) {
                    ADD_FAILURE() << "picture pixel " << px << ", " << py << ": " << std::hex
                                  << out.at(x, y) << " rather than " << wanted;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(white, 300);
        EXPECT_GT(grey, 100);
        // Every output pixel of the box is the overlay's: nothing of the picture shows through.
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x) {
                if (out.at(x, y) == picture) {
                    ADD_FAILURE() << "the picture shows at " << x << ", " << y;
                    y = box.y + box.height;
                    break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace pinwheel::testing
