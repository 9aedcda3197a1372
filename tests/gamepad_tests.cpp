// Gamepads on the real SDL platform, through SDL's virtual joystick (a game controller as SDL
// sees a plugged-in pad): plugged in while the program runs, each button as its key, held Back
// as Esc, unplugged; then the game itself played with one: a move, a turn, Enter, and in the
// high-score table the picture chosen and the name entry ended with Start. SDL's dummy video
// driver stands in for a display, so the tests need none.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game.h"
#include "machine/machine.h"
#include "machine/program_entry.h"
#include "platform/key_codes.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;
// Beyond this the platform has surely read a pad that was plugged in or pressed (it reads them
// at each pump of its events, a few milliseconds apart).
constexpr Nanoseconds padSettles = 500 * ms;

// SDL looks at these when the platform starts it.
void useNoDisplay(const std::filesystem::path& settingsHome) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy window never has the keyboard's focus, without which SDL holds back the pads.
    ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ::setenv("XDG_CONFIG_HOME", settingsHome.c_str(), 1);
}

// A pad in the standard layout as SDL's virtual joystick, its buttons and axes set by the test,
// or by a script that SDL runs each time the platform reads the pads.
class VirtualPad {
  public:
    VirtualPad() {
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        description.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        description.name = "test pad";
        description.userdata = this;
        description.Update = &VirtualPad::update;
        index_ = SDL_JoystickAttachVirtualEx(&description);
        if (index_ >= 0) {
            joystick_ = SDL_JoystickOpen(index_);
        }
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void setStick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    }
    void unplug() {
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
            joystick_ = nullptr;
            SDL_JoystickDetachVirtual(index_);
        }
    }

    // Each step holds the buttons given (all others up) once its condition holds, and for at
    // least one read of the pad; then the next step's condition is looked at.
    struct Step {
        std::vector<SDL_GameControllerButton> held;
        std::function<bool()> when = [] { return true; };
    };
    void script(std::vector<Step> steps) { steps_ = std::move(steps); }
    bool scriptDone() const { return next_ >= steps_.size(); }

  private:
    // A script that has not come to its end by then gives up: it closes the window, so that the
    // program ends (and the test fails) rather than waiting for ever.
    static constexpr Uint64 scriptTimeoutMs = 30'000;

    static void SDLCALL update(void* pad) { static_cast<VirtualPad*>(pad)->play(); }
    // The platform must have the pad open for what it does to reach it.
    bool openedByThePlatform() const {
        return SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick_)) != nullptr;
    }
    void play() {
        if (scriptDone() || !openedByThePlatform()) {
            return;
        }
        if (startedMs_ == 0) {
            startedMs_ = SDL_GetTicks64();
        } else if (SDL_GetTicks64() - startedMs_ > scriptTimeoutMs) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return;
        }
        if (!steps_[next_].when()) {
            return;
        }
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
            SDL_JoystickSetVirtualButton(joystick_, button, 0);
        }
        for (const SDL_GameControllerButton button : steps_[next_].held) {
            SDL_JoystickSetVirtualButton(joystick_, button, 1);
        }
        ++next_;
    }

    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    Uint64 startedMs_ = 0;
};

// The platform's events until `until` on its clock: the keys that came, as key texts.
std::vector<std::string> keysUntil(Platform& platform, Nanoseconds until) {
    std::vector<std::string> keys;
    while (platform.now() < until) {
        platform.sleepUntil(until, WakeOn::DeadlineOrInput);
        InputEvent event;
        while (platform.nextEvent(event)) {
            if (event.kind == InputKind::Key) {
                keys.push_back(event.key.character != 0
                                   ? std::string(1, static_cast<char>(event.key.character))
                                   : std::string{'\0', static_cast<char>(event.key.scanCode)});
            }
        }
    }
    return keys;
}

const std::string up{'\0', static_cast<char>(keys::scan::up)};
const std::string down{'\0', static_cast<char>(keys::scan::down)};
const std::string left{'\0', static_cast<char>(keys::scan::left)};
const std::string right{'\0', static_cast<char>(keys::scan::right)};
const std::string space(1, static_cast<char>(keys::space));
const std::string enter(1, static_cast<char>(keys::enter));
const std::string escape(1, static_cast<char>(keys::escape));

class GamepadPlatformTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    bool ready = [this] {
        useNoDisplay(scratch.path());
        return true;
    }();
    Platform platform;
};

TEST_F(GamepadPlatformTest, APadPluggedInWhileRunningGivesItsKeys) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    EXPECT_EQ(keysUntil(platform, platform.now() + padSettles), std::vector<std::string>{});

    const std::array<std::pair<SDL_GameControllerButton, std::string>, 7> buttons = {{
        {SDL_CONTROLLER_BUTTON_DPAD_UP, up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right},
        {SDL_CONTROLLER_BUTTON_A, space},
        {SDL_CONTROLLER_BUTTON_B, enter},
        {SDL_CONTROLLER_BUTTON_START, enter},
    }};
    for (const auto& [button, key] : buttons) {
        pad.set(button, true);
        const std::vector<std::string> pressed = keysUntil(platform, platform.now() + 100 * ms);
        pad.set(button, false);
        EXPECT_EQ(pressed, std::vector<std::string>{key})
            << SDL_GameControllerGetStringForButton(button);
        keysUntil(platform, platform.now() + 50 * ms);
    }
    pad.setStick(-32'000, 0);
    EXPECT_EQ(keysUntil(platform, platform.now() + 100 * ms), std::vector<std::string>{left});
    pad.setStick(0, 0);
    EXPECT_EQ(keysUntil(platform, platform.now() + 100 * ms), std::vector<std::string>{});
}

