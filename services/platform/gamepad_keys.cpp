/*
 * Turns gamepad buttons and stick movements into key presses, with a repeat for held directions
 * and Escape for a long hold of Back. press and moveStick answer the key that is due at once;
 * later keys come from due, which the caller polls, with nextDue telling when the next one falls.
 * Buttons and stick share one repeat slot, so a new direction from either takes it over. The class
 * reads no clock: times come from the caller and must share one time base.
 */
#include "platform/gamepad_keys.h"

#include <cmath>

#include "platform/key_codes.h"

namespace pinwheel {

namespace {

constexpr double stickPressed = 0.5;
constexpr double stickReleased = 1.0 / 3.0;

std::size_t indexOf(PadButton button) {
    return static_cast<std::size_t>(button);
}

}  // namespace

std::optional<KeyPress> GamepadKeys::press(PadButton button, Nanoseconds at) {
    if (down_[indexOf(button)]) {
        return std::nullopt;  // a pad that reports a press twice
    }
    down_[indexOf(button)] = true;
    switch (button) {
        case PadButton::Up:
            return startRepeat(Direction::Up, at);
        case PadButton::Down:
            return startRepeat(Direction::Down, at);
        case PadButton::Left:
            return startRepeat(Direction::Left, at);
        case PadButton::Right:
            return startRepeat(Direction::Right, at);
        case PadButton::South:
            return KeyPress{keys::space, 0};
        case PadButton::East:
        case PadButton::Start:
            return KeyPress{keys::enter, 0};
        case PadButton::Back:
            // Back gives no key by itself: due answers Escape once the hold has lasted
            // padBackHold, and an earlier release cancels it.
            backDueAt_ = at + padBackHold;
            return std::nullopt;
    }
    return std::nullopt;
}

void GamepadKeys::release(PadButton button) {
    // Cleared before stopRepeatOf, which asks held whether the direction is still down.
    down_[indexOf(button)] = false;
    switch (button) {
        case PadButton::Up:
            stopRepeatOf(Direction::Up);
            break;
        case PadButton::Down:
            stopRepeatOf(Direction::Down);
            break;
        case PadButton::Left:
            stopRepeatOf(Direction::Left);
            break;
        case PadButton::Right:
            stopRepeatOf(Direction::Right);
            break;
        case PadButton::Back:
            backDueAt_.reset();
            break;
        default:
            break;
    }
}

std::optional<KeyPress> GamepadKeys::moveStick(double x, double y, Nanoseconds at) {
    // On an exact diagonal the horizontal direction wins.
    const bool acrossFurther = std::fabs(x) >= std::fabs(y);
    const double furthest = acrossFurther ? std::fabs(x) : std::fabs(y);
    Direction pointed = Direction::None;
    if (acrossFurther) {
        pointed = x < 0 ? Direction::Left : Direction::Right;
    } else {
        pointed = y < 0 ? Direction::Up : Direction::Down;
    }
    Direction now = stick_;
    if (furthest >= stickPressed) {
        // Between the thresholds only the direction already taken survives. After Right, a stick
        // at (0.4, 0.1) stays Right, while (0.1, 0.4) points Down and gives None.
        now = pointed;
    } else if (furthest < stickReleased || pointed != stick_) {
        now = Direction::None;
    }
    if (now == stick_) {
        return std::nullopt;
    }
    const Direction before = stick_;
    stick_ = now;
    // stick_ already has its new value here, or held would still count the old direction. If the
    // matching button is down, the repeat goes on.
    stopRepeatOf(before);
    return now == Direction::None ? std::nullopt : startRepeat(now, at);
}

std::optional<KeyPress> GamepadKeys::startRepeat(Direction direction, Nanoseconds at) {
    // Replaces whatever was repeating; the first repeat waits padRepeatDelay, later ones
    // padRepeatInterval.
    repeating_ = direction;
    nextRepeat_ = at + padRepeatDelay;
    return keyOf(direction);
}

std::optional<KeyPress> GamepadKeys::keyOf(Direction direction) {
    switch (direction) {
        case Direction::Up:
            return KeyPress{0, keys::scan::up};
        case Direction::Down:
            return KeyPress{0, keys::scan::down};
        case Direction::Left:
            return KeyPress{0, keys::scan::left};
        case Direction::Right:
            return KeyPress{0, keys::scan::right};
        case Direction::None:
            break;
    }
    return std::nullopt;
}

bool GamepadKeys::held(Direction direction) const {
    if (stick_ == direction) {
        return true;
    }
    switch (direction) {
        case Direction::Up:
            return down_[indexOf(PadButton::Up)];
        case Direction::Down:
            return down_[indexOf(PadButton::Down)];
        case Direction::Left:
            return down_[indexOf(PadButton::Left)];
        case Direction::Right:
            return down_[indexOf(PadButton::Right)];
        case Direction::None:
            break;
    }
    return false;
}

// As on a keyboard, only the key pressed last repeats; let go, nothing repeats until the next.
void GamepadKeys::stopRepeatOf(Direction direction) {
    if (repeating_ == direction && !held(direction)) {
        repeating_ = Direction::None;
    }
}

std::optional<KeyPress> GamepadKeys::due(Nanoseconds now) {
    // The earlier of the two comes first.
    const bool repeatDue = repeating_ != Direction::None && nextRepeat_ <= now;
    const bool backDue = backDueAt_ && *backDueAt_ <= now;
    // One key per call, Escape first on a tie; the other stays due for the next call.
    if (backDue && (!repeatDue || *backDueAt_ <= nextRepeat_)) {
        backDueAt_.reset();  // once for each hold
        return KeyPress{keys::escape, 0};
    }
    if (repeatDue) {
        // Repeats missed while nobody asked (a busy host) are dropped, not sent in a burst.
        nextRepeat_ += padRepeatInterval;
        // With an interval of 50, a repeat due at 100 and asked for at 120 moves to 150, keeping
        // its rhythm; asked for at 320, it moves to 370.
        if (nextRepeat_ <= now) {
            nextRepeat_ = now + padRepeatInterval;
        }
        return keyOf(repeating_);
    }
    return std::nullopt;
}

// Empty when nothing is pending; the time may already be past if due has not been called since.
std::optional<Nanoseconds> GamepadKeys::nextDue() const {
    std::optional<Nanoseconds> next = backDueAt_;
    if (repeating_ != Direction::None && (!next || nextRepeat_ < *next)) {
        next = nextRepeat_;
    }
    return next;
}

// Gives no keys. A stick still pushed past the upper threshold counts as a new direction at the
// next moveStick and gives its key again.
void GamepadKeys::releaseAll() {
    down_.fill(false);
    stick_ = Direction::None;
    repeating_ = Direction::None;
    backDueAt_.reset();
}

}  // namespace pinwheel
