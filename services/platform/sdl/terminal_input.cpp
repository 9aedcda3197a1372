/*
 * Turns bytes typed in the terminal into key presses without blocking. Asking for a key takes a
 * queued one first; with the queue empty, it checks that the terminal may be used, switches it to
 * raw input, reads up to 64 bytes and queues what they decode to. The saved terminal settings
 * belong to the process, not to an object, so the object's end and the exit handler can both give
 * them back. Decoding keeps no state between reads.
 */
#include "platform/sdl/terminal_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/pc_scan_codes.h"
#include "platform/utf8.h"

namespace pinwheel::sdl {

namespace {

constexpr std::uint8_t deleteByte = 0x7F;

// The settings the terminal had before raw input; given back at the end, at exit as well.
termios savedSettings{};
bool rawModeActive = false;

void restoreSavedSettings() {
    // The flag makes a second call do nothing, so running from the destructor and again at exit is
    // harmless. TCSAFLUSH also throws away input not yet read.
    if (rawModeActive) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedSettings);
        rawModeActive = false;
    }
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
Modifier modifierOfParameter(int parameter) {
    // Only one modifier is reported, Ctrl before Alt before Shift: parameter 6 gives bits 5 (Ctrl
    // and Shift) and answers Ctrl.
    const int bits = parameter - 1;
    if ((bits & 4) != 0) {
        return Modifier::Ctrl;
    }
    if ((bits & 2) != 0) {
        return Modifier::Alt;
    }
    if ((bits & 1) != 0) {
        return Modifier::Shift;
    }
    return Modifier::None;
}

// Serves both forms of these keys: ESC O A and ESC [ A are both Up.
std::optional<PcKey> keyOfFinalLetter(std::uint8_t final) {
    switch (final) {
        case 'A':
            return PcKey::Up;
        case 'B':
            return PcKey::Down;
        case 'C':
            return PcKey::Right;
        case 'D':
            return PcKey::Left;
        case 'H':
            return PcKey::Home;
        case 'F':
            return PcKey::End;
        case 'P':
            return PcKey::F1;
        case 'Q':
            return PcKey::F2;
        case 'R':
            return PcKey::F3;
        case 'S':
            return PcKey::F4;
        default:
            return std::nullopt;
    }
}

// The number of "ESC [ n ~" sequences (VT220 and xterm, with the Linux console's 1 and 4).
std::optional<PcKey> keyOfTildeNumber(int number) {
    switch (number) {
        case 1:
        case 7:
            return PcKey::Home;
        case 2:
            return PcKey::Insert;
        case 3:
            return PcKey::Delete;
        case 4:
        case 8:
            return PcKey::End;
        case 5:
            return PcKey::PageUp;
        case 6:
            return PcKey::PageDown;
        case 11:
            return PcKey::F1;
        case 12:
            return PcKey::F2;
        case 13:
            return PcKey::F3;
        case 14:
            return PcKey::F4;
        case 15:
            return PcKey::F5;
        case 17:
            return PcKey::F6;
        case 18:
            return PcKey::F7;
        case 19:
            return PcKey::F8;
        case 20:
            return PcKey::F9;
        case 21:
            return PcKey::F10;
        case 23:
            return PcKey::F11;
        case 24:
            return PcKey::F12;
        default:
            return std::nullopt;
    }
}

// One escape sequence starting at bytes[at] (the Esc): its key, and where the next one starts.
struct Sequence {
    // Empty for an unknown or cut-off sequence, whose bytes are skipped all the same.
    std::optional<KeyPress> key;
    std::size_t next = 0;
};

// The caller has checked that a byte follows the Esc. The answer's `next` is at least two past
// `at`, so the caller's loop moves on even when no key was found.
Sequence decodeSequence(std::span<const std::uint8_t> bytes, std::size_t at) {
    const std::uint8_t introducer = bytes[at + 1];
    std::size_t position = at + 2;
    if (introducer == 'O') {  // SS3: application cursor keys and F1..F4
        if (position == bytes.size()) {
            return {std::nullopt, position};
        }
        const std::optional<PcKey> key = keyOfFinalLetter(bytes[position]);
        return {key ? std::optional(pcKeyPress(*key, Modifier::None)) : std::nullopt, position + 1};
    }
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (position + 1 < bytes.size() && bytes[position] == '[') {
        const std::uint8_t letter = bytes[position + 1];
        if (letter >= 'A' && letter <= 'E') {
            // Needs F1 to F5 to have consecutive values in PcKey: 'C' is 2 past 'A' and gives F3.
            const auto key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + (letter - 'A'));
            return {pcKeyPress(key, Modifier::None), position + 2};
        }
        return {std::nullopt, position + 2};
    }
    // CSI: numbers separated by ';', then a final byte.
    constexpr int maximumParameters = 4;
    int parameters[maximumParameters] = {0, 0, 0, 0};
    int count = 0;
    bool digitsSeen = false;
    while (position < bytes.size()) {
        const std::uint8_t byte = bytes[position];
        if (byte >= '0' && byte <= '9') {
            if (count < maximumParameters) {
                // The cap keeps a long run of digits from overflowing: at most 1000 * 10 + 9 is
                // computed. Parameters after the fourth are read past but not stored.
                parameters[count] = std::min(parameters[count] * 10 + (byte - '0'), 1000);
            }
            digitsSeen = true;
        } else if (byte == ';') {
            ++count;
            digitsSeen = false;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            break;
        } else {
            return {std::nullopt, position + 1};  // not a sequence this reader knows
        }
        ++position;
    }
    // So far `count` is the number of semicolons; this makes it the number of parameters. "1;5"
    // has one semicolon and becomes 2, while ESC [ A stays at 0 and so has no modifier.
    if (digitsSeen || count > 0) {
        ++count;
    }
    if (position == bytes.size()) {
        return {std::nullopt, position};
    }
    // ESC [ 1 ; 5 C arrives here with parameters 1 and 5 and final 'C', which is Right with Ctrl;
    // ESC [ 3 ~ is Delete.
    const std::uint8_t final = bytes[position];
    const Modifier modifier = count >= 2 ? modifierOfParameter(parameters[1]) : Modifier::None;
    const std::optional<PcKey> key =
        final == '~' ? keyOfTildeNumber(parameters[0]) : keyOfFinalLetter(final);
    return {key ? std::optional(pcKeyPress(*key, modifier)) : std::nullopt, position + 1};
}

}  // namespace

