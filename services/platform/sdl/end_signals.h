#pragma once

// The signals that ask a program to end: SIGINT (Ctrl+C in its terminal), SIGTERM and SIGHUP
// (its terminal gone). Each ends the program as a closed window does, in order: its settings
// and its recording written, status 0. The handler only notes the signal, wakes whatever sleep
// the program is in (through a pipe every wait of the platform watches) and, while a child
// program runs, passes the request on to it at once, so that the child ends, and the parent
// waiting for it wakes with its end. A SIGHUP the program was started with ignored (nohup)
// stays ignored; SIGINT and SIGTERM are always taken (a script's background job is started
// with SIGINT ignored, and a Ctrl+C or a kill is meant all the same).

#include <sys/types.h>

namespace pinwheel::sdl {

// Takes the signals over from SDL, which turns only two of them into its quit event and wakes
// no sleep of ours. Called once SDL has started; again later, it does nothing.
void watchEndSignals();

// Whether one of the signals has come (it stays come).
bool endSignalCame();

// The read end of the pipe a signal writes into, for a wait to watch (readable once a signal
// has come); -1 before watchEndSignals.
int endSignalChannel();

// The child program that a signal is passed on to (as SIGTERM) while it runs; 0 for none.
void passEndSignalsTo(pid_t child);

// The child program started by this one ends when this one does, however this one ends (killed
// too): it is sent SIGTERM then. `parent` is the process that started this one, as it said; a
// parent already gone (before the request was made) ends this program at once, in order.
void endWithParent(pid_t parent);

}  // namespace pinwheel::sdl
