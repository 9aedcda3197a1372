#!/usr/bin/env bash
# How many times faster than real time the headless runner plays: the game with its logo, on
# the virtual clock, in a copy of the data. Two runs, each RUNS times, the fastest kept: the
# logo and the first turns (100 s of virtual time: the calibration, five turns with the cursor
# flashing in every pass), and a whole game (no key in a turn, so the block grows until the
# game is over, at about 135 s; the table is left with Enter at 145 s).
#
# bench/headless_speed.sh HEADLESS DATA_DIR [RUNS]
# e.g. bench/headless_speed.sh build/headless data 5

set -u
headless=$(realpath "$1")
data=$(realpath "$2")
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# speed NAME UNTIL_MS KEYS: the fastest of the runs, as virtual ms per wall ms.
speed() {
    local name=$1 until=$2 keys=$3 best="" started wall virtual _
    printf '%b' "$keys" > keys.txt
    for _ in $(seq 1 "$runs"); do
        cp "$data"/* .
        started=$(date +%s%N)
        "$headless" game --keys keys.txt --until "$until" --report report.json > /dev/null 2>&1
        wall=$((($(date +%s%N) - started) / 1000))
        if [ -z "$best" ] || [ "$wall" -lt "$best" ]; then
            best=$wall
        fi
    done
    virtual=$(sed -n 's/.*"virtualMilliseconds": \([0-9]*\).*/\1/p' report.json | head -n 1)
    awk -v name="$name" -v virtual="$virtual" -v wall="$best" 'BEGIN {
        printf "%-28s %7.1f s of virtual time in %7.1f ms: %6.0f times faster than real time\n",
            name, virtual / 1000, wall / 1000, virtual * 1000 / wall }'
}

logo_keys='14000 "x"\n15000 Space\n'
speed "logo and first turns" 100000 "$logo_keys"
speed "a whole game" 200000 "${logo_keys}145000 Enter\n"