// Each pass uses up at least one byte and writes at most one key, so an `out` as long as `bytes`
// has room for everything. With a shorter one, decoding stops when it is full.
std::size_t decodeTerminalBytes(std::span<const std::uint8_t> bytes, std::span<KeyPress> out) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < bytes.size() && count < out.size()) {
        const std::uint8_t byte = bytes[at];
        if (byte == keys::escape) {
            // Any other byte after an Esc is decoded on its own: Esc followed by x gives two keys.
            if (at + 1 < bytes.size() && (bytes[at + 1] == '[' || bytes[at + 1] == 'O')) {
                const Sequence sequence = decodeSequence(bytes, at);
                if (sequence.key) {
                    out[count++] = *sequence.key;
                }
                at = sequence.next;
                continue;
            }
            out[count++] = KeyPress{keys::escape, 0};
            ++at;
            continue;
        }
        // Terminals differ in which of these bytes their Backspace key sends.
        if (byte == deleteByte || byte == keys::backspace) {
            out[count++] = KeyPress{keys::backspace, 0};
            ++at;
            continue;
        }
        // Raw input turns off the translation of CR to LF, so Enter arrives as CR; LF is what
        // Ctrl+J sends.
        if (byte == '\r' || byte == '\n') {
            out[count++] = KeyPress{keys::enter, 0};
            ++at;
            continue;
        }
        if (byte < 0x20) {
            if (byte != 0) {
                out[count++] = KeyPress{byte, 0};  // Ctrl+letter, Tab
            }
            ++at;
            continue;
        }
        const unsigned char* text = bytes.data() + at;
        const char32_t character = nextUtf8Character(text, bytes.data() + bytes.size());
        at = static_cast<std::size_t>(text - bytes.data());
        if (const std::optional<std::uint8_t> code = unicodeToCp437(character)) {
            out[count++] = KeyPress{*code, 0};
        }
    }
    return count;
}

