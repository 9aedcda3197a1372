// When the machine stands still (platform/pause_state.h), and the "Paused" drawn over the
// picture meanwhile (platform/pause_overlay.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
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

std::string play(FocusPause setting, const std::vector<Happening>& happenings) {
    PauseState pause(setting);
    std::string seen;
    for (const Happening happening : happenings) {
        switch (happening) {
            case Happening::PauseKey:
                pause.pauseKey();
                break;
            case Happening::Key:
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
// has; each output pixel then shows which colour is on top there.
struct Painted {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

constexpr std::uint32_t picture = 0x123456;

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
                out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(outputWidth) +
                           static_cast<std::size_t>(x)] = rect.colour;
            }
        }
    }
    return out;
}

struct Box {
    int outputWidth;
    int outputHeight;
    int x;
    int y;
    int width;
    int height;
};

// At each pixel of the 320 × 200 picture (the first output pixel of it, its edges rounded down as
// the overlay's are), in a box of any size: the word's pixels
// white exactly where the PC's glyphs have them, the panel dark around them with its light edge,
// and the picture untouched outside the panel.
TEST(PauseOverlay, ShowsTheWordInThePcsGlyphsOnAPanelInTheMiddleOfThePicture) {
    const std::vector<Box> boxes = {{320, 200, 0, 0, 320, 200},   {960, 720, 0, 0, 960, 720},
                                    {1024, 768, 0, 0, 1024, 768}, {1920, 1080, 240, 0, 1440, 1080},
                                    {900, 700, 0, 12, 900, 675},  {333, 250, 0, 0, 333, 250}};
    const OverlayRect panel = pausePanelOnPicture();
    EXPECT_EQ(panel.x + panel.width / 2, overlayPictureWidth / 2);
    EXPECT_EQ(panel.y + panel.height / 2, overlayPictureHeight / 2);
    const int textX = panel.x + overlayMargin;
    const int textY = panel.y + overlayMargin;
    const int textWidth = static_cast<int>(std::strlen(pausedText)) * 8 * overlayGlyphScale;
    for (const Box& box : boxes) {
        SCOPED_TRACE(::testing::Message() << box.width << " x " << box.height);
        const Painted out =
            paint(box.outputWidth, box.outputHeight, box.x, box.y, box.width, box.height);
        int wrong = 0;
        for (int py = 0; py < overlayPictureHeight; ++py) {
            for (int px = 0; px < overlayPictureWidth; ++px) {
                const int x = box.x + px * box.width / overlayPictureWidth;
                const int y = box.y + py * box.height / overlayPictureHeight;
                if (x == box.x + (px + 1) * box.width / overlayPictureWidth ||
                    y == box.y + (py + 1) * box.height / overlayPictureHeight) {
                    continue;  // a box smaller than the picture leaves out some of its pixels
                }
                const bool inPanel = px >= panel.x && px < panel.x + panel.width && py >= panel.y &&
                                     py < panel.y + panel.height;
                const bool onEdge = inPanel &&
                                    (px == panel.x + 1 || px == panel.x + panel.width - 2 ||
                                     py == panel.y + 1 || py == panel.y + panel.height - 2) &&
                                    px > panel.x && px < panel.x + panel.width - 1 &&
                                    py > panel.y && py < panel.y + panel.height - 1;
                std::uint32_t wanted = inPanel ? overlayPanelColour : picture;
                if (onEdge) {
                    wanted = overlayEdgeColour;
                }
                const int tx = px - textX;
                const int ty = py - textY;
                if (tx >= 0 && tx < textWidth && ty >= 0 && ty < 8 * overlayGlyphScale) {
                    const int column = tx / overlayGlyphScale;
                    const auto code = static_cast<std::uint8_t>(pausedText[column / 8]);
                    const bool set =
                        (glyph(code)[ty / overlayGlyphScale] & (0x80 >> column % 8)) != 0;
                    wanted = set ? overlayTextColour : overlayPanelColour;
                }
                EXPECT_EQ(pauseOverlayColourAt(px, py).value_or(picture), wanted)
                    << px << ", " << py;
                if (out.at(x, y) != wanted && wrong++ < 5) {
                    ADD_FAILURE() << "picture pixel " << px << ", " << py << ": " << std::hex
                                  << out.at(x, y) << " rather than " << wanted;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace pinwheel::testing
