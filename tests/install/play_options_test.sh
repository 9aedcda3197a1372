#!/usr/bin/env bash
# The options of one run that ./play and the installed launcher share (scripts/play-options.sh):
# what each puts in the environment for the programs, and a bad one: one line and status 2.
# usage: play_options_test.sh PLAY_OPTIONS_SCRIPT
set -uo pipefail
script=$(readlink -f "$1")
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"

# take ARGUMENT...: the options taken in a shell of their own, as the scripts take them
# (set -euo pipefail); prints the status, whether there is nothing to start, and what they
# exported, on one line; what they said goes to take.out and take.err.
take() {
    (
        set -euo pipefail
        unset PINWHEEL_FULLSCREEN PINWHEEL_WINDOW_SIZE PINWHEEL_VOLUME PINWHEEL_FOCUS_PAUSE
        source "$script"
        status=0
        pinwheel_take_options pinwheel 1.0 "$@" >take.out 2>take.err || status=$?
        printf 'status=%s done=%s %s\n' "$status" "${pinwheel_options_done:-}" \
            "$(env | grep '^PINWHEEL_' | sort | tr '\n' ' ')"
    )
}

cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT

while IFS='|' read -r arguments want; do
    # shellcheck disable=SC2086 # the arguments are words
    got=$(take $arguments)
    check "$arguments: $got, not $want" [ "$got" = "$want" ]
    check "$arguments: nothing said" [ ! -s take.err ]
done <<'CASES'
|status=0 done=0 
--fullscreen|status=0 done=0 PINWHEEL_FULLSCREEN=1 
--window 640x480|status=0 done=0 PINWHEEL_WINDOW_SIZE=640x480 
--window=1280x960 --no-pause|status=0 done=0 PINWHEEL_FOCUS_PAUSE=0 PINWHEEL_WINDOW_SIZE=1280x960 
--volume 0|status=0 done=0 PINWHEEL_VOLUME=0 
--volume=080 --fullscreen|status=0 done=0 PINWHEEL_FULLSCREEN=1 PINWHEEL_VOLUME=80 
--volume 100|status=0 done=0 PINWHEEL_VOLUME=100 
CASES

got=$(take --help)
check "--help: $got" [ "$got" = "status=0 done=1 " ]
check "--help names every option" bash -c 'for o in --fullscreen --window --volume --no-pause --resume --replay --daily --send --help --version; do grep -q -- "$o" take.out || exit 1; done'

# The daily game: today's, by the player's calendar.
got=$(take --daily --fullscreen)
check "--daily: $got" [ "$got" = "status=0 done=0 PINWHEEL_DAILY=$(date +%F) PINWHEEL_FULLSCREEN=1 " ]
got=$(take --version --bogus)
check "--version: $got" [ "$got" = "status=0 done=1 " ]
check "--version says it" [ "$(cat take.out)" = "pinwheel 1.0" ]

# What the recordings' options leave for the start of the game (play-recordings.sh).
taken_recording() {
    (
        set -euo pipefail
        source "$script"
        status=0
        pinwheel_take_options pinwheel 1.0 "$@" >take.out 2>take.err || status=$?
        printf 'status=%s resume=%s replay=%s\n' "$status" "${pinwheel_resume:-}" \
            "${pinwheel_replay_file:-}"
    )
}
while IFS='|' read -r arguments want; do
    # shellcheck disable=SC2086
    got=$(taken_recording $arguments)
    check "$arguments: $got, not $want" [ "$got" = "$want" ]
done <<'CASES'
|status=0 resume=0 replay=
--resume|status=0 resume=1 replay=
--replay old.rec --fullscreen|status=0 resume=0 replay=old.rec
--replay=game.rec|status=0 resume=0 replay=game.rec
CASES

# What --send leaves for the start: the recording named, or none (the newest is sent).
taken_send() {
    (
        set -euo pipefail
        source "$script"
        status=0
        pinwheel_take_options pinwheel 1.0 "$@" >take.out 2>take.err || status=$?
        printf 'status=%s send=%s file=%s\n' "$status" "${pinwheel_send:-}" "${pinwheel_send_file:-}"
    )
}
while IFS='|' read -r arguments want; do
    # shellcheck disable=SC2086
    got=$(taken_send $arguments)
    check "$arguments: $got, not $want" [ "$got" = "$want" ]
done <<'CASES'
|status=0 send=0 file=
--send|status=0 send=1 file=
--send game.rec|status=0 send=1 file=game.rec
--send=game.rec|status=0 send=1 file=game.rec
--send --fullscreen|status=0 send=1 file=
CASES

# Bad options: one line naming the fault, and status 2 (with which the scripts end at once).
while IFS='|' read -r arguments said; do
    # shellcheck disable=SC2086
    got=$(take $arguments)
    check "$arguments: $got" [ "${got%% *}" = "status=2" ]
    check "$arguments: one line" [ "$(grep -c . take.err)" -eq 1 ]
    check "$arguments: says \"$said\": $(cat take.err)" grep -qF -- "$said" take.err
done <<'CASES'
--bogus|pinwheel: --bogus is no option (see pinwheel --help)
--window|--window needs a size
--window 640|--window 640 is no size
--window 0x480|--window 0x480 is no size
--window 20000x480|--window 20000x480 is no size
--window=64ox480|--window 64ox480 is no size
--window 319x240|--window 319x240 is smaller than 320x240
--window 640x100|--window 640x100 is smaller than 320x240
--volume|--volume needs a number
--volume 101|--volume 101 is no number from 0 to 100
--volume -1|--volume -1 is no number
--volume loud|--volume loud is no number
--fullscreen --nopause|--nopause is no option
--replay|--replay needs a recording
--replay=|--replay needs a recording
--resume --replay x.rec|--resume and --replay go one at a time
--daily --resume|--daily starts a new game
--replay x.rec --daily|--daily starts a new game
--send --replay x.rec|--send sends a recording and starts no game
--daily --send|--send sends a recording and starts no game
--send=|--send= needs a recording
CASES

finish