TEST_F(GamepadPlatformTest, BackHeldForASecondIsEscAndAnUnpluggedPadLetsGo) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    keysUntil(platform, platform.now() + padSettles);
    pad.set(SDL_CONTROLLER_BUTTON_BACK, true);
    const Nanoseconds pressed = platform.now();
    EXPECT_EQ(keysUntil(platform, pressed + 900 * ms), std::vector<std::string>{});
    EXPECT_EQ(keysUntil(platform, pressed + 1'500 * ms), std::vector<std::string>{escape});
    pad.set(SDL_CONTROLLER_BUTTON_BACK, false);

    // Right held repeats; unplugged, it repeats no more.
    pad.set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    const std::vector<std::string> held = keysUntil(platform, platform.now() + 800 * ms);
    EXPECT_GE(held.size(), 2u) << "the first press and a repeat";
    pad.unplug();
    keysUntil(platform, platform.now() + 50 * ms);
    EXPECT_EQ(keysUntil(platform, platform.now() + 600 * ms), std::vector<std::string>{});
}

// The game on the SDL platform, its screen and tables laid out as its start-up leaves them
// (without the calibration, which takes a second of real time, and the logo), a 5 × 5 block of
// known tiles on the board.
class GamepadGameTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    bool ready = [this] {
        useNoDisplay(scratch.path());
        for (const auto& entry : std::filesystem::directory_iterator(PINWHEEL_DATA_DIR)) {
            std::filesystem::copy_file(entry.path(), scratch.path() / entry.path().filename());
        }
        return true;
    }();
    Platform platform;
    Machine machine{platform};
    std::unique_ptr<game::Game> owned = std::make_unique<game::Game>(machine);
    game::Game& game = *owned;
    game::GameState& state = game.state;
    VirtualPad pad;

    void prepareScreen(float turnLength) {
        state.keyUp = up;
        state.keyDown = down;
        state.keyLeft = left;
        state.keyRight = right;
        state.turnLength = turnLength;
        machine.setScreenMode(13);
        machine.loadPalette("palette.pal");
        game.showBackdrop();
        game.captureBackdrop();
        game.loadTilePictures();
        for (int y = 6; y <= game::lastRow; ++y) {
            for (int x = game::firstColumn; x < game::firstColumn + 5; ++x) {
                state.board(x, y) = static_cast<float>((x + 3 * y) % 4 + 1);
                game.drawCell(x, y);
            }
        }
    }
};

TEST_F(GamepadGameTest, MovesTurnsAndEndsATurn) {
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    prepareScreen(5'000);  // about 20 s of turn, ended long before by the pad
    state.cursorX = 3;
    state.cursorY = 7;
    game.startTurn();
    const std::array<float, 4> before = {state.board(4, 7), state.board(5, 7), state.board(4, 8),
                                         state.board(5, 8)};
    bool turned = false;
    pad.script({
        {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
        {{}, [&] { return state.cursorX == 4; }},
        {{SDL_CONTROLLER_BUTTON_A}},
        {{},
         [&] {
             turned = state.board(4, 7) != before[0];
             return turned;
         }},
        {{SDL_CONTROLLER_BUTTON_B}},
    });
    const Nanoseconds start = platform.now();
    const int status = runProgram(machine, [&] { game.playerPhase(); });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(pad.scriptDone());
    EXPECT_EQ(state.cursorX, 4);
    EXPECT_EQ(state.cursorY, 7);
    // One place counter-clockwise: top left takes top right's, top right bottom right's, ...
    EXPECT_TRUE(turned);
    EXPECT_EQ(state.board(4, 7), before[1]);
    EXPECT_EQ(state.board(5, 7), before[3]);
    EXPECT_EQ(state.board(5, 8), before[2]);
    EXPECT_EQ(state.board(4, 8), before[0]);
    EXPECT_GE(state.turnClock, state.turnLength);
    EXPECT_LT(platform.now() - start, 15 * nanosecondsPerSecond) << "Enter ended the turn";
}

TEST_F(GamepadGameTest, BackHeldEndsTheGameInATurn) {
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    prepareScreen(5'000);
    game.startTurn();
    pad.script({{{SDL_CONTROLLER_BUTTON_BACK}}});
    const Nanoseconds start = platform.now();
    const int status = runProgram(machine, [&] { game.playerPhase(); });
    EXPECT_EQ(status, 0);
    EXPECT_LT(state.turnClock, state.turnLength) << "Esc, not the end of the turn";
    EXPECT_GE(platform.now() - start, nanosecondsPerSecond) << "Back was held a second";
}

TEST_F(GamepadGameTest, ChoosesThePictureAndEndsTheNameWithStart) {
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    prepareScreen(5'000);
    state.score = 900'000;  // first place
    state.level = 4;
    // Right for the second picture, Start to take it, Start to end the name as it is (empty),
    // and the south button for the key after the table.
    pad.script({
        {{}, [&] { return state.newRank == 1; }},
        {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
        {{}},
        {{SDL_CONTROLLER_BUTTON_START}},
        {{}, [&] { return state.pictureChosen == 1; }},
        {{SDL_CONTROLLER_BUTTON_START}},
        {{}},
        {{SDL_CONTROLLER_BUTTON_A}},
    });
    const int status = runProgram(machine, [&] { game.showHighScores(); });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(pad.scriptDone());
    EXPECT_TRUE(readFileBytes("hscore.sco").starts_with("2,\"\",900000,4\r\n"))
        << readFileBytes("hscore.sco");
}

}  // namespace
}  // namespace pinwheel::testing
