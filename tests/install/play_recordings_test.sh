#!/usr/bin/env bash
# How ./play and the installed launcher start the game with its recordings
# (scripts/play-recordings.sh, with play-folder.sh beside it), with a stand-in game that tells
# what it was handed: every run recorded into the play folder's recordings/; --resume, or a yes
# on the terminal, going on with the newest recording (in the order the runs started, those of
# one second too) when its game did not end by itself, and only then; one the game cannot go on
# with never offered, a new game started instead; --replay FILE watched in a scratch folder of
# the data files that goes afterwards, the player's files untouched.
# usage: play_recordings_test.sh PLAY_OPTIONS_SCRIPT PLAY_RECORDINGS_SCRIPT
set -uo pipefail
options_script=$(readlink -f "$1")
recordings_script=$(readlink -f "$2")
folder_script=$(dirname "$recordings_script")/play-folder.sh
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_DATA_HOME=$work/data-home
play=$XDG_DATA_HOME/pinwheel
data=$work/data
mkdir -p "$play/recordings" "$data"
printf 'table\n' > "$data/hscore.sco"
printf 'colours\n' > "$data/palette.pal"

# The stand-in game: where it ran, what it was handed, and a table written where it runs. Asked
# whether it can go on with a recording (PINWHEEL_RESUMABLE), it says no to one holding the word
# "spoilt", in one line, and sets it aside as the game does.
cat > game <<'EOF_GAME'
#!/usr/bin/env bash
if [ -n "${PINWHEEL_RESUMABLE:-}" ]; then
    echo "asked=$PINWHEEL_RESUMABLE" >> "$GAME_ASKED"
    if grep -q spoilt "$PINWHEEL_RESUMABLE"; then
        mv "$PINWHEEL_RESUMABLE" "$PINWHEEL_RESUMABLE.refused"
        echo "pinwheel: $PINWHEEL_RESUMABLE is spoilt; a new game starts" >&2
        exit 2
    fi
    exit 0
fi
{
    echo "cwd=$PWD"
    echo "recordings=${PINWHEEL_RECORDINGS:-}"
    echo "resume=${PINWHEEL_RESUME:-}"
    echo "replay=${PINWHEEL_REPLAY:-}"
    echo "files=$(ls | tr '\n' ' ')"
} > "$GAME_SAYS"
echo written > hscore.sco
exit "${GAME_STATUS:-0}"
EOF_GAME
chmod +x game
export GAME_SAYS=$work/said GAME_ASKED=$work/asked

