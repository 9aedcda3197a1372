#!/usr/bin/env bash
# How often the game wakes while it waits for its logo program: the voluntary context switches
# (/proc/PID/status) of the game and of the logo program over 5 s of the logo's drawing and over
# 5 s of the title picture's wait for the space bar, on the real programs under an Xvfb of their
# own. The logo is passed with a key once drawn (after LOGO_SECONDS, 12 by default).
#
# bench/waiting_game_wakeups.sh GAME DATA_DIR [LOGO_SECONDS]
# e.g. bench/waiting_game_wakeups.sh build/game data

set -u
game=$(realpath "$1")
data=$(realpath "$2")
logo_seconds=${3:-12}
here=$(dirname "$(realpath "$0")")
measured_seconds=5

work=$(mktemp -d)
cd "$work" || exit 1
. "$here/../tests/window/xvfb_session.sh"
require_tools waiting_game_wakeups Xvfb xdotool
game_pid=""
end_on_exit game_pid
trap 'end_session; rm -rf "$work"' EXIT
start_xvfb
cp "$data"/* .

"$game" > game.out 2>&1 &
game_pid=$!
prelude_pid=""
for _ in $(seq 1 100); do
    prelude_pid=$(ps -o pid= --ppid "$game_pid" | tr -d ' ')
    [ -n "$prelude_pid" ] && break
    sleep 0.1
done
[ -n "$prelude_pid" ] || { echo "the game started no logo program" >&2; exit 1; }
started=$SECONDS

switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
# count WHAT: the switches of both programs over the next measured_seconds.
count() {
    local game_before prelude_before
    game_before=$(switches "$game_pid")
    prelude_before=$(switches "$prelude_pid")
    sleep "$measured_seconds"
    printf '%-32s the game %5d, the logo program %5d voluntary context switches in %d s\n' \
        "$1:" $(($(switches "$game_pid") - game_before)) \
        $(($(switches "$prelude_pid") - prelude_before)) "$measured_seconds"
}

sleep 1
count "the logo's drawing"
sleep $((logo_seconds - (SECONDS - started)))
window=$(xdotool search --onlyvisible --pid "$prelude_pid" 2> /dev/null | head -n 1)
[ -n "$window" ] || { echo "the logo program shows no window" >&2; exit 1; }
xdotool windowfocus --sync "$window" key x
sleep 1
count "the title picture's wait"
