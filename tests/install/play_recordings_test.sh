#!/usr/bin/env bash
# How ./play and the installed launcher start the game with its recordings
# (scripts/play-recordings.sh), with a stand-in game that tells what it was handed: every run
# recorded into the play folder's recordings/; --resume, or a yes on the terminal, going on with
# the newest recording when its game did not end by itself (its window closed, or the run cut
# short), and only then; --replay FILE watched in a scratch copy of the play folder that goes
# afterwards, the player's files untouched.
# usage: play_recordings_test.sh PLAY_OPTIONS_SCRIPT PLAY_RECORDINGS_SCRIPT
set -uo pipefail
options_script=$(readlink -f "$1")
recordings_script=$(readlink -f "$2")
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
play=$work/play
mkdir -p "$play/recordings"
printf 'table\n' > "$play/hscore.sco"
printf 'colours\n' > "$play/palette.pal"

# The stand-in game: where it ran, what it was handed, and a table written where it runs.
cat > game <<'EOF'
#!/usr/bin/env bash
{
    echo "cwd=$PWD"
    echo "recordings=${PINWHEEL_RECORDINGS:-}"
    echo "resume=${PINWHEEL_RESUME:-}"
    echo "replay=${PINWHEEL_REPLAY:-}"
    echo "files=$(ls | tr '\n' ' ')"
} > "$GAME_SAYS"
echo written > hscore.sco
exit "${GAME_STATUS:-0}"
EOF
chmod +x game
export GAME_SAYS=$work/said

# start [ANSWER] -- ARGUMENT...: the game started as the launcher starts it, ANSWER typed at a
# terminal when given (script(1) gives the launcher one); its status into `status`.
start() {
    local answer=$1
    shift 2
    rm -f "$GAME_SAYS"
    local run=(bash -c 'set -euo pipefail; source "$0"; source "$1"; shift
        pinwheel_take_options pinwheel 1.0 "$@" || exit
        pinwheel_play_folder=$PLAY pinwheel_start_game "$GAME" pinwheel' \
        "$options_script" "$recordings_script" "$@")
    status=0
    if [ -n "$answer" ]; then
        printf '%s\n' "$answer" | PLAY=$play GAME=$work/game script -qec "$(printf '%q ' "${run[@]}")" \
            /dev/null > terminal.out 2>&1 || status=$?
    else
        PLAY=$play GAME=$work/game "${run[@]}" < /dev/null > start.out 2> start.err || status=$?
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

start "" --
check "a run is recorded into the play folder's recordings ($(said recordings))" \
    [ "$(said recordings)" = "$play/recordings" ]
check "in the play folder" [ "$(said cwd)" = "$play" ]
check "nothing to go on with" [ -z "$(said resume)" ]
start "" -- --resume
check "--resume with nothing unfinished: status 2" [ "$status" -eq 2 ]
check "--resume with nothing unfinished: one line" [ "$(grep -c . start.err)" -eq 1 ]
check "--resume with nothing unfinished: the game does not start" [ ! -e "$GAME_SAYS" ]

recording 2026-12-24_10-00-00 'closed game 9 100' 'check score 0' 'end game 0 100'
recording 2026-12-24_11-00-00 'check score 10' 'end game 0 200'
start "" -- --resume
check "an older unfinished game is not gone on with" [ "$status" -eq 2 ]

recording 2026-12-24_12-00-00 'closed game 9 100' 'check score 0' 'end game 0 100'
start "" -- --resume
check "--resume goes on with a closed game ($(said resume))" \
    [ "$(said resume)" = "$play/recordings/2026-12-24_12-00-00.rec" ]
check "and records on" [ "$(said recordings)" = "$play/recordings" ]
start "" --
check "without --resume and without a terminal, nothing is gone on with" [ -z "$(said resume)" ]

recording 2026-12-24_13-00-00 'at 5 6'
start "" -- --resume
check "--resume goes on with a game cut short" \
    [ "$(said resume)" = "$play/recordings/2026-12-24_13-00-00.rec" ]

if command -v script > /dev/null; then
    start y --
    check "a yes on the terminal goes on with it ($(said resume))" \
        [ "$(said resume)" = "$play/recordings/2026-12-24_13-00-00.rec" ]
    check "the question names the game's start" grep -q "started 2026-12-24 2026-12-24_13-00-00" terminal.out
    start n --
    check "a no on the terminal starts a new game" [ -z "$(said resume)" ]
    check "a no still records the new game" [ "$(said recordings)" = "$play/recordings" ]
    start "" --
else
    echo "the terminal's question is not tried: no script(1)"
fi

printf 'table\n' > "$play/hscore.sco"  # the stand-in game wrote it where it ran
start "" -- --replay "$play/recordings/2026-12-24_11-00-00.rec"
check "--replay watches the recording ($(said replay))" \
    [ "$(said replay)" = "$play/recordings/2026-12-24_11-00-00.rec" ]
check "--replay records nothing" [ -z "$(said recordings)" ]
check "--replay runs outside the play folder ($(said cwd))" [ "$(said cwd)" != "$play" ]
check "--replay has the play folder's files ($(said files))" [ "$(said files)" = "hscore.sco palette.pal " ]
check "--replay leaves the player's table as it was" [ "$(cat "$play/hscore.sco")" = table ]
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

finish
