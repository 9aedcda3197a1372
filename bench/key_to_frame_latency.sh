#!/usr/bin/env bash
# The delay from a key press to the frame that shows it, on the real game in a window under
# Xvfb, on each way of presenting: starts the game (without its logo program) in a copy of the
# data, waits for the first deal, and runs key_to_frame_latency on its window.
#
# bench/key_to_frame_latency.sh GAME DATA_DIR LATENCY_TOOL [PRESSES]
# e.g. bench/key_to_frame_latency.sh build/game data build/bench/key_to_frame_latency 100

set -u
game=$(realpath "$1")
data=$(realpath "$2")
tool=$(realpath "$3")
presses=${4:-40}

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=""
for number in $(seq 291 340); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        display=":$number"
        break
    fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 1

cp "$game" "$work/game"
for mode in software accelerated; do
    rm -rf "$work/run" && mkdir "$work/run" && cp "$data"/* "$work/run/"
    (cd "$work/run" && PINWHEEL_PRESENT=$mode exec "$work/game" > /dev/null 2>&1) &
    game_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Pinwheel$' | head -n 1)
    # The calibration and the first deal.
    sleep 4
    echo "presenting: $mode"
    "$tool" "$window" "$presses"
    xdotool windowfocus --sync "$window" key Escape
    wait "$game_pid"
    game_pid=""
done
