#pragma once

// SDL's key and text events as the program's key presses. Printable characters come from text
// input (so the keyboard layout and dead keys work), everything else from key-down events.

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <span>

#include "platform/platform.h"

namespace pinwheel::sdl {

// The key press of a key going down that types no character of its own: Enter, Esc,
// Backspace, Tab, Ctrl+letter, Ctrl+\ and Ctrl+], Alt+letter, and the keys known by a PC scan code
// (arrows, Home, End, PgUp, PgDn, Ins, Del, F-keys, with their Shift, Ctrl and Alt variants).
// Nothing for the rest.
std::optional<KeyPress> keyFromKeyDown(SDL_Scancode scancode, SDL_Keycode keycode,
                                       std::uint16_t modifiers);

// Alt with a letter key comes as character 0 and the letter key's scan code; the text the same
// key may type as well is not the program's.
bool isAltLetter(SDL_Scancode scancode, std::uint16_t modifiers);

// The machine's own keys, which never reach the program. Alt+Enter and F11 switch full screen.
bool togglesFullScreen(SDL_Keycode keycode, std::uint16_t modifiers);
// Pause (Ctrl+Pause, Break, too) stops the machine and the next key goes on, as on the PC, where
// the key put nothing in the key buffer either.
bool isPauseKey(SDL_Scancode scancode);
// Scroll Lock, which put nothing in the PC's key buffer, and a keyboard's own mute key where the
// desktop leaves it to the program, mute the speaker and sound it again.
bool isMuteKey(SDL_Scancode scancode);
// Shift, Ctrl, Alt and the logo keys alone: they end no pause (Alt+Tab goes to another window).
bool isModifierKey(SDL_Scancode scancode);

// Typed UTF-8 text as code page 437 key presses, into `out`; characters without a code page 437
// byte, and malformed bytes, are dropped. Answers how many were written.
std::size_t keysFromText(const char* utf8, std::span<KeyPress> out);

}  // namespace pinwheel::sdl
