#!/usr/bin/env bash
# Runs a bench program that needs a display (level0_turn_pace_bench, present_bench,
# platform_sleep_bench, real_clock_pace_bench) on an Xvfb of its own, as the figures of the
# desktop were taken: the program's output is the figure.
#
# bench/on_xvfb.sh PROGRAM [ARGUMENT...]
# e.g. PINWHEEL_PRESENT=software bench/on_xvfb.sh build/bench/level0_turn_pace_bench

set -u
program=$(realpath "$1")
shift
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
cd "$work" || exit 1
. "$here/../tests/window/xvfb_session.sh"
require_tools on_xvfb Xvfb xdotool
trap 'end_session; rm -rf "$work"' EXIT
start_xvfb
"$program" "$@"
