#!/usr/bin/env bash
# The window's place and size. Under a window manager that frames windows with a title bar and
# borders (Debian's openbox): ten starts of the game keep its window where it was; in each, the
# game's window, the logo program's and the game's again land in the same place, and the place
# remembered is the frame's, the same after every start, whether the run ended in the game (Esc)
# or in the logo (its window closed as a window manager closes it). Before the window manager
# starts: full screen covers the whole screen with the whole picture ("Please wait..." centred,
# as the headless runner draws it), a window asked larger than the screen fits the screen, and
# one asked smaller than the picture's shape opens at 320 x 240 without being remembered.
#
# window_place_window_test.sh GAME HEADLESS CHECKER CLOSER DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it. Exits 77 (skipped) where Xvfb, xdotool,
# ImageMagick's import, xprop (x11-utils) or openbox cannot be found.

set -u

game=$1
headless=$2
checker=$3
closer=$4
data=$5
work=$6
title="Pinwheel"
starts=10
screen_size="1024 768"

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
begin_game_test "window place test" Xvfb xdotool import xprop openbox
settings_file=$XDG_CONFIG_HOME/pinwheel/pinwheel.conf

headless_pictures "" game --until 600 --shot 500:wait.png
start_xvfb

# start NAME [VARIABLE=VALUE ...]: the game; its window in `window`, once its way of presenting
# is chosen.
start() {
    local name=$1 _
    shift
    start_in_copy "$name" SDL_AUDIODRIVER=dummy "$@" "$game"
    for _ in $(seq 1 100); do
        grep -q "^platform: present: " "game-$name.err" 2> /dev/null && break
        sleep 0.1
    done
    window=$(wait_for_window_other_than "" 20) || fail "$name: the game's window did not appear"
}

# Waits for the game to end, after its logo's close or Esc.
ended() {
    local name=$1
    wait_for_exit game_pid 100 0.1 || fail "$name: the game did not end"
    [ "$status" -eq 0 ] || fail "$name: the game ended with status $status"
}

setting() {
    sed -n "s/^$1 = //p" "$settings_file"
}

echo "=== no window manager: full screen, and sizes that do not fit"
start full-screen PINWHEEL_FULLSCREEN=1
sleep 0.5
read_geometry "$window"
[ "$X $Y $WIDTH $HEIGHT" = "0 0 $screen_size" ] ||
    fail "full screen is a window at $X $Y $WIDTH x $HEIGHT, not the screen (0 0 $screen_size)"
# The checker looks at the window's whole area: a picture drawn larger than the window fails.
wait_for_picture "$window" expected/wait.png 5
echo "full screen: the whole screen, the whole picture"
"$closer" "$window" || fail "cannot close the window"
ended full-screen
rm -f "$settings_file"

start too-large PINWHEEL_WINDOW_SIZE=5000x5000
read_geometry "$window"
((WIDTH <= 1024 && HEIGHT <= 768)) ||
    fail "--window 5000x5000 made a window of $WIDTH x $HEIGHT on a $screen_size screen"
grep -q "does not fit" game-too-large.err || fail "nothing said of the size that does not fit"
"$closer" "$window" || fail "cannot close the window"
ended too-large
echo "--window 5000x5000: $WIDTH x $HEIGHT; said: $(grep "does not fit" game-too-large.err)"

printf '[window]\nwidth = 800\nheight = 600\n' > "$settings_file"
start too-small PINWHEEL_WINDOW_SIZE=100x100
read_geometry "$window"
[ "$WIDTH $HEIGHT" = "320 240" ] || fail "a window of 100 x 100 asked: $WIDTH x $HEIGHT, not 320 x 240"
"$closer" "$window" || fail "cannot close the window"
ended too-small
[ "$(setting width) $(setting height)" = "800 600" ] ||
    fail "the size fitted for one run went over the remembered one: $(cat "$settings_file")"
echo "a window of 100 x 100 asked: 320 x 240, and 800 x 600 still remembered"
rm -f "$settings_file"

echo "=== under openbox"
openbox > openbox.log 2>&1 &
# shellcheck disable=SC2034 # ended on exit, see end_on_exit
openbox_pid=$!
end_on_exit openbox_pid
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start"

# place WINDOW: the window's place inside its frame, as "X Y".
place() {
    local X Y WIDTH HEIGHT
    read_geometry "$1"
    echo "$X $Y"
}

# Frames are drawn a moment after a window shows: its place is read once it stands still.
steady_place() {
    local window=$1 before now _
    before=$(place "$window")
    for _ in $(seq 1 20); do
        sleep 0.1
        now=$(place "$window")
        [ "$now" = "$before" ] && break
        before=$now
    done
    echo "$now"
}

# A key ends each of the logo's pauses; the space bar its title picture.
through_logo() {
    local logo=$1 _
    for _ in $(seq 1 12); do
        press "$logo" x
        sleep 0.2
    done
    sleep 0.5
    press "$logo" space
}

reference=""
remembered=""
for start_number in $(seq 1 "$starts"); do
    name=start-$start_number
    start "$name"
    game_place=$(steady_place "$window")
    if [ "$start_number" -eq 1 ]; then
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
        top=$(echo "$extents" | cut -d, -f3 | tr -d ' ')
        ((${top:-0} > 0)) || fail "openbox drew no title bar: frame extents '$extents'"
        echo "the frame: left, right, top, bottom = $extents"
        reference=$game_place
    fi
    [ "$game_place" = "$reference" ] || fail "$name: the game's window at $game_place, not $reference"
    logo=$(wait_for_logo_after "$window" 20) || fail "$name: the logo program's window did not appear"
    logo_place=$(steady_place "$logo")
    [ "$logo_place" = "$reference" ] || fail "$name: the logo's window at $logo_place, not $reference"
    if [ $((start_number % 2)) -eq 1 ]; then
        through_logo "$logo"
        back=$(wait_for_window_other_than "$logo" 20) || fail "$name: the game's window did not come back"
        back_place=$(steady_place "$back")
        [ "$back_place" = "$reference" ] || fail "$name: the game's window came back at $back_place, not $reference"
        press "$back" Escape
        how="the game again at $back_place, ended by Esc"
    else
        "$closer" "$logo" || fail "$name: cannot close the logo's window"
        how="the logo's window closed"
    fi
    ended "$name"
    now_remembered="$(setting x) $(setting y)"
    [ -n "$remembered" ] || remembered=$now_remembered
    [ "$now_remembered" = "$remembered" ] ||
        fail "$name: the place remembered went from $remembered to $now_remembered"
    echo "$name: the game at $game_place, the logo at $logo_place, $how; remembered $now_remembered"
done
read -r ref_x ref_y <<< "$reference"
read -r kept_x kept_y <<< "$remembered"
((kept_y < ref_y && kept_x <= ref_x)) ||
    fail "the place remembered ($remembered) is not the frame's, outside the window at $reference"
echo "PASS: $starts starts, every window at $reference, the frame's place $remembered remembered"
