#!/usr/bin/env bash
# How many times faster than real time the headless runner writes a video of a run: the same
# two runs as headless_speed.sh (the logo and the first turns, 100 s of virtual time; a whole
# game with no key in a turn, 145 s), each with --video into .mp4 and into .webm, RUNS times,
# the fastest kept, and the run without a video beside them.
#
# bench/video_speed.sh HEADLESS DATA_DIR [RUNS]
# e.g. bench/video_speed.sh build/headless data 5

set -u
headless=$(realpath "$1")
data=$(realpath "$2")
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# speed NAME UNTIL_MS KEYS OUTPUT: the fastest of the runs, as virtual ms per wall ms.
speed() {
    local name=$1 until=$2 keys=$3 output=$4 best="" started wall virtual size _
    local video=()
    if [ "$output" != "none" ]; then
        video=(--video "run.$output")
    fi
    printf '%b' "$keys" > keys.txt
    for _ in $(seq 1 "$runs"); do
        cp "$data"/* .
        started=$(date +%s%N)
        "$headless" game --keys keys.txt --until "$until" --report report.json "${video[@]}" \
            > /dev/null 2> run.err || { cat run.err >&2; exit 1; }
        wall=$((($(date +%s%N) - started) / 1000))
        if [ -z "$best" ] || [ "$wall" -lt "$best" ]; then
            best=$wall
        fi
    done
    virtual=$(sed -n 's/.*"virtualMilliseconds": \([0-9]*\).*/\1/p' report.json | head -n 1)
    size=0
    if [ "$output" != "none" ]; then
        size=$(stat -c %s "run.$output")
    fi
    awk -v name="$name, $output" -v virtual="$virtual" -v wall="$best" -v size="$size" 'BEGIN {
        printf "%-30s %6.1f s of virtual time in %7.1f ms: %5.0f times faster than real time",
            name, virtual / 1000, wall / 1000, virtual * 1000 / wall
        if (size > 0) printf ", %.1f MB (%.0f kbit/s)", size / 1e6, size * 8 / virtual
        printf "\n" }'
}

logo_keys='14000 "x"\n15000 Space\n'
for output in none mp4 webm; do
    speed "logo and first turns" 100000 "$logo_keys" "$output"
done
for output in none mp4 webm; do
    speed "a whole game" 200000 "${logo_keys}145000 Enter\n" "$output"
done