# start [ANSWER] -- ARGUMENT...: the game started as the launcher starts it, ANSWER typed at a
# terminal when given (script(1) gives the launcher one); its status into `status`.
start() {
    local answer=$1
    shift 2
    rm -f "$GAME_SAYS" "$GAME_ASKED"
    local run=(bash -c 'set -euo pipefail; source "$0"; source "$1"; source "$2"; shift 2
        pinwheel_take_options pinwheel 1.0 "$@" || exit
        pinwheel_start_game "$GAME" pinwheel "$DATA"' \
        "$folder_script" "$options_script" "$recordings_script" "$@")
    status=0
    if [ -n "$answer" ]; then
        # script(1) runs its command with $SHELL, which need not be bash: the %q quoting is bash's.
        printf '%s\n' "$answer" | DATA=$data GAME=$work/game SHELL=$BASH script -qec "$(printf '%q ' "${run[@]}")" \
            /dev/null > terminal.out 2>&1 || status=$?
    else
        DATA=$data GAME=$work/game "${run[@]}" < /dev/null > start.out 2> start.err || status=$?
    fi
}
said() {
    sed -n "s/^$1=//p" "$GAME_SAYS" 2> /dev/null
}

recording() {  # recording NAME LAST-LINES...: a recording whose game ends as told
    local name=$1
    shift
    {
        printf 'pinwheel recording 1\nrun 2026-12-24 %s\nbegin game 1\nkey 1 2 27 0\n' "$name"
        printf '%s\n' "$@"
    } > "$play/recordings/$name.rec"
}
closed=('closed game 9 100' 'check score 0' 'end game 0 100')
finished=('check score 10' 'end game 0 200')

start "" --
check "a run is recorded into the play folder's recordings ($(said recordings))" \
    [ "$(said recordings)" = "$play/recordings" ]
check "in the play folder" [ "$(said cwd)" = "$play" ]
check "the play folder is prepared from the data files ($(said files))" \
    [ "$(said files)" = "hscore.sco palette.pal recordings " ]
check "nothing to go on with" [ -z "$(said resume)" ]
check "nothing asked of the game" [ ! -e "$GAME_ASKED" ]
start "" -- --resume
check "--resume with nothing unfinished: status 2" [ "$status" -eq 2 ]
check "--resume with nothing unfinished: one line" [ "$(grep -c . start.err)" -eq 1 ]
check "--resume with nothing unfinished: the game does not start" [ ! -e "$GAME_SAYS" ]

recording 2026-12-24_10-00-00 "${closed[@]}"
recording 2026-12-24_11-00-00 "${finished[@]}"
start "" -- --resume
check "an older unfinished game is not gone on with" [ "$status" -eq 2 ]

recording 2026-12-24_12-00-00 "${closed[@]}"
start "" -- --resume
check "--resume goes on with a closed game ($(said resume))" \
    [ "$(said resume)" = "$play/recordings/2026-12-24_12-00-00.rec" ]
check "the game was asked whether it can ($(cat "$GAME_ASKED"))" \
    [ "$(cat "$GAME_ASKED")" = "asked=$play/recordings/2026-12-24_12-00-00.rec" ]
check "and records on" [ "$(said recordings)" = "$play/recordings" ]
start "" --
check "without --resume and without a terminal, nothing is gone on with" [ -z "$(said resume)" ]

# Runs started in the same second: the first has no number, the next -2, -3 … -10.
recording 2026-12-24_12-00-00-2 "${finished[@]}"
start "" -- --resume
check "a second run in the same second is newer than the first: nothing to go on with" \
    [ "$status" -eq 2 ]
recording 2026-12-24_12-00-00-10 "${closed[@]}"
recording 2026-12-24_12-00-00-9 "${finished[@]}"
start "" -- --resume
check "the tenth run of a second is newer than the ninth ($(said resume))" \
    [ "$(said resume)" = "$play/recordings/2026-12-24_12-00-00-10.rec" ]
printf 'not the game'"'"'s\n' > "$play/recordings/zz-my-copy.rec"
start "" -- --resume
check "a file not named by a start is not the newest ($(said resume))" \
    [ "$(said resume)" = "$play/recordings/2026-12-24_12-00-00-10.rec" ]

recording 2026-12-24_13-00-00 'at 5 6'
start "" -- --resume
check "--resume goes on with a game cut short" \
    [ "$(said resume)" = "$play/recordings/2026-12-24_13-00-00.rec" ]

# The newest spoilt: never offered; a new game starts, and the file is kept aside.
recording 2026-12-24_14-00-00 'spoilt line'
start "" -- --resume
check "--resume of a spoilt recording: a new game ($(said resume); status $status)" \
    [ "$status" -eq 0 ] && [ -e "$GAME_SAYS" ] && [ -z "$(said resume)" ]
check "--resume of a spoilt recording: the game's one line ($(cat start.err))" \
    [ "$(grep -c spoilt start.err)" -eq 1 ]
check "the spoilt recording is kept aside" [ -e "$play/recordings/2026-12-24_14-00-00.rec.refused" ]

if command -v script > /dev/null; then
    start y --
    check "a yes on the terminal goes on with it ($(said resume))" \
        [ "$(said resume)" = "$play/recordings/2026-12-24_13-00-00.rec" ]
    check "the question names the game's start" grep -q "started 2026-12-24 2026-12-24_13-00-00" terminal.out
    start n --
    check "a no on the terminal starts a new game" [ -z "$(said resume)" ]
    check "a no still records the new game" [ "$(said recordings)" = "$play/recordings" ]
    start "" --

    recording 2026-12-24_15-00-00 'spoilt again'
    start y --
    check "a spoilt newest on a terminal: a new game ($(said resume))" \
        [ -e "$GAME_SAYS" ] && [ -z "$(said resume)" ]
    check "a spoilt newest on a terminal: not offered" bash -c '! grep -q "Go on" terminal.out'
    check "a spoilt newest on a terminal: the game's line" grep -q spoilt terminal.out

    printf 'pinwheel recording 1\nbegin game 1\nat 5 6\n' > "$play/recordings/2026-12-24_16-00-00.rec"
    start y --
    check "a recording without its start: asked without one ($(tr -d '\r' < terminal.out))" \
        grep -q "^Your last game was left unfinished. Go on with it?" terminal.out
    check "and gone on with" [ "$(said resume)" = "$play/recordings/2026-12-24_16-00-00.rec" ]
else
    echo "the terminal's question is not tried: no script(1)"
fi

printf 'table\n' > "$play/hscore.sco"  # the stand-in game wrote it where it ran
printf 'the player'"'"'s own\n' > "$play/palette.pal"
start "" -- --replay "$play/recordings/2026-12-24_11-00-00.rec"
check "--replay watches the recording ($(said replay))" \
    [ "$(said replay)" = "$play/recordings/2026-12-24_11-00-00.rec" ]
check "--replay records nothing" [ -z "$(said recordings)" ]
check "--replay runs outside the play folder ($(said cwd))" [ "$(said cwd)" != "$play" ]
check "--replay has the data files ($(said files))" [ "$(said files)" = "hscore.sco palette.pal " ]
check "--replay's files are the data files" [ "$(cat "$data/palette.pal")" = colours ]
check "--replay leaves the player's table as it was" [ "$(cat "$play/hscore.sco")" = table ]
check "--replay leaves the play folder as it was" [ "$(cat "$play/palette.pal")" = "the player's own" ]
check "--replay's scratch folder goes afterwards" [ ! -e "$(said cwd)" ]
cd "$play/recordings" || exit 1
start "" -- --replay 2026-12-24_11-00-00.rec
cd "$work" || exit 1
check "--replay of a name in the current folder ($(said replay))" \
    [ "$(said replay)" = "$play/recordings/2026-12-24_11-00-00.rec" ]
GAME_STATUS=3 start "" -- --replay "$play/recordings/2026-12-24_11-00-00.rec"
check "--replay ends with the game's status ($status)" [ "$status" -eq 3 ]
start "" -- --replay "$work/no-such.rec"
check "--replay of no file: status 2" [ "$status" -eq 2 ]
check "--replay of no file: one line ($(cat start.err))" [ "$(grep -c . start.err)" -eq 1 ]
mv "$play" "$work/away"
start "" -- --replay "$work/away/recordings/2026-12-24_11-00-00.rec"
check "--replay without a play folder: watched ($status)" [ "$status" -eq 0 ] && [ -n "$(said replay)" ]
check "--replay makes no play folder" [ ! -e "$play" ]
mv "$work/away" "$play"

# One game at a time: while one runs in the play folder, another start is told so and starts
# nothing; the folder is not refreshed under the running game.
cat > waiting-game <<'EOF_GAME'
#!/usr/bin/env bash
echo started > "$GAME_SAYS"
until [ -e "$GAME_ENDS" ]; do sleep 0.1; done
EOF_GAME
chmod +x waiting-game
(export GAME_SAYS=$work/said-first GAME_ENDS=$work/first-ends
 DATA=$data GAME=$work/waiting-game bash -c 'set -euo pipefail; source "$0"; source "$1"; source "$2"
    pinwheel_take_options pinwheel 1.0 || exit
    pinwheel_start_game "$GAME" pinwheel "$DATA"' "$folder_script" "$options_script" "$recordings_script"
) < /dev/null > /dev/null 2>&1 &
first=$!
tenths=100
until [ -s "$work/said-first" ] || [ "$tenths" -eq 0 ]; do sleep 0.1; tenths=$((tenths - 1)); done
check "the first game runs" [ -s "$work/said-first" ]
printf 'changed\n' > "$play/palette.pal"
start "" --
check "a second game while the first runs: status 2 ($status)" [ "$status" -eq 2 ]
check "a second game while the first runs: one line ($(cat start.err))" \
    [ "$(grep -c . start.err)" -eq 1 ] && grep -q "a game is already running in $play" start.err
check "a second game while the first runs: not started" [ ! -e "$GAME_SAYS" ]
check "the play folder is not refreshed under the first" [ "$(cat "$play/palette.pal")" = changed ]
touch "$work/first-ends"
wait "$first"
start "" --
check "once the first has ended, a game starts ($status)" [ "$status" -eq 0 ] && [ -e "$GAME_SAYS" ]


# --send: send-recording beside the game is handed the recording named, or the newest in the
# play folder's recordings/; no game starts. Without it, one line and status 2.
cat > send-recording <<'EOF_SEND'
#!/usr/bin/env bash
echo "sent=$*" > "$GAME_SAYS"
EOF_SEND
chmod +x send-recording
start "" -- --send "$work/mine.rec"
check "--send FILE: that file ($(said sent))" [ "$status" -eq 0 ] && [ "$(said sent)" = "$work/mine.rec" ]
start "" -- --send
check "--send: the play folder's newest ($(said sent))" \
    [ "$status" -eq 0 ] && [ "$(said sent)" = "--last $play/recordings" ]
rm send-recording
start "" -- --send
check "--send without send-recording: status 2 ($status)" [ "$status" -eq 2 ] &&
    grep -q "send is not in this build" start.err
finish
