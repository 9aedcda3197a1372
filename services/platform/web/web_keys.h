#pragma once

// The page's key-down events as the program's key presses, as the desktop window gives them:
// a key that types a character gives its code page 437 code, the keys without one give 0 and the
// PC scan code, Ctrl+letter gives the control character. The event's `key` (what the key means
// in the player's layout) decides, and its `code` (where the key sits) only for Alt+letter.

#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace pinwheel::web {

struct PageKey {
    std::string_view key;   // "a", "A", "ArrowUp", "Enter", " " …
    std::string_view code;  // "KeyA", "Numpad8", "Enter" …
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// What the program gets for the key going down; nothing for keys it never sees (modifiers
// alone, dead keys, characters outside code page 437, the full-screen keys).
std::optional<KeyPress> keyFromPage(const PageKey& key);

// Alt+Enter and F11 switch full screen; they never reach the program.
bool togglesFullScreen(const PageKey& key);

// Keys the browser keeps for itself even while the page reads them (reload, developer tools).
bool leftToBrowser(const PageKey& key);

// The Pause key, the machine's own: it stops the machine and goes on.
bool isPauseKey(const PageKey& key);

// A modifier (Shift, Ctrl, Alt, AltGr, Meta) going down alone.
bool isModifierKey(const PageKey& key);

}  // namespace pinwheel::web
