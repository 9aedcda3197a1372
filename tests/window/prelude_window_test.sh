#!/usr/bin/env bash
# The logo program started by the game, on the real SDL platform under Xvfb. The game opens its
# window for "Please wait...", hides it and starts the logo program, whose window opens in the same
# place at the same size; screenshots of the logo, the title picture and then the game's screen,
# each in that one place, are compared with the headless runner's pictures of the same moments. A
# watcher samples the visible windows all the while: never more than one. Then the game starts
# and plays with the logo program missing, with one that crashes, and after one that stops with
# a fatal error.
#
# prelude_window_test.sh GAME HEADLESS DATA_DIR WORK_DIR
# GAME is the game's executable, with the logo program's executable `prelude` beside it.
# Exits 77 (skipped) where Xvfb, xdotool or ImageMagick cannot be found.

set -u

game=$1
headless=$2
data=$3
work=$4
title="Pinwheel"
# Pixels of a 320 x 200 picture that may differ from the expected one (edges the scaler blends).
allowed_differences=64

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
begin_game_test "logo window test" Xvfb xdotool import convert compare
watcher_pid=""
end_on_exit watcher_pid

# The pictures the screen must show, from the headless runner: the finished logo just before the
# first key, the title picture just before the space bar, the game's first turn.
headless_pictures $'20000 "x"\n21000 Space\n25000 Esc\n' game --keys keys.txt \
    --shot 19900:logo.png --shot 20900:title.png --shot 24900:game.png

start_xvfb

