#pragma once

// A gamepad in the standard layout as the keys it stands for. The d-pad and the left stick are
// the arrow keys, repeating while held as a PC keyboard's keys repeat; the south face button is
// the space bar (and so what any key wait takes), the east face button and Start are Enter, and
// Back held for a second is Esc. A name is typed on a keyboard; Start, being Enter, ends it.
//
// The rules alone, on the platform's clock, for every platform that reads gamepads: it passes on
// what the pad did and asks for the keys that holding it gives as the time comes.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace pinwheel {

enum class PadButton { Up, Down, Left, Right, South, East, Start, Back };

inline constexpr std::size_t padButtonCount = 8;

// A held arrow repeats after this long, then this often: the PC keyboard's own rate.
inline constexpr Nanoseconds padRepeatDelay = 500 * nanosecondsPerMillisecond;
inline constexpr Nanoseconds padRepeatInterval = nanosecondsPerSecond * 10 / 109;  // 10.9 a second
// Back gives Esc once it has been held this long (a touch of it does nothing).
inline constexpr Nanoseconds padBackHold = nanosecondsPerSecond;

class GamepadKeys {
  public:
    // The key a button going down gives at once, if any.
    std::optional<KeyPress> press(PadButton button, Nanoseconds at);
    void release(PadButton button);
    // The left stick, each axis from -1 (left, up) to 1. The stick points one way at a time: the
    // axis furthest out, once it is past half way, and until it comes back within a third.
    // Answers the key a new direction gives at once.
    std::optional<KeyPress> moveStick(double x, double y, Nanoseconds at);

    // The next key that holding gives by `now` (a repeat of the arrow held, or Back's Esc);
    // none when nothing is due yet. Ask again until none comes: each answer is one key.
    std::optional<KeyPress> due(Nanoseconds now);
    // When the next key of holding is due; nothing when none will come without a change.
    std::optional<Nanoseconds> nextDue() const;

    // Everything let go (the pad was unplugged).
    void releaseAll();

  private:
    enum class Direction { None, Up, Down, Left, Right };

    static std::optional<KeyPress> keyOf(Direction direction);
    std::optional<KeyPress> startRepeat(Direction direction, Nanoseconds at);
    void stopRepeatOf(Direction direction);
    bool held(Direction direction) const;

    std::array<bool, padButtonCount> down_{};
    Direction stick_ = Direction::None;
    Direction repeating_ = Direction::None;  // the arrow pressed last, while it is held
    Nanoseconds nextRepeat_ = 0;
    std::optional<Nanoseconds> backDueAt_;
};

}  // namespace pinwheel
