#!/usr/bin/env bash
# The desktop game gone on with (PINWHEEL_RESUME) from a recording cut where a kill leaves one,
# a line at a time: in "Please wait...", at the logo program's begin line, in the logo after its
# first moment (before its palette is read), after the logo at the game's moment before its own
# palette read, in a turn, in the table's name entry, at the table's last key wait, and between
# the game's two checks at its end. The logo program runs as a process of its own there, and a
# cut inside it goes on live from the logo's start. Each cut is said to be one the game can go
# on with (PINWHEEL_RESUMABLE); the game, played on by keys, comes to its end with status 0;
# and the recording it wrote, replayed by the headless runner, goes the same way to the same
# high-score table.
#
# resumed_cuts_window_test.sh GAME HEADLESS DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it. Exits 77 (skipped) where Xvfb or xdotool cannot
# be found.

set -u

game=$1
headless=$2
data=$3
work=$4
title="Pinwheel"

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
begin_game_test "resumed cuts window test" Xvfb xdotool

# A table every result enters, at rank 1: the game's end asks for a picture and a name.
low_table=$'1,"ALPHA",0,0\r\n2,"BRAVO",0,0\r\n3,"CHARLIE",0,0\r\n4,"DELTA",0,0\r\n5,"ECHO",0,0\r\n'
prepare_run_folder() {
    printf '%s' "$low_table" > "$1/hscore.sco"
}

# The whole game cut: the logo passed, turns ended by Enter until the game is over, a name.
mkdir recorded
cp "$data"/* recorded/
prepare_run_folder recorded
printf '%s\n' '500 Space' '14000 Space' '16500 Right Down Space' '17000 Enter' '18000 Enter' \
    '19000 Enter' '20000 Enter' '21000 Enter' '22000 Enter' '24000 Down Down Enter' \
    '25000 "ANNA" Enter' '26000 Space' > recorded/keys.txt
(cd recorded && "$headless" game --clock 07:15:42.30 --keys keys.txt --record whole.rec) \
    > recorded.out 2>&1 || fail "the headless runner could not record the game: $(cat recorded.out)"
whole=recorded/whole.rec

# line_of PATTERN [NTH]: the number of the NTH line (the first unless told) matching PATTERN.
line_of() {
    awk -v pattern="$1" -v nth="${2:-1}" '$0 ~ pattern && ++seen == nth { print NR; exit }' "$whole"
}
logo_begin=$(line_of '^begin prelude ')
logo_end=$(line_of '^end prelude ')
game_palette=$(line_of '^file palette\.pal ' 2)
calibration=$(line_of '^check calibration ')
turn_key=$(awk -v after="$logo_end" 'NR > after && /^key / { print NR; exit }' "$whole")
name_letter=$(line_of '^key [0-9]+ [0-9]+ 65 0$')
last_key=$(awk '/^key / { last = NR } END { print last }' "$whole")
for number in "$logo_begin" "$logo_end" "$game_palette" "$calibration" "$turn_key" \
    "$name_letter" "$last_key"; do
    [ -n "$number" ] || fail "the recording lacks a line the cuts are placed by: $(cat "$whole")"
done
[ "$(sed -n "$((logo_begin + 1))p" "$whole" | cut -d' ' -f1)" = at ] ||
    fail "the logo's part does not open with a moment"
[ "$(sed -n "$((game_palette - 1))p" "$whole" | cut -d' ' -f1)" = at ] ||
    fail "no moment of the game's before its palette read"

start_xvfb

# play_to_the_end: a Space and an Enter into the one window shown, every 0.4 s, until the game
# ends: they pass the logo's pauses and its title picture, end each turn (the block grows until
# the game is over), take the table's picture, type and end a name, and pass the last key wait.
play_to_the_end() {
    local window _
    for _ in $(seq 1 200); do
        kill -0 "$game_pid" 2> /dev/null || break
        window=$(visible_windows)
        if [ "$(echo "$window" | grep -c .)" -eq 1 ]; then
            timeout 2 xdotool windowfocus --sync "$window" 2> /dev/null &&
                xdotool key --delay 40 space Return 2> /dev/null
        fi
        sleep 0.4
    done
    wait_for_exit game_pid 50 0.2 || fail "the resumed game did not come to its end"
}

# go_on_with NAME CUT WHERE: the desktop game goes on with the whole game's first CUT lines (a cut
# WHERE), played to its end, in run-NAME/; its new recording replayed headless.
go_on_with() {
    local name=$1 cut=$2 where=$3 recording
    echo "=== cut after line $cut, $where"
    head -n "$cut" "$whole" > "cut-$name.rec"
    PINWHEEL_RESUMABLE=$work/cut-$name.rec "$game" > "resumable-$name.out" 2>&1 ||
        fail "the game says it cannot go on with cut-$name.rec: $(cat "resumable-$name.out")"
    start_in_copy "$name" PINWHEEL_RECORDINGS="$work/run-$name/recordings" \
        PINWHEEL_RESUME="$work/cut-$name.rec" "$game"
    play_to_the_end
    [ "$status" -eq 0 ] || fail "the resumed game ended with status $status"
    recording=$(ls "run-$name"/recordings/*.rec 2> /dev/null)
    [ "$(echo "$recording" | grep -c .)" -eq 1 ] || fail "no one new recording: $recording"
    tail -n 1 "$recording" | grep -q '^end game 0 ' ||
        fail "the new recording does not end with the game's end: $(tail -n 1 "$recording")"
    cmp -s "run-$name/hscore.sco" <(printf '%s' "$low_table") &&
        fail "the resumed game's result did not enter the table"
    rm -rf "replay-$name"
    mkdir "replay-$name"
    cp "$data"/* "replay-$name"/
    prepare_run_folder "replay-$name"
    (cd "replay-$name" && "$headless" game --replay "$work/$recording") > "replay-$name.out" 2>&1 ||
        fail "the new recording does not replay: $(cat "replay-$name.out")"
    cmp -s "run-$name/hscore.sco" "replay-$name/hscore.sco" ||
        fail "the replay's table differs: $(cat "run-$name/hscore.sco") / $(cat "replay-$name/hscore.sco")"
    echo "went on to its end with status 0; its recording replayed to the same table"
}

go_on_with calibration 4 "in \"Please wait...\""
go_on_with logo-begin "$logo_begin" "at the logo's begin line"
go_on_with logo-moment $((logo_begin + 1)) "in the logo, after its first moment"
go_on_with game-moment $((game_palette - 1)) "after the logo, at the game's moment before its palette read"
go_on_with turn "$turn_key" "in a turn"
go_on_with name "$name_letter" "in the table's name entry, after its first letter"
go_on_with last-wait $((last_key - 1)) "at the table's last key wait"
go_on_with checks "$calibration" "between the game's two checks"
echo "resumed cuts window test passed"
