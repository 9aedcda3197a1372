#!/usr/bin/env bash
# What the real programs play, heard through SDL's disk audio driver (it writes the samples in
# the format the device opened with, which the platform's log names): the logo's two tones, a
# turn's pair after Space in the game, and one star flight's 22 tones, each run measured from
# the samples by tone_check (frequency, length, no gap, no click). Then both programs with an
# audio device that cannot be opened: they run as before, silent, and say at most one line
# about it on the terminal.
#
# program_tones_test.sh GAME HEADLESS CHECKER TONE_CHECK STAR_FLIGHT_PLAYER DATA_DIR WORK_DIR
# GAME has `prelude` beside it. Exits 77 (skipped) where Xvfb, xdotool or ImageMagick's import
# cannot be found.

set -u

game=$1
headless=$2
checker=$3
tone_check=$4
star_player=$5
data=$6
work=$7
prelude=$(dirname "$game")/prelude
title="Pinwheel"

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
require_tools "program tones test" Xvfb xdotool import

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

program_pid=""
end_on_exit program_pid
program_err=""
show_on_failure program_err "stderr"

# The sample rate the disk device opened with, from the platform's log in $1; it must be the
# 16-bit little-endian mono that tone_check reads.
opened_rate() {
    local line
    line=$(grep "platform: audio: disk," "$1") || fail "no disk audio device was opened"
    echo "$line" >&2
    echo "$line" | grep -q " 1 channel(s), format 0x8010," || fail "not 16-bit mono: $line"
    echo "$line" | sed -n 's/.*audio: disk, \([0-9]*\) Hz,.*/\1/p'
}

# The flight's tones: at each of its eleven steps p = 0, 15, ..., 150, 200 + p then 150 + p Hz,
# 9 sound ticks each.
flight=""
for p in $(seq 0 15 150); do
    flight="$flight,$((200 + p)):9,$((150 + p)):9"
