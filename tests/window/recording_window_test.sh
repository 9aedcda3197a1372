#!/usr/bin/env bash
# Recordings of real games in a window under Xvfb, played with xdotool at random moments:
#  - a whole game from a start time whose first deal holds a uniform row (faketime), through
#    two clears to a typed name in the high-score table: its recording, replayed by the headless
#    runner, gives the same "hscore.sco" byte for byte, the same table on the screen and the
#    same score in the report;
#  - a game ended by Esc in a turn: the same last screen and score;
#  - the Esc game's recording watched in the window (PINWHEEL_REPLAY): at the recorded pace,
#    keys other than Esc doing nothing, nothing written; and Esc stops watching;
#  - a game whose window is closed in its third turn, started again with PINWHEEL_RESUME: the
#    board, the status line and the time bar as they were at the close, and the game goes on
#    to its end.
#
# recording_window_test.sh GAME HEADLESS CHECKER CLOSER DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it. Exits 77 (skipped) where Xvfb, xdotool,
# ImageMagick's import or faketime cannot be found.

set -u

game=$1
headless=$2
checker=$3
closer=$4
data=$5
work=$6
title="Pinwheel"

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
begin_game_test "recording window test" Xvfb xdotool import convert faketime

# The title picture, which stays until the space bar, and a turn's screen, for its panel right of
# the playfield, below the status line.
headless_pictures $'500 "x"\n20000 Space\n' game --keys keys.txt --until 25000 \
    --shot 19000:title.png --shot 24000:turn.png
start_xvfb

# A table every result enters, at rank 1.
low_table=$'1,"ALPHA",0,0\r\n2,"BRAVO",0,0\r\n3,"CHARLIE",0,0\r\n4,"DELTA",0,0\r\n5,"ECHO",0,0\r\n'
# 00:00:30 seeds a first deal whose row 9 holds five tiles of one kind; the group at 4,7 turned
# once makes column 5 of the four rows left uniform.
start_time='@2026-12-24 00:00:30'

# start_game NAME [VARIABLE=VALUE ...]: the game at the start time, in a fresh copy of the data
# files with the low table, recording into run-NAME/recordings.
start_game() {
    local name=$1
    shift
    start_in_copy "$name" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        PINWHEEL_RECORDINGS="$work/run-$name/recordings" "$@" faketime -f "$start_time" "$game"
}
prepare_run_folder() {
    printf '%s' "$low_table" > "$1/hscore.sco"
}

wait_for_game() {
    wait_for_exit game_pid $(($1 * 50)) 0.02
}

# A pause of 0.8 to 2.5 s: keys come at random moments.
random_pause() {
    sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
    sleep "0.$((8 + RANDOM % 8))"
}

# shot NAME WINDOW: the screen as shot-NAME.png, the window's place on it in `geometry`.
shot() {
    local name=$1 window=$2 X Y WIDTH HEIGHT
    screenshot "shot-$name.png"
    read_geometry "$window"
    geometry="$X,$Y,$WIDTH,$HEIGHT"
}

# Through the logo (a key at its end) and the title picture (the space bar, once it shows) to
# the game's window, whose id it leaves in `back`.
through_the_logo() {
    local game_window logo_window
    game_window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
    logo_window=$(wait_for_logo_after "$game_window" 20) ||
        fail "the logo program's window did not appear"
    sleep 2
    press "$logo_window" x
    wait_for_picture "$logo_window" expected/title.png 60
    press "$logo_window" space
    back=$(wait_for_window_other_than "$logo_window" 20) ||
        fail "the game's window did not come back"
}