bool TerminalInput::usable() const {
    // A background process would be stopped by a signal for reading the terminal or changing its
    // settings, hence the comparison of process groups.
    return !ended_ && isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void TerminalInput::enterRawMode() {
    // Returning when raw input is already on keeps the raw settings from being saved over the
    // terminal's own.
    if (rawModeActive || tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
        return;
    }
    // A static initialiser runs once, so switching back and forth registers a single exit handler.
    static const bool registered = [] {
        std::atexit(restoreSavedSettings);
        return true;
    }();
    static_cast<void>(registered);
    termios raw = savedSettings;
    // Keys one at a time without echo; Ctrl+C still interrupts (and ends the program in order).
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Without IXON, Ctrl+S and Ctrl+Q arrive as keys instead of stopping and resuming output.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    // With both at 0, a read returns at once even when nothing was typed.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps what was typed before the switch. On failure the flag stays false, and the
    // next read tries again.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        rawModeActive = true;
    }
}

void TerminalInput::readAvailable() {
    if (!usable()) {
        return;
    }
    enterRawMode();
    constexpr std::size_t readSize = 64;
    std::uint8_t bytes[readSize];
    const ssize_t got = read(STDIN_FILENO, bytes, readSize);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        // With VMIN 0 an empty read is normal; one that follows a poll saying "readable" is a
        // hung-up terminal, which will never type again.
        ended_ = got < 0 || polledReadable_;
        return;
    }
    if (got < 0) {
        return;
    }
    // As long as the byte buffer, since a key takes at least one byte. Both callers come here only
    // with `pending_` empty.
    KeyPress keys[readSize];
    const std::size_t decoded =
        decodeTerminalBytes(std::span(bytes, static_cast<std::size_t>(got)), keys);
    for (std::size_t i = 0; i < decoded; ++i) {
        pending_.push(keys[i]);
    }
}

bool TerminalInput::next(KeyPress& key) {
    if (pending_.empty()) {
        readAvailable();
    }
    return pending_.pop(key);
}

bool TerminalInput::waiting() {
    if (!pending_.empty()) {
        return true;
    }
    if (!usable()) {
        return false;
    }
    // Must come before the poll: in line mode the terminal counts as readable only once a whole
    // line was entered.
    enterRawMode();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) {
        return false;
    }
    // A hang-up with input still to read is not the end yet; that input is read first.
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (input.revents & POLLIN) == 0) {
        ended_ = true;
        return false;
    }
    polledReadable_ = true;
    readAvailable();
    polledReadable_ = false;
    // Bytes that decode to no key, such as an unknown sequence, leave the queue empty and answer
    // false.
    return !pending_.empty();
}

void TerminalInput::waitFor(Nanoseconds duration, int alsoWakeOn) {
    // poll skips a negative descriptor, so -1 needs no case of its own.
    std::array<pollfd, 2> channels{{{STDIN_FILENO, POLLIN, 0}, {alsoWakeOn, POLLIN, 0}}};
    const timespec timeout{static_cast<time_t>(duration / nanosecondsPerSecond),
                           static_cast<long>(duration % nanosecondsPerSecond)};
    ppoll(channels.data(), channels.size(), &timeout, nullptr);
}

void TerminalInput::restore() {
    restoreSavedSettings();
    pending_.clear();
}

}  // namespace pinwheel::sdl
