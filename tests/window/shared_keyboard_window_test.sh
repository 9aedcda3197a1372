#!/usr/bin/env bash
# One keyboard for the game and the logo program it starts, on the real SDL platform under Xvfb:
# keys typed into the game's window during "Please wait..." go to the logo program, and those the
# logo program leaves unread come back to the game, in order.
#  - Esc during "Please wait...": the logo's key wait takes it; after the space bar at the title
#    picture the game plays on.
#  - Space and Esc together at the title picture: the title takes the space bar and the game
#    ends in its first pass, by itself, with status 0.
#  - Fifteen keys during "Please wait...": the logo takes the first, the title the space bar, and
#    the thirteen arrows that come back move the game's cursor from 9,6 to 2,5 (backwards they
#    would leave it at 4,5).
#
# shared_keyboard_window_test.sh GAME HEADLESS CHECKER DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it. Exits 77 (skipped) where Xvfb, xdotool or
# ImageMagick's import cannot be found.

set -u

game=$1
headless=$2
checker=$3
data=$4
work=$5
title="Pinwheel"

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
begin_game_test "shared keyboard window test" Xvfb xdotool import

# The title picture, which stays until the space bar.
headless_pictures $'500 "x"\n20000 Space\n' game --keys keys.txt --until 20000 --shot 19000:title.png
start_xvfb

# The logo takes about thirteen seconds to draw (its pauses end only at keys that go down while
# they last); then its key wait, then the title picture.
logo_seconds=16

start_game() {
    start_in_copy "$1" "$game"
}

# During "Please wait...": the game's window, and the keys typed into it at once.
type_while_calibrating() {
    local window
    window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
    xdotool windowfocus --sync "$window" || fail "cannot focus the game's window"
    xdotool key --delay 15 "$@"
    echo "$window"
}

wait_for_game() {
    wait_for_exit game_pid $(($1 * 50)) 0.02
}

echo "=== Esc during \"Please wait...\""
start_game esc-while-waiting
game_window=$(type_while_calibrating Escape)
logo_window=$(wait_for_logo_after "$game_window" 20) ||
    fail "the logo program's window did not appear"
wait_for_picture "$logo_window" expected/title.png $((logo_seconds + 30))
press "$logo_window" space
back=$(wait_for_window_other_than "$logo_window" 20) ||
    fail "the game's window did not come back after the title picture's space bar"
sleep 3
kill -0 "$game_pid" 2> /dev/null || fail "the game ended: the Esc reached it, not the logo"
press "$back" Escape
wait_for_game 10 || fail "the game did not end after Esc"
[ "$status" -eq 0 ] || fail "after Esc the game ended with status $status, not 0"
echo "the logo's key wait took the Esc; the game played until its own Esc"

echo "=== Space and Esc together at the title picture"
start_game space-and-esc
game_window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
logo_window=$(wait_for_logo_after "$game_window" 20) ||
    fail "the logo program's window did not appear"
press "$logo_window" x
wait_for_picture "$logo_window" expected/title.png $((logo_seconds + 30))
xdotool windowfocus --sync "$logo_window" || fail "cannot focus the logo's window"
# Together: both keys wait for the logo program when it next looks (it is stopped while they are
# sent), however a loaded host spaces out the two presses.
logo_pid=$(xdotool getwindowpid "$logo_window") || fail "the logo's window names no process"
kill -STOP "$logo_pid"
xdotool key --delay 0 space Escape
kill -CONT "$logo_pid"
wait_for_game 10 || fail "the game did not end: the Esc after the space bar was lost"
[ "$status" -eq 0 ] || fail "the game ended with status $status, not 0"
echo "the game ended by itself ${waited_ms} ms after the two keys, with status 0"

echo "=== fifteen keys during \"Please wait...\""
start_game fifteen-keys
game_window=$(type_while_calibrating x space Right Right Left Left Left Up Up Down \
    Left Left Left Left Left)
logo_window=$(wait_for_logo_after "$game_window" 20) ||
    fail "the logo program's window did not appear"
back=$(wait_for_window_other_than "$logo_window" $((logo_seconds + 10))) ||
    fail "the logo program did not end by the keys it was handed"
# The first deal comes a second after the logo; the cursor's random colours may hide it in one
# screenshot (the checker's status 3), so a few are taken.
result=1
for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.3
    screenshot "shot-fifteen.png"
    read_geometry "$back"
    "$checker" board shot-fifteen.png "$X,$Y,$WIDTH,$HEIGHT" expected 2,5 board-fifteen.txt \
        > check-fifteen.txt 2>&1
    result=$?
    [ "$result" -eq 0 ] && break
done
sed 's/^/  /' check-fifteen.txt
[ "$result" -eq 0 ] || fail "the game's cursor is not at 2,5 (shot-fifteen.png)"
press "$back" Escape
wait_for_game 10 || fail "the game did not end after Esc"
echo "the thirteen keys that came back moved the cursor to 2,5"
echo "shared keyboard window test passed"
