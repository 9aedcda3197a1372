/*
 * Translates SDL's key and text events into the codes a PC keyboard gives. The key presses built
 * here hold either a character code and 0, or 0 and a scan code for a key that has no character.
 * keyFromKeyDown() answers for special keys and for Ctrl and Alt combinations; plain characters
 * give nothing there and come through keysFromText(). The remaining functions pick out keys with a
 * use of their own. No state is kept between calls, so the modifiers come in with each one.
 */
#include "platform/sdl/sdl_keys.h"

#include <array>
#include <cstring>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/pc_scan_codes.h"
#include "platform/utf8.h"

namespace pinwheel::sdl {

namespace {

// Stands beside a character code of 0, which tells Shift+Tab from plain Tab.
constexpr std::uint8_t shiftTabScanCode = 15;

struct WindowKey {
    SDL_Scancode scancode;
    PcKey key;
};

// F11 is missing: it switches full screen.
constexpr std::array<WindowKey, 21> windowKeys = {{
    {SDL_SCANCODE_UP, PcKey::Up},         {SDL_SCANCODE_DOWN, PcKey::Down},
    {SDL_SCANCODE_LEFT, PcKey::Left},     {SDL_SCANCODE_RIGHT, PcKey::Right},
    {SDL_SCANCODE_HOME, PcKey::Home},     {SDL_SCANCODE_END, PcKey::End},
    {SDL_SCANCODE_PAGEUP, PcKey::PageUp}, {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown},
    {SDL_SCANCODE_INSERT, PcKey::Insert}, {SDL_SCANCODE_DELETE, PcKey::Delete},
    {SDL_SCANCODE_F1, PcKey::F1},         {SDL_SCANCODE_F2, PcKey::F2},
    {SDL_SCANCODE_F3, PcKey::F3},         {SDL_SCANCODE_F4, PcKey::F4},
    {SDL_SCANCODE_F5, PcKey::F5},         {SDL_SCANCODE_F6, PcKey::F6},
    {SDL_SCANCODE_F7, PcKey::F7},         {SDL_SCANCODE_F8, PcKey::F8},
    {SDL_SCANCODE_F9, PcKey::F9},         {SDL_SCANCODE_F10, PcKey::F10},
    {SDL_SCANCODE_F12, PcKey::F12},
}};

// With NumLock off the keypad's digit keys are the navigation keys they are labelled with; with
// it on they type digits, which come as text.
constexpr std::array<WindowKey, 10> keypadKeys = {{
    {SDL_SCANCODE_KP_8, PcKey::Up},
    {SDL_SCANCODE_KP_2, PcKey::Down},
    {SDL_SCANCODE_KP_4, PcKey::Left},
    {SDL_SCANCODE_KP_6, PcKey::Right},
    {SDL_SCANCODE_KP_7, PcKey::Home},
    {SDL_SCANCODE_KP_1, PcKey::End},
    {SDL_SCANCODE_KP_9, PcKey::PageUp},
    {SDL_SCANCODE_KP_3, PcKey::PageDown},
    {SDL_SCANCODE_KP_0, PcKey::Insert},
    {SDL_SCANCODE_KP_PERIOD, PcKey::Delete},
}};

// The PC scan codes of the letter keys A..Z: the key's place on the board, not its letter.
constexpr std::array<std::uint8_t, 26> letterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

// Ctrl with these keys types the control characters 28 and 29.
constexpr std::uint8_t ctrlBackslashCode = 28;
constexpr std::uint8_t ctrlRightBracketCode = 29;

// One modifier wins where several are held, Alt before Ctrl before Shift: Ctrl+Shift+F1 counts as
// Ctrl+F1. Either side's key will do.
Modifier modifierOf(std::uint16_t modifiers) {
    if ((modifiers & KMOD_ALT) != 0) {
        return Modifier::Alt;
    }
    if ((modifiers & KMOD_CTRL) != 0) {
        return Modifier::Ctrl;
    }
    if ((modifiers & KMOD_SHIFT) != 0) {
        return Modifier::Shift;
    }
    return Modifier::None;
}

// The keys in windowKeys answer whatever NumLock says. Keypad 8 is Up with NumLock off and nothing
// with it on, when its digit comes as text.
std::optional<PcKey> pcKeyOf(SDL_Scancode scancode, std::uint16_t modifiers) {
    for (const WindowKey& key : windowKeys) {
        if (key.scancode == scancode) {
            return key.key;
        }
    }
    if ((modifiers & KMOD_NUM) == 0) {
        for (const WindowKey& key : keypadKeys) {
            if (key.scancode == scancode) {
                return key.key;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// The order of the checks decides: the switch goes first and looks only at Shift, for Tab, so
// Ctrl+Enter is a plain Enter. Alt+Enter is one too, so a caller that wants it for full screen
// must ask togglesFullScreen() first.
std::optional<KeyPress> keyFromKeyDown(SDL_Scancode scancode, SDL_Keycode keycode,
                                       std::uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER:
            return KeyPress{keys::enter, 0};
        case SDL_SCANCODE_ESCAPE:
            return KeyPress{keys::escape, 0};
        case SDL_SCANCODE_BACKSPACE:
            return KeyPress{keys::backspace, 0};
        case SDL_SCANCODE_TAB:
            if ((modifiers & KMOD_SHIFT) != 0) {
                return KeyPress{0, shiftTabScanCode};
            }
            return KeyPress{keys::tab, 0};
        default:
            break;
    }
    // Letters by the layout's key, so Ctrl+A is where the layout puts A.
    if (ctrl && !alt && keycode >= SDLK_a && keycode <= SDLK_z) {
        // The ASCII control characters: Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26.
        return KeyPress{static_cast<std::uint8_t>(keycode - SDLK_a + 1), 0};
    }
    if (ctrl && !alt && keycode == SDLK_BACKSLASH) {
        return KeyPress{ctrlBackslashCode, 0};
    }
    if (ctrl && !alt && keycode == SDLK_RIGHTBRACKET) {
        return KeyPress{ctrlRightBracketCode, 0};
    }
    if (isAltLetter(scancode, modifiers)) {
        // isAltLetter() has checked the range, so the index lies within 0 to 25. Alt+A takes entry
        // 0, scan code 30; Alt+P takes entry 15, scan code 25.
        return KeyPress{0, letterScanCodes[scancode - SDL_SCANCODE_A]};
    }
    if (const std::optional<PcKey> key = pcKeyOf(scancode, modifiers)) {
        return pcKeyPress(*key, modifierOf(modifiers));
    }
    // Plain letters and digits end here, which is no failure: their characters come as text.
    return std::nullopt;
}

bool isAltLetter(SDL_Scancode scancode, std::uint16_t modifiers) {
    // Left Alt only: the right one is AltGr on many layouts, which types characters.
    const bool leftAlt = (modifiers & KMOD_LALT) != 0 && (modifiers & KMOD_CTRL) == 0;
    // Goes by the key's place, not the layout's letter as Ctrl does. SDL numbers A to Z in a row,
    // so two bounds are enough, and keyFromKeyDown() relies on them for its table index.
    return leftAlt && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
}

bool togglesFullScreen(SDL_Keycode keycode, std::uint16_t modifiers) {
    if (keycode == SDLK_F11) {
        return true;
    }
    // Either Alt will do here, unlike in isAltLetter(), as Enter types no AltGr character. F11
    // needs no modifier and ignores those held.
    const bool enter =
        keycode == SDLK_RETURN || keycode == SDLK_RETURN2 || keycode == SDLK_KP_ENTER;
    return enter && (modifiers & KMOD_ALT) != 0;
}

bool isPauseKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_PAUSE;
}

bool isMuteKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_SCROLLLOCK || scancode == SDL_SCANCODE_MUTE ||
           scancode == SDL_SCANCODE_AUDIOMUTE;
}

// SDL numbers these eight in a row: left Ctrl, Shift, Alt and GUI, then the same on the right.
// Caps Lock and NumLock lie outside the range.
bool isModifierKey(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI;
}

// `utf8` must end with a zero byte. Characters beyond the room in `out` are dropped, and the
// answer is how many entries were filled, 0 for an empty text.
std::size_t keysFromText(const char* utf8, std::span<KeyPress> out) {
    std::size_t count = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = text + std::strlen(utf8);
    while (text != end && count < out.size()) {
        // Moves `text` past the character it reads, which brings the loop to its end.
        const char32_t character = nextUtf8Character(text, end);
        const std::optional<std::uint8_t> code = unicodeToCp437(character);
        // Text input carries no control characters; those keys come as key-down events.
        if (code && *code >= 0x20) {
            // Characters with no CP437 code are left out without a gap: an "A" gives code 0x41
            // with scan code 0.
            out[count++] = KeyPress{*code, 0};
        }
    }
    return count;
}

}  // namespace pinwheel::sdl