# The one recording the run left; fails when there is none or more.
recording_of() {
    local files
    files=$(ls "run-$1"/recordings/*.rec 2> /dev/null)
    [ "$(echo "$files" | grep -c .)" -eq 1 ] || fail "run $1 left no one recording: $files"
    echo "$files"
}

# replay NAME ARGUMENT...: the headless runner replays run NAME's recording in replay-NAME/.
replay() {
    local name=$1 recording
    shift
    recording=$(recording_of "$name")
    rm -rf "replay-$name"
    mkdir "replay-$name"
    cp "$data"/* "replay-$name"/
    (cd "replay-$name" && "$headless" game --replay "$work/$recording" --report report.json "$@") \
        > "replay-$name.out" 2>&1 || fail "the replay of $name failed: $(cat "replay-$name.out")"
}

# The moment of the last key of the game's part of a recording, in milliseconds of the run.
last_key_ms() {
    awk '/^begin game/ { game = 1 } /^begin prelude/ { game = 0 } /^end prelude/ { game = 1 }
         game && /^key / { at = $3 } END { print int(at / 1000000) }' "$1"
}

# Whether the window shows a turn: the panel beside the playfield is there (the high-score table
# clears the screen).
in_turn() {
    shot turn "$1"
    "$checker" same shot-turn.png "$geometry" expected/turn.png --except 0,0,199,199 \
        --except 200,0,319,31 > /dev/null 2>&1
}

# until_game_over WINDOW: Enter at random moments until the turns are over.
until_game_over() {
    local _
    for _ in $(seq 1 30); do
        in_turn "$1" || return 0
        press "$1" Return
        random_pause
    done
    fail "the game did not come to its end"
}

# board_of NAME WINDOW CURSOR: the board and the time bar read from a screenshot into
# board-NAME.txt (taken again where the cursor's random colours hide it: status 3).
board_of() {
    local name=$1 window=$2 cursor=$3 result _
    for _ in 1 2 3 4 5; do
        shot "$name" "$window"
        "$checker" board "shot-$name.png" "$geometry" expected "$cursor" "board-$name.txt" \
            > "check-$name.txt" 2>&1
        result=$?
        [ "$result" -eq 3 ] || break
        sleep 0.05
    done
    [ "$result" -eq 0 ] || fail "the board is not shown in shot-$name.png: $(cat "check-$name.txt")"
}

recorded_score() {
    awk '/^check score / { print $3 }' "$1"
}
report_score() {
    grep -o '"score": [0-9]*' "$1" | awk '{ print $2 }'
}

echo "=== a whole game, recorded and replayed"
start_game whole
through_the_logo
random_pause
press "$back" Return # row 9 is cleared
random_pause
press "$back" Left Left Left Left Left Down space
random_pause
press "$back" Return # column 5 is cleared
random_pause
until_game_over "$back"
press "$back" Down Down Up Right Right Return
random_pause
xdotool type --delay 120 ANNA
xdotool key Return
sleep 1
shot table "$back"
random_pause
press "$back" space
wait_for_game 10 || fail "the game did not end after the table's last key"
[ "$status" -eq 0 ] || fail "the game ended with status $status"
head -n 1 run-whole/hscore.sco | grep -q '"ANNA"' || fail "ANNA is not first: $(cat run-whole/hscore.sco)"

recording=$(recording_of whole)
table_ms=$(($(last_key_ms "$recording") - 200))
replay whole --shot "$table_ms:table.png"
cmp -s run-whole/hscore.sco replay-whole/hscore.sco ||
    fail "the replay's table differs: $(cat run-whole/hscore.sco) / $(cat replay-whole/hscore.sco)"
"$checker" same shot-table.png "$geometry" replay-whole/table.png > check-table.txt 2>&1 ||
    fail "the replay's table screen differs from the window's: $(cat check-table.txt)"
[ "$(report_score replay-whole/report.json)" = "$(recorded_score "$recording")" ] ||
    fail "the replay's score $(report_score replay-whole/report.json) is not the recorded $(recorded_score "$recording")"
echo "replayed: the same table, byte for byte; the same screen; score $(recorded_score "$recording")"

echo "=== a game ended by Esc in a turn, recorded and replayed"
start_game esc
through_the_logo
random_pause
press "$back" Return
random_pause
press "$back" Right Up space
sleep 0.5
shot last "$back"
press "$back" Escape
wait_for_game 10 || fail "the game did not end after Esc"
recording=$(recording_of esc)
last_ms=$(($(last_key_ms "$recording") - 150))
replay esc --shot "$last_ms:last.png"
# The cursor's outline colours are drawn anew in every pass: the rest of the screen must agree.
"$checker" same shot-last.png "$geometry" replay-esc/last.png --except 0,0,7,101 \
    --except 160,80,191,111 \
    > check-last.txt 2>&1 || fail "the replay's last screen differs: $(cat check-last.txt)"
[ "$(report_score replay-esc/report.json)" = "$(recorded_score "$recording")" ] ||
    fail "the replay's score is not the recorded one"
grep -q '"cutOff": false' replay-esc/report.json || fail "the replay did not end by itself"
echo "replayed: the same screen before Esc, score $(recorded_score "$recording")"

echo "=== a recording watched in the window"
# The game ended by Esc, watched: the logo and the turns as they were, keys other than Esc doing
# nothing, and its end by the recorded Esc; nothing is recorded, no table written.
esc_recording=$(recording_of esc)
watch() {
    local name=$1
    rm -rf "watch-$name"
    mkdir "watch-$name"
    cp "$data"/* "watch-$name"/
    game_err=$work/watch-$name.err
    (
        cd "watch-$name" || exit 1
        ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" PINWHEEL_PLATFORM_LOG=1 \
            PINWHEEL_REPLAY="$work/$esc_recording" \
            exec "$game" > "$work/watch-$name.out" 2> "$game_err"
    ) &
    game_pid=$!
}
watch whole-run
started=$(date +%s)
window=$(wait_for_window_other_than "" 20) || fail "the watched game's window did not appear"
logo_window=$(wait_for_logo_after "$window" 20) || fail "the watched logo did not appear"
press "$logo_window" Right space Return
back=$(wait_for_window_other_than "$logo_window" 30) || fail "the watched game's window did not come back"
sleep 1
press "$back" Left Left space
wait_for_game 30 || fail "the watched game did not end by its recorded Esc"
[ "$status" -eq 0 ] || fail "the watched game ended with status $status"
took=$(($(date +%s) - started))
recorded_s=$(awk '/^end game/ { print int($4 / 1000000000) }' "$esc_recording")
[ "$took" -ge $((recorded_s - 1)) ] || fail "the replay took $took s of a run of $recorded_s s"
[ ! -e watch-whole-run/recordings ] || fail "watching a recording recorded it again"
cmp -s watch-whole-run/hscore.sco "$data/hscore.sco" || fail "watching a recording wrote the table"
echo "watched at the recorded pace: $took s for a run of $recorded_s s; keys did nothing"
watch stopped
window=$(wait_for_window_other_than "" 20) || fail "the watched game's window did not appear"
logo_window=$(wait_for_logo_after "$window" 20) || fail "the watched logo did not appear"
sleep 1
press "$logo_window" Escape
wait_for_game 5 || fail "Esc did not stop watching"
echo "Esc stopped watching in $waited_ms ms"

echo "=== a game closed in its third turn, resumed"
start_game closed
through_the_logo
random_pause
press "$back" Return # the second turn ends with a clear
random_pause
press "$back" Left Left Up
sleep 2
board_of before-close "$back" 7,5
geometry_before=$geometry
"$closer" "$back" || fail "cannot close the window"
wait_for_game 5 || fail "the game did not end when its window was closed"
recording=$(recording_of closed)
grep -q '^closed game ' "$recording" || fail "the recording does not say the window was closed"
# The screen as the game left it, from the headless runner's replay of the recording.
replay closed --shot end:closed.png

# The time bar at the close, from that screen: the picture widened to a window's 4:3, pixel for
# pixel, as the checker reads a window.
convert replay-closed/closed.png -sample '320x240!' closed-window.png ||
    fail "cannot widen the game's last screen"
close_bar=$("$checker" bar closed-window.png 0,0,320,240 expected) ||
    fail "cannot read the time bar of the game's last screen"

mv run-closed/recordings run-closed/closed-recordings
recording=run-closed/closed-recordings/$(basename "$recording")
game_err=$work/game-resumed.err
resume_started=$(date +%s%N)
(
    cd run-closed || exit 1
    ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" PINWHEEL_RECORDINGS="$work/run-closed/recordings" \
        PINWHEEL_RESUME="$work/$recording" exec "$game" > "$work/game-resumed.out" 2> "$game_err"
) &
# shellcheck disable=SC2034 # waited for by wait_for_game, ended on exit
game_pid=$!
window=$(wait_for_window_other_than "" 20) || fail "the resumed game's window did not appear"
# The game's last screen once the window shows it (its first frame comes after the window): all
# but the time bar and the cursor's outlines, which the resumed turn goes on changing.
wait_for_picture "$window" replay-closed/closed.png 20 --except 0,0,7,101 --except 112,80,143,111
board_of resumed "$window" 7,5
resumed_ms=$((($(date +%s%N) - resume_started) / 1000000))
geometry_resumed=$geometry
# Board, score and level as at the close: all but the time bar and the cursor's outlines, whose
# colours change in every pass, on both screenshots against the replay's last screen.
for name in before-close resumed; do
    geometry=$geometry_before
    [ "$name" = before-close ] || geometry=$geometry_resumed
    "$checker" same "shot-$name.png" "$geometry" replay-closed/closed.png --except 0,0,7,101 \
        --except 112,80,143,111 > "check-same-$name.txt" 2>&1 ||
        fail "shot-$name.png differs from the game's last screen: $(cat "check-same-$name.txt")"
done
head -n 10 board-before-close.txt > board-a.txt
head -n 10 board-resumed.txt > board-b.txt
cmp -s board-a.txt board-b.txt || fail "the resumed board differs: $(cat board-a.txt) / $(cat board-b.txt)"
before=$(awk '$1 == "bar" { print $2 }' board-before-close.txt)
after=$(awk '$1 == "bar" { print $2 }' board-resumed.txt)
# The bar loses a row every fifth of a second of a level-0 turn, and the resumed turn goes on from
# the close's: no higher then, and lower by no more than the rows of the time since the resumed
# game was started (the time of its screenshot, which a loaded host stretches, is not the game's
# to keep). The screenshot before the close came before it.
[ "$before" -ge "$close_bar" ] ||
    fail "the time bar stood at $before rows before the close and at $close_bar at it"
[ "$after" -le "$close_bar" ] ||
    fail "the time bar stood at $close_bar rows at the close and at $after after the resume"
[ $((close_bar - after)) -le $((resumed_ms / 200 + 1)) ] ||
    fail "the time bar stood at $close_bar rows at the close and at $after ${resumed_ms} ms after the resume"
echo "resumed: the same board, score and level; the time bar at $after rows $resumed_ms ms after the" \
    "start (at the close $close_bar, before it $before)"
until_game_over "$window"
press "$window" Return
random_pause
xdotool type --delay 120 BEA
xdotool key Return
random_pause
press "$window" space
wait_for_game 10 || fail "the resumed game did not go on to its end"
[ "$status" -eq 0 ] || fail "the resumed game ended with status $status"
grep -q '"BEA"' run-closed/hscore.sco || fail "the resumed game's result is not in the table"
echo "the resumed game went on to its end: $(head -n 1 run-closed/hscore.sco)"
echo "recording window test passed"
