#pragma once

// Keys typed in the terminal the program was started from, for the time no window is open (so
// that a prompt printed there can be answered there). The terminal is switched to raw input on
// first use and given back at the end, also when the process exits without an orderly end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/key_queue.h"
#include "platform/platform.h"

namespace pinwheel::sdl {

// Decodes the bytes of one read: characters (UTF-8, as code page 437), control keys, and the
// escape sequences of arrows, Home, End, PgUp, PgDn, Ins, Del and F-keys. A lone Esc is Esc;
// unknown sequences and characters outside code page 437 are dropped. Answers how many keys
// were written to `out`.
std::size_t decodeTerminalBytes(std::span<const std::uint8_t> bytes, std::span<KeyPress> out);

class TerminalInput {
  public:
    TerminalInput() = default;
    ~TerminalInput() { restore(); }
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // Whether standard input is a terminal this process may read (it runs in the foreground).
    bool usable() const;
    // The next key typed, if one is waiting; never waits.
    bool next(KeyPress& key);
    // Whether a key may be waiting: a decoded one, or bytes still to read.
    bool waiting();
    // Sleeps for `duration`, or less when bytes arrive meanwhile, or `alsoWakeOn` (a descriptor;
    // -1 for none) becomes readable.
    void waitFor(Nanoseconds duration, int alsoWakeOn);
    // Gives the terminal its own settings back, dropping what was typed and not read; reading
    // switches it to raw input again.
    void restore();

  private:
    void enterRawMode();
    void readAvailable();

    bool ended_ = false;           // the terminal hung up
    bool polledReadable_ = false;  // the read being made follows a poll that said "readable"
    static constexpr std::size_t pendingCapacity = 64;
    KeyQueue<pendingCapacity> pending_;
};

}  // namespace pinwheel::sdl
