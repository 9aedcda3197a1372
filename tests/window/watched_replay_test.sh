#!/usr/bin/env bash
# A recording watched by the desktop game (PINWHEEL_REPLAY), the logo program too, at the
# recorded pace: one made by the headless runner plays through with status 0 and nothing said;
# one whose checks or logo part go another way than the replay says which line and what, on
# stderr, and ends with status 3, as the headless runner does. The window is SDL's dummy one:
# nothing is looked at but what the programs say and their status.
#
# watched_replay_test.sh GAME HEADLESS DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it.
set -uo pipefail
game=$1
headless=$2
data=$3
work=$4
# A watched game with its logo lasts about 17 s; one without it, 3 s.
watch_timeout_seconds=90

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
cp "$data"/* .
chmod u+w ./*

failures=0
checks=0
check() {  # check DESCRIPTION COMMAND...
    local description=$1
    shift
    checks=$((checks + 1))
    "$@" || { echo "FAILED: $description"; failures=$((failures + 1)); }
}

# record NAME KEYS HEADLESS-OPTION...: NAME.rec, a run of the headless runner with those keys.
record() {
    local name=$1 keys=$2
    shift 2
    printf '%s' "$keys" > "$name.keys"
    "$headless" game --keys "$name.keys" --record "$name.rec" "$@" > /dev/null ||
        { echo "FAILED: the headless runner could not record $name"; exit 1; }
}
# edit NAME FROM TO: NAME-edited.rec, NAME.rec with its line FROM made TO.
edit() {
    sed "s/^$2\$/$3/" "$1.rec" > "$1-edited.rec"
    cmp -s "$1.rec" "$1-edited.rec" && { echo "FAILED: no line \"$2\" in $1.rec"; exit 1; }
}
# watch FILE: the desktop game watches FILE; its status in `status`, its stderr in FILE.err.
watch() {
    status=0
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PINWHEEL_REPLAY=$work/$1 \
        timeout $watch_timeout_seconds "$game" < /dev/null > "$1.out" 2> "$1.err" || status=$?
}
said() {  # said FILE LINE WORDS: FILE's stderr tells that the replay went another way at LINE
    # (a number, or "[0-9]+" for any), with WORDS
    grep -E "^pinwheel: the replay went another way than the recording, line $2: $3" "$1.err" \
        > /dev/null
}

# The game alone: Esc in its first turn.
record game $'2500 Esc\n' --no-prelude
watch game.rec
check "the recording as made: status 0, not $status ($(cat game.rec.err))" [ "$status" -eq 0 ]
check "the recording as made: nothing said" bash -c '! grep -q "another way" game.rec.err'

score_line=$(grep -n '^check score ' game.rec | cut -d: -f1)
edit game "check score 0" "check score 5"
watch game-edited.rec
check "another score: status 3, not $status" [ "$status" -eq 3 ]
check "another score: the check and its line are said ($(cat game-edited.rec.err))" \
    said game-edited.rec "$score_line" "game: score is 0 in the replay, 5 in the recording"
check "another score: in one line" [ "$(grep -c "another way" game-edited.rec.err)" -eq 1 ]

calibration=$(sed -n 's/^check calibration //p' game.rec)
calibration_line=$(grep -n '^check calibration ' game.rec | cut -d: -f1)
edit game "check calibration $calibration" "check calibration 1"
watch game-edited.rec
check "another calibration: status 3, not $status" [ "$status" -eq 3 ]
check "another calibration: said ($(cat game-edited.rec.err))" \
    said game-edited.rec "$calibration_line" \
    "game: calibration is $calibration in the replay, 1 in the recording"

# With the logo program, which replays its own part in a process of its own: its key wait takes
# the space bar typed during "Please wait...", the title picture the one at 14 s.
record logo $'500 Space\n14000 Space\n17000 Esc\n'
watch logo.rec
check "with the logo, as made: status 0, not $status ($(cat logo.rec.err))" [ "$status" -eq 0 ]
check "with the logo, as made: nothing said" bash -c '! grep -q "another way" logo.rec.err'

logo_end=$(grep '^end prelude ' logo.rec)
logo_begin_line=$(grep -n '^begin prelude ' logo.rec | cut -d: -f1)
edit logo "$logo_end" "${logo_end}1"
watch logo-edited.rec
check "the logo's end elsewhere: status 3, not $status" [ "$status" -eq 3 ]
check "the logo's end elsewhere: the logo program says where ($(cat logo-edited.rec.err))" \
    said logo-edited.rec "[0-9]+" "prelude: the program ended with status 0 at [0-9]+ ns, in the recording with 0 at ${logo_end##* }1 ns"
check "and the game says its logo's replay went another way" \
    said logo-edited.rec "$logo_begin_line" "prelude: its replay went another way"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
