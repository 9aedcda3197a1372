#pragma once

// When the machine stands still, for every platform with a window. The Pause key stops it and
// the next key goes on, as the PC's Pause key did: neither key reaches the program. The window
// losing the focus stops it too, where the setting allows, and getting the focus back goes on.
// While it stands, the platform's clock stands with it, so the programs never see a pause.

namespace pinwheel {

enum class FocusPause { On, Off };

class PauseState {
  public:
    explicit PauseState(FocusPause focusPause = FocusPause::On) : focusPause_(focusPause) {}

    bool paused() const { return cause_ != Cause::None; }

    // The Pause key: stops the machine, or goes on when it stands.
    void pauseKey() { cause_ = paused() ? Cause::None : Cause::Key; }
    // Any other key or button going down. Answers whether it is the program's: one that ends a
    // pause is not.
    bool keyDown() {
        if (!paused()) {
            return true;
        }
        cause_ = Cause::None;
        return false;
    }

    void focusGained() {
        hasFocus_ = true;
        if (cause_ == Cause::Focus) {
            cause_ = Cause::None;
        }
    }
    // Only a window that had the focus loses it: the focus a window never got (one just opened,
    // or shown again after another program's) stops nothing.
    void focusLost() {
        if (hasFocus_ && focusPause_ == FocusPause::On && !paused()) {
            cause_ = Cause::Focus;
        }
        hasFocus_ = false;
    }
    // The window is hidden while another program shows the picture: what its focus does meanwhile
    // is not a player's doing.
    void focusHandedAway() { hasFocus_ = false; }

  private:
    enum class Cause { None, Key, Focus };

    FocusPause focusPause_;
    Cause cause_ = Cause::None;
    bool hasFocus_ = false;
};

}  // namespace pinwheel