done
flight=${flight#,}

echo "=== one star flight"
program_err=$work/star.err
ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/star.raw \
    SDL_VIDEODRIVER=dummy PINWHEEL_PLATFORM_LOG=1 "$star_player" "$data" > star.out 2> "$program_err" ||
    fail "the star flight player failed"
rate=$(opened_rate "$program_err")
"$tone_check" star.raw "$rate" "$flight" || fail "the star flight does not sound as played"

# A device slower than the clock (the driver sleeps 15 ms after each buffer of 10 ms): the
# stream falls behind and catches up where the speaker rests, never within the run.
echo "=== one star flight on a slow device"
ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/slow.raw \
    SDL_DISKAUDIODELAY=15 SDL_VIDEODRIVER=dummy PINWHEEL_PLATFORM_LOG=1 "$star_player" "$data" \
    > slow.out 2> "$program_err" || fail "the star flight player failed"
rate=$(opened_rate "$program_err")
grep -q "480 frames a buffer" "$program_err" || fail "not the 10 ms buffers the delay is made for"
"$tone_check" slow.raw "$rate" "$flight" || fail "the star flight does not sound as played on a slow device"

headless_pictures "" prelude --until 15000 --shot 14900:logo.png

start_xvfb

wait_for_window() {
    local _ window
    for _ in $(seq 1 200); do
        window=$(visible_windows | head -n 1)
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# until_shown TRIES NAME WINDOW CHECK...: screenshots half a second apart until the check holds.
until_shown() {
    local tries=$1 name=$2 window=$3 what=$4 X Y WIDTH HEIGHT _
    shift 4
    for _ in $(seq 1 "$tries"); do
        sleep 0.5
        screenshot "shot-$name.png"
        read_geometry "$window"
        if "$checker" "$what" "shot-$name.png" "$X,$Y,$WIDTH,$HEIGHT" "$@" > "check-$name.txt"; then
            return 0
        fi
    done
    cat "check-$name.txt"
    return 1
}

# Waits up to 10 s for the program to end and puts its exit status in `status`.
wait_for_program() {
    wait_for_exit program_pid 200 0.05
}

# start NAME EXECUTABLE ENV...: the program in a fresh copy of the data, with the environment given.
start() {
    local name=$1 executable=$2
    shift 2
    rm -rf "run-$name"
    mkdir "run-$name"
    cp "$data"/* "run-$name"/
    program_err=$work/$name.err
    (
        cd "run-$name" || exit 1
        exec env ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" "$@" "$executable" \
            > "$work/$name.out" 2> "$program_err"
    ) &
    # shellcheck disable=SC2034 # ended on exit, see end_on_exit
    program_pid=$!
}

# logo NAME ENV...: the logo program through its logo and title picture to its end.
logo() {
    local name=$1 window started
    shift
    started=$(date +%s%N)
    start "$name" "$prelude" "$@"
    window=$(wait_for_window) || fail "the logo's window did not appear"
    until_shown 40 "$name-logo" "$window" same expected/logo.png || fail "the logo is not shown"
    echo "$name: the logo whole $((($(date +%s%N) - started) / 100000000)) tenths of a second after the start"
    # The two tones follow the last pause; the second sounds for about 0.57 s.
    sleep 1
    press "$window" x
    sleep 0.5
    press "$window" space
    wait_for_program || fail "the logo program did not end"
    [ "$status" -eq 0 ] || fail "the logo program ended with status $status"
}

# turn NAME ENV...: the game without its logo program: the first deal, a group turned, Esc.
turn() {
    local name=$1 window cursor x y
    shift
    mkdir -p bin-alone
    cp "$game" bin-alone/game
    start "$name" "$work/bin-alone/game" "$@"
    window=$(wait_for_window) || fail "the game's window did not appear"
    until_shown 20 "$name-dealt" "$window" board expected 9,6 "board-$name.txt" ||
        fail "the first deal is not shown"
    cursor=$("$checker" pick "board-$name.txt") || fail "no group to turn"
    read -r x y <<< "$cursor"
    # shellcheck disable=SC2046
    press "$window" $(yes Left | head -n $((9 - x))) $(yes Down | head -n $((y - 6)))
    sleep 0.3
    press "$window" space
    until_shown 6 "$name-turned" "$window" board expected "$x,$y" "board-$name-turned.txt" ||
        fail "the board is not shown after Space"
    "$checker" turned "board-$name.txt" "board-$name-turned.txt" "$x,$y" > /dev/null ||
        fail "Space did not turn the group at $x,$y"
    sleep 0.5
    press "$window" Escape
    wait_for_program || fail "the game did not end after Esc"
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

echo "=== the logo's tones"
logo logo SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/logo.raw" PINWHEEL_PLATFORM_LOG=1
rate=$(opened_rate "$program_err")
"$tone_check" logo.raw "$rate" 5000:66,10000:330 || fail "the logo's tones do not sound as played"

echo "=== a turn's tones"
turn turn SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/turn.raw" PINWHEEL_PLATFORM_LOG=1
rate=$(opened_rate "$program_err")
"$tone_check" turn.raw "$rate" 100:9,150:9 || fail "the turn's tones do not sound as played"

# An ALSA device that is not there: alsa-lib reports every step of the failed open unless told
# not to. What the terminal gets is all of standard error and what standard output has beyond
# the game's own line.
no_device=(SDL_AUDIODRIVER=alsa AUDIODEV=pinwheel-no-such-device)
own_lines='^(Please wait\.\.\.|prelude: no such program here, going on without it)$'
at_most_one_line() {
    local name=$1 lines
    lines=$(grep -Ev "$own_lines" "$name.out" | cat - "$name.err" | grep -c .)
    echo "$name: $lines line(s) on the terminal besides the program's own:"
    grep -Ev "$own_lines" "$name.out" | cat - "$name.err" | sed 's/^/  /'
    [ "$lines" -le 1 ] || fail "more than one line about the missing audio device"
}
echo "=== no audio device"
logo silent-logo "${no_device[@]}"
at_most_one_line silent-logo
turn silent-turn "${no_device[@]}"
at_most_one_line silent-turn
logo silent-logo-logged "${no_device[@]}" PINWHEEL_PLATFORM_LOG=1
grep -q "platform: no audio device" silent-logo-logged.err || fail "the log does not say why it is silent"
grep -v '^platform: ' silent-logo-logged.err | grep . && fail "lines besides the platform's log"
echo "program tones test passed"
