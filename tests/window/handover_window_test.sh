#!/usr/bin/env bash
# The hand-over between the game and its logo program at its edges, on the real programs under
# Xvfb. A close sent as a window manager sends it (WM_DELETE_WINDOW) to the logo's window, during
# the logo and during the title picture, ends the whole program within 2 s with status 0, its
# settings written and its recording saying so ("closed" by both programs, then the game's end);
# the game's window never comes back. kill -9 of the game during the logo leaves no logo program
# behind; SIGHUP and SIGINT (which a script's background job starts with ignored) end the game as
# a close does. While the logo runs, the waiting game sleeps: its wake-ups in 3 s are counted
# (voluntary context switches) and said. The headless runner replays each closed run's recording
# to its end, agreeing with it. And with no display at all (no X, no Wayland, no
# kmsdrm) the game says so in one line and ends with status 1, before "Please wait...".
#
# handover_window_test.sh GAME HEADLESS CHECKER CLOSER DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it. Exits 77 (skipped) where Xvfb, xdotool or
# ImageMagick's import cannot be found.

set -u

game=$1
headless=$2
checker=$3
closer=$4
data=$5
work=$6
title="Pinwheel"
# What "ends at once" allows, from the close or the signal to the game's end.
end_limit_ms=2000
# A game that looked for its child 100 times a second woke about 300 times in this long.
sleep_seconds=3
most_wake_ups=15

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
begin_game_test "hand-over test" Xvfb xdotool import
settings_file=$XDG_CONFIG_HOME/pinwheel/pinwheel.conf

echo "=== no display at all"
if compgen -G "/dev/dri/card*" > /dev/null; then
    echo "skipped: this machine has a graphics device, on which kmsdrm may open"
else
    mkdir run-no-display
    cp "$data"/* run-no-display/
    started=$(date +%s%N)
    (cd run-no-display && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        PINWHEEL_RECORDINGS="$work/recordings-no-display" SDL_AUDIODRIVER=dummy "$game" \
        > "$work/no-display.out" 2> "$work/no-display.err" < /dev/null)
    status=$?
    waited_ms=$((($(date +%s%N) - started) / 1000000))
    said=$(cat no-display.err)
    echo "  status $status after $waited_ms ms; said: $said"
    [ "$status" -eq 1 ] || fail "with no display the game ended with status $status, not 1"
    [ "$(grep -c . no-display.err)" -eq 1 ] || fail "with no display, not one line: $said"
    grep -q "no display" no-display.err || fail "with no display, the line does not say so: $said"
    grep -q "desktop session" no-display.err || fail "the line does not say how to get a display"
    [ ! -s no-display.out ] || fail "with no display the game printed: $(cat no-display.out)"
    [ -z "$(ls -A recordings-no-display 2> /dev/null)" ] || fail "with no display a recording was made"
fi

headless_pictures $'20000 "x"\n' game --keys keys.txt --until 21000 --shot 20900:title.png
start_xvfb

# start NAME: the game, recorded in recordings-NAME/; the game's window in `game_window`, the
# logo program's in `logo`, its process in `prelude_pid`.
start() {
    local name=$1
    rm -f "$settings_file"
    start_in_copy "$name" SDL_AUDIODRIVER=dummy PINWHEEL_RECORDINGS="$work/recordings-$name" "$game"
    game_window=$(wait_for_window_other_than "" 20) || fail "$name: the game's window did not appear"
    logo=$(wait_for_logo_after "$game_window" 20) || fail "$name: the logo's window did not appear"
    prelude_pid=$(ps -o pid= --ppid "$game_pid" | tr -d ' ')
    [ -n "$prelude_pid" ] || fail "$name: no logo program runs"
}

# A process that has ended, or only waits to be reaped.
gone() {
    [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2> /dev/null)" = Z ]
}

# ends_in_order NAME: the game has ended at once with status 0, the logo program with it, its
# settings written, and its recording says how.
ends_in_order() {
    local name=$1 recording
    wait_for_exit game_pid 250 0.02 || fail "$name: the game did not end"
    echo "  the game ended $waited_ms ms later, status $status"
    [ "$status" -eq 0 ] || fail "$name: the game ended with status $status, not 0"
    [ "$waited_ms" -le "$end_limit_ms" ] || fail "$name: the game took $waited_ms ms to end"
    gone "$prelude_pid" || fail "$name: the logo program still runs"
    [ -z "$(visible_windows)" ] || fail "$name: a window is still shown"
    ! grep -q "^platform: window shown" "$game_err" || fail "$name: the game's window came back"
    [ -s "$settings_file" ] || fail "$name: the settings were not written"
    recording=$(ls "$work/recordings-$name"/*.rec)
    grep -q "^closed game " "$recording" || fail "$name: the recording does not say the game was closed"
    tail -n 1 "$recording" | grep -q "^end game 0 " ||
        fail "$name: the recording does not end with the game's end: $(tail -n 1 "$recording")"
    echo "  the recording: $(grep -E '^(closed|end) ' "$recording" | tr '\n' ';')"
    # The headless runner replays it to the same end, agreeing all the way (status 3 if not).
    rm -rf "replay-$name"
    mkdir "replay-$name"
    cp "$data"/* "replay-$name"/
    (cd "replay-$name" && "$headless" game --replay "$recording" > replay.out 2>&1) ||
        fail "$name: the runner's replay of the recording: status $?: $(cat "replay-$name/replay.out")"
}

echo "=== the logo's window closed during the logo"
start close-logo
sleep "$sleep_seconds"
before=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$game_pid/status")
sleep "$sleep_seconds"
after=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$game_pid/status")
wake_ups=$((after - before))
echo "  the waiting game woke $wake_ups times in $sleep_seconds s"
[ "$wake_ups" -le "$most_wake_ups" ] ||
    fail "the waiting game woke $wake_ups times in $sleep_seconds s (at most $most_wake_ups)"
"$closer" "$logo" || fail "cannot close the logo's window"
ends_in_order close-logo
grep -q "^closed prelude " recordings-close-logo/*.rec || fail "the logo's close is not recorded"

echo "=== the logo's window closed during the title picture"
start close-title
# A key ends each of the logo's pauses, and the key wait after its drawing.
for _ in $(seq 1 12); do
    press "$logo" x
    sleep 0.2
done
wait_for_picture "$logo" expected/title.png 20
"$closer" "$logo" || fail "cannot close the logo's window"
ends_in_order close-title

echo "=== SIGHUP of the game during the logo"
start hang-up
kill -HUP "$game_pid"
ends_in_order hang-up

echo "=== SIGINT of the game during the logo (started with it ignored, as a script's job is)"
start interrupt
kill -INT "$game_pid"
ends_in_order interrupt

echo "=== kill -9 of the game during the logo"
start killed
kill -KILL "$game_pid"
wait "$game_pid" 2> /dev/null
game_pid=""
for _ in $(seq 1 20); do
    gone "$prelude_pid" && break
    sleep 0.1
done
gone "$prelude_pid" || fail "the logo program ($prelude_pid) runs on after the game was killed"
echo "  the logo program ended with the game"
echo "PASS"