wait_for_window() {
    local wanted=$1 limit=$2 _
    for _ in $(seq 1 $((limit * 10))); do
        if [ "$(visible_windows)" = "$wanted" ]; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

geometry_of() {
    xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' '
}

# shot NAME WINDOW: a screenshot of the root, and the window's picture in it sampled down to
# 320 x 200 (one sample in the middle of each picture pixel).
shot() {
    local name=$1 window=$2 X Y WIDTH HEIGHT
    sleep 0.5
    screenshot "shot-$name.png"
    read_geometry "$window"
    convert "shot-$name.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -sample '320x200!' \
        "picture-$name.png" || fail "cannot cut the window out of shot-$name.png"
}

# same_picture NAME EXPECTED [CROP]: how many pixels of the sampled picture differ from the
# expected one (within CROP, e.g. 152x200+168+0, when given).
differing_pixels() {
    local got=$1 expected=$2 crop=${3:-320x200+0+0}
    convert "$got" -crop "$crop" +repage got-crop.png
    convert "$expected" -crop "$crop" +repage expected-crop.png
    compare -metric AE -fuzz 10% got-crop.png expected-crop.png null: 2>&1
}
expect_picture() {
    local name=$1 expected=$2 crop=${3:-320x200+0+0} count
    count=$(differing_pixels "picture-$name.png" "$expected" "$crop")
    echo "$name: $count pixels differ from $expected in $crop"
    [ "$count" -le "$allowed_differences" ] ||
        fail "the window does not show the $name (shot-$name.png, picture-$name.png)"
}

# Waits up to 10 s for the game to end and puts its exit status in `status`.
wait_for_game() {
    wait_for_exit game_pid 100 0.1
}

# The part of the game's screen that chance does not set: right of the playfield (no tiles, no
# cursor, no time bar).
game_panel=120x200+200+0

# start_game EXECUTABLE NAME [VARIABLE=VALUE ...]: the game in a fresh copy of the data files,
# with those variables in its environment.
start_game() {
    local executable=$1 name=$2
    shift 2
    start_in_copy "$name" "$@" "$executable"
}
prepare_run_folder() {
    if [ -n "${missing_file:-}" ]; then
        rm "$1/$missing_file"
    fi
}

end_game() {
    local window=$1
    xdotool windowfocus --sync "$window" || fail "cannot focus the game's window"
    xdotool key Escape
    wait_for_game || fail "the game did not end after Esc"
    [ "$status" -eq 0 ] || fail "the game ended with status $status, not 0"
}

echo "=== the game with its logo program"
# A sound device of its own for each program, written to nowhere: what they do with it shows in
# the platform's log.
start_game "$game" with-logo PINWHEEL_WINDOW_PLACE="10 20 800 600 0" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=/dev/null
(
    while kill -0 "$game_pid" 2> /dev/null; do
        echo "$(visible_windows | tr '\n' ' ')" >> windows.log
        sleep 0.05
    done
) &
watcher_pid=$!

game_window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
game_place=$(geometry_of "$game_window")
# Not where a window opens by itself, so that the logo's window cannot stand there by chance.
[ "$game_place" = "X=10 Y=20 WIDTH=800 HEIGHT=600 " ] ||
    fail "the game's window did not open where it was asked to: $game_place"
echo "the game's window: $game_place"
logo_window=$(wait_for_logo_after "$game_window" 20) ||
    fail "the logo program's window did not take the game's place"
logo_place=$(geometry_of "$logo_window")
echo "the logo's window: $logo_place"
[ "$logo_place" = "$game_place" ] || fail "the logo's window is not where the game's was"

# The logo is whole after eleven pauses of about a second.
sleep 12
xdotool windowfocus --sync "$logo_window" || fail "cannot focus the logo's window"
shot logo "$logo_window"
expect_picture logo expected/logo.png

xdotool key x
sleep 1
shot title "$logo_window"
expect_picture title expected/title.png

# Moved and resized while the title picture shows: the game takes that place back.
xdotool windowmove --sync "$logo_window" 60 30 && xdotool windowsize --sync "$logo_window" 640 480 ||
    fail "cannot move the logo's window"
sleep 0.3
logo_place=$(geometry_of "$logo_window")
[ "$logo_place" = "X=60 Y=30 WIDTH=640 HEIGHT=480 " ] || fail "the logo's window did not move: $logo_place"
shot title-moved "$logo_window"
expect_picture title-moved expected/title.png

xdotool windowfocus --sync "$logo_window" || fail "cannot focus the logo's window"
xdotool key space
wait_for_window "$game_window" 10 || fail "the game's window did not come back after the logo"
[ "$(geometry_of "$game_window")" = "$logo_place" ] ||
    fail "the game's window came back at $(geometry_of "$game_window"), not where the logo's was last"
sleep 1
shot game "$game_window"
expect_picture game expected/game.png "$game_panel"
end_game "$game_window"
wait "$watcher_pid" 2> /dev/null
watcher_pid=""

# Every sample of the visible windows: at most one, and they were the game's, the logo's, the
# game's again, in that order.
most=$(awk '{ if (NF > most) most = NF } END { print most + 0 }' windows.log)
[ "$most" -le 1 ] || fail "two windows were visible at once: $(grep ' .' windows.log | head -n 3)"
order=$(grep . windows.log | awk '$1 != last { print $1; last = $1 }' | tr '\n' ' ')
[ "$order" = "$game_window $logo_window $game_window " ] ||
    fail "the windows came in the order $order"
echo "one window at a time, in $(wc -l < windows.log) samples: $order"

# One program at a time has the sound device (many sound cards take no more): the game gives it
# up while its logo program runs and takes it again after. Both write to the game's stderr.
audio=$(grep -E '^platform: (audio: disk|audio device closed)' "$game_err" | cut -c11-20 | tr '\n' ' ')
[ "$audio" = "audio: dis audio devi audio: dis audio devi audio: dis audio devi " ] ||
    fail "the sound device was not had by one program at a time: $audio"
echo "the sound device: the game's, given up, the logo's, given back, the game's again"

# check_game_goes_on NAME PLACE [VARIABLE=VALUE ...]: the game in a folder of its own, with
# whatever `prelude` is there, opens its window at PLACE and plays.
check_game_goes_on() {
    local name=$1 place=$2 window
    shift 2
    echo "=== the game in a folder of its own: $name"
    start_game "$work/bin-$name/game" "$name" "$@"
    window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
    [ "$(geometry_of "$window")" = "$place" ] ||
        fail "the game's window opened at $(geometry_of "$window"), not $place"
    sleep 3
    [ "$(visible_windows)" = "$window" ] || fail "the game's window did not stay: $(visible_windows)"
    shot "game-$name" "$window"
    expect_picture "game-$name" expected/game.png "$game_panel"
    end_game "$window"
}

mkdir bin-missing
cp "$game" bin-missing/game
# A place that is no place is ignored, and a channel for the place that is no pipe (here the
# game's output, a file) is never written.
check_game_goes_on missing "X=32 Y=24 WIDTH=960 HEIGHT=720 " \
    PINWHEEL_WINDOW_PLACE="1 2 3" PINWHEEL_HAND_BACK_FD=1
grep -q "prelude: no such program here" game-missing.out ||
    fail "the game did not say that the logo program is missing: $(cat game-missing.out)"
! grep -q "^[0-9-]* [0-9-]* [0-9]* [0-9]* [01]$" game-missing.out ||
    fail "the game wrote its window's place into its output: $(cat game-missing.out)"

# A place on no display is ignored too.
mkdir bin-off-screen
cp "$game" bin-off-screen/game
check_game_goes_on off-screen "X=32 Y=24 WIDTH=960 HEIGHT=720 " \
    PINWHEEL_WINDOW_PLACE="5000 4000 640 480 0"

mkdir bin-crashing
cp "$game" bin-crashing/game
printf '#!/bin/sh\nkill -SEGV $$\n' > bin-crashing/prelude
chmod +x bin-crashing/prelude
# Any program opens its window at a place handed to it.
check_game_goes_on crashing "X=100 Y=50 WIDTH=640 HEIGHT=480 " \
    PINWHEEL_WINDOW_PLACE="100 50 640 480 0"

# A logo program that fails: without its first card it stops with "File not found" on its own
# screen and waits for a key; then the game takes its window back and plays.
echo "=== the game with a logo program that fails"
missing_file=card6.spr start_game "$game" failing PINWHEEL_WINDOW_PLACE="10 20 800 600 0"
game_window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
logo_window=$(wait_for_logo_after "$game_window" 20) || fail "the logo's window did not appear"
sleep 12
xdotool windowfocus --sync "$logo_window" || fail "cannot focus the logo's window"
xdotool key x
sleep 1
shot logo-failing "$logo_window"
grep -q "^File not found" game-failing.out ||
    fail "the logo program did not report the missing card: $(cat game-failing.out)"
[ "$(visible_windows)" = "$logo_window" ] || fail "the failing logo program's window did not wait"
xdotool key a
wait_for_window "$game_window" 10 || fail "the game's window did not come back after the failure"
sleep 1
shot game-failing "$game_window"
expect_picture game-failing expected/game.png "$game_panel"
end_game "$game_window"

echo "logo window test passed"
