#!/usr/bin/env bash
# How long the scoreboard takes to verify a game: GAMES whole games made by the headless runner
# from key scripts (short ones of about 28 s, and with IDLE_MS of standing still first, longer
# ones: 150000 makes games of about three minutes), each replayed in the verifier's sandbox (a fresh folder, the limits, the
# seccomp filter), one after another; the wall-clock and processor time per game, median and
# 99th percentile, and the games one core verifies in an hour.
#
# bench/scoreboard_verify.sh BUILD_DIR DATA_DIR [GAMES] [IDLE_MS]
# e.g. bench/scoreboard_verify.sh build data 300 150000
set -euo pipefail
build=$(realpath "$1")
data=$(realpath "$2")
games=${3:-300}
idle=${4:-0}
exec "$build/tests/scoreboard/scoreboard-load" verify --games "$games" --idle "$idle" \
    --scoreboard "$build/scoreboard" --headless "$build/headless" --data "$data"
