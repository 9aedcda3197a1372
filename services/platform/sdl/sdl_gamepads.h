#pragma once

// Gamepads through SDL's game controller interface, which knows most pads' buttons by their
// place in the standard layout, plugged in and out at any time; each pad's buttons become keys
// as platform/gamepad_keys.h says. SDL reads the pads only when asked: left to itself it would
// make every wait for the window's events poll each millisecond while a pad is open. So the
// platform reads them at each pump of its events, and a long wait wakes to read them often while
// a pad is open and now and then to find a new one.

#include <SDL.h>

#include <array>
#include <optional>

#include "platform/gamepad_keys.h"
#include "platform/pause_state.h"
#include "platform/platform.h"

namespace pinwheel::sdl {

class SdlGamepads {
  public:
    SdlGamepads() = default;
    ~SdlGamepads() { stop(); }
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Starts SDL's game controllers; the pads already plugged in come as events.
    void start();
    void stop();

    // Reads the pads; what changed comes as SDL events.
    void read(Nanoseconds now);
    // When the pads should be read next, and when a held button's next key is due.
    Nanoseconds nextRead() const;
    std::optional<Nanoseconds> nextKeyDue() const;

    // A game controller event: a pad plugged in or out, a button, the left stick. Answers the
    // key it gives. A button that ends a pause gives none, then or when held.
    std::optional<KeyPress> handle(const SDL_Event& event, Nanoseconds now, PauseState& pause);
    // The next key that holding a button gives by `now`.
    std::optional<KeyPress> due(Nanoseconds now);

  private:
    static constexpr std::size_t padCapacity = 4;
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        GamepadKeys keys;
        double stickX = 0.0;
        double stickY = 0.0;
    };

    Pad* padOf(SDL_JoystickID id);
    void open(int deviceIndex);
    void close(SDL_JoystickID id);
    bool anyOpen() const;

    bool started_ = false;
    std::array<Pad, padCapacity> pads_{};
    Nanoseconds lastRead_ = 0;
};

}  // namespace pinwheel::sdl
