#!/usr/bin/env bash
# What the logo program leaves the game at its end, on the real SDL platform under Xvfb, where it
# is a process of its own:
#  - Its last tone stops where it ends: the logo program alone, with "x" and the space bar typed
#    ahead during its pauses, passes its key wait and its title picture as soon as its tones have
#    started; SDL's disk audio driver captures its device, which the program closes at its end.
#    The capture holds the 5 kHz tone whole and the 10 kHz one for no less than the headless
#    runner gives from its start to the logo's end for the same keys (played to the cut, not
#    stopped a speaker's latency early) and less than whole, and it ends at rest (the tone faded
#    out as at any end, no click).
#  - The key that answers its fatal error report is the report's: with "palette2.pal" missing,
#    "x" typed during "Please wait..." passes its key wait, the title picture stops it with
#    "File not found" and "Hit any key to return to system"; Esc, and in another run Left,
#    answers the report, and the game comes back and plays on, its cursor where it starts (9,6),
#    until its own Esc ends it with status 0.
#
# logo_end_window_test.sh GAME HEADLESS CHECKER TONE_CHECK DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it. Exits 77 (skipped) where Xvfb, xdotool or
# ImageMagick's import cannot be found.

set -u

game=$1
headless=$2
checker=$3
tone_check=$4
data=$5
work=$6
prelude=$(dirname "$game")/prelude
title="Pinwheel"

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
begin_game_test "logo end window test" Xvfb xdotool import

# The logo's key wait passed by "x" typed during "Please wait..."; without "palette2.pal" the
# title picture's palette stops the logo with its fatal error report.
mkdir expected-report
cp "$data"/* expected-report/
rm expected-report/palette2.pal
(
    cd expected-report || exit 1
    printf '500 "x"\n' > keys.txt
    "$headless" game --keys keys.txt --until 16000 --shot 15000:report.png > headless.out 2>&1
) || fail "the headless runner failed: $(cat expected-report/headless.out)"
# The 10 kHz tone as the headless runner lists it with both keys waiting: from its start to the
# logo's end, in sound ticks.
mkdir expected-tones
cp "$data"/* expected-tones/
(
    cd expected-tones || exit 1
    printf '5000 "x" Space\n' > keys.txt
    "$headless" prelude --keys keys.txt --tones tones.txt > headless.out 2>&1
) || fail "the headless runner failed: $(cat expected-tones/headless.out)"
cut_ticks=$(awk '$3 == 10000 { print $2 }' expected-tones/tones.txt)
{ [ -n "$cut_ticks" ] && [ "$cut_ticks" -lt 330 ]; } ||
    fail "the headless runner does not cut off the logo's last tone: $(cat expected-tones/tones.txt)"

start_xvfb

# The logo draws for about thirteen seconds before its key wait.
logo_seconds=16

wait_for_game() {
    wait_for_exit game_pid $(($1 * 50)) 0.02
}

# The sample rate the disk device opened with, from the platform's log in $1; it must be the
# 16-bit little-endian mono that tone_check reads.
opened_rate() {
    local line
    line=$(grep "platform: audio: disk," "$1") || fail "no disk audio device was opened"
    echo "$line" | grep -q " 1 channel(s), format 0x8010," || fail "not 16-bit mono: $line"
    echo "$line" | sed -n 's/.*audio: disk, \([0-9]*\) Hz,.*/\1/p'
}

echo "=== the logo's last tone, its program ending while it sounds"
start_in_copy logo-tone SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/logo.raw" "$prelude"
logo_window=$(wait_for_window_other_than "" 20) || fail "the logo's window did not appear"
sleep 2
press "$logo_window" x space
wait_for_game $((logo_seconds + 10)) || fail "the logo program did not end by the keys typed ahead"
[ "$status" -eq 0 ] || fail "the logo program ended with status $status"
rate=$(opened_rate "$game_err")
"$tone_check" logo.raw "$rate" "5000:66,10000:$cut_ticks-329" ||
    fail "the logo's tones do not sound to its end and no further"
last_sample=$(tail -c 2 logo.raw | od -An -td2 | tr -d ' ')
[ "$last_sample" = 0 ] || fail "the capture ends mid-wave (at $last_sample): a click, not a fade"
echo "the 10 kHz tone sounded to the logo's end ($cut_ticks sound ticks in the runner) and faded"

prepare_run_folder() {
    rm "$1/palette2.pal"
}

# report_key NAME KEY: the game, the logo's report answered by KEY; the game plays on.
report_key() {
    local name=$1 key=$2 game_window logo_window back
    echo "=== $key for the logo's fatal error report"
    start_in_copy "$name" "$game"
    game_window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
    xdotool windowfocus --sync "$game_window" || fail "cannot focus the game's window"
    xdotool key x
    logo_window=$(wait_for_logo_after "$game_window" 20) ||
        fail "the logo program's window did not appear"
    wait_for_picture "$logo_window" expected-report/report.png $((logo_seconds + 30))
    press "$logo_window" "$key"
    if ! back=$(wait_for_window_other_than "$logo_window" 20); then
        kill -0 "$game_pid" 2> /dev/null || fail "the game ended: the report's $key reached it"
        fail "the game's window did not come back after the report's key"
    fi
    # The first deal comes a second after the logo; the cursor's random colours may hide it in
    # one screenshot (the checker's status 3), so a few are taken.
    local result=1 _
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.3
        screenshot "shot-$name.png"
        read_geometry "$back"
        "$checker" board "shot-$name.png" "$X,$Y,$WIDTH,$HEIGHT" "$data" 9,6 "board-$name.txt" \
            > "check-$name.txt" 2>&1
        result=$?
        [ "$result" -eq 0 ] && break
    done
    sed 's/^/  /' "check-$name.txt"
    [ "$result" -eq 0 ] || fail "the game's first deal with its cursor at 9,6 is not shown (shot-$name.png)"
    sleep 2
    kill -0 "$game_pid" 2> /dev/null || fail "the game ended: the report's $key reached it"
    grep -q "File not found" "$work/game-$name.out" ||
        fail "the report did not reach the terminal: $(cat "$work/game-$name.out")"
    press "$back" Escape
    wait_for_game 10 || fail "the game did not end after its own Esc"
    [ "$status" -eq 0 ] || fail "after Esc the game ended with status $status, not 0"
    echo "the report took the $key; the game played on with its cursor at 9,6"
}

report_key report-esc Escape
report_key report-left Left
echo "logo end window test passed"
