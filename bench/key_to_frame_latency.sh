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

. "$(dirname "$0")/../tests/window/xvfb_session.sh"
require_tools key_to_frame_latency Xvfb xdotool

work=$(mktemp -d)
cd "$work" || exit 1
game_pid=""
end_on_exit game_pid
trap 'end_session; rm -rf "$work"' EXIT
start_xvfb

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
