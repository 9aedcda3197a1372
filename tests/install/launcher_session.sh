# shellcheck shell=bash
# What the install tests share, sourced by each after it has read its arguments: counted checks
# with a closing "N passed, N failed" line, and starts of an installed launcher on a terminal of
# its own without a display, through the logo program into a turn and out with Esc. The script
# sets `scratch` (its work folder) before it sources this, and before it plays: `data_home` (the
# XDG data home the game gets), `programs` (where the game and the logo program are installed),
# `installed_data` (the installed data files) and `play_folder`.
#
# . "$(dirname "$0")/launcher_session.sh"
# shellcheck disable=SC2154 # scratch, data_home, programs, installed_data, play_folder are the sourcing script's

# A video driver that does not exist: no window, whatever display the test runs under; and the
# terminal alone asked for, without which a program finding no display ends at once.
no_video=pinwheel-test-no-video
# The logo program's pauses take about 10 s of real time.
start_timeout_seconds=60
# Loading the game's files takes well under a second; a missing one is reported at once.
after_logo_seconds=2
end_timeout_seconds=10
# Words of a fatal error report, or of a file the game could not find.
fatal_words='not found|error|illegal|hit any key'

# shellcheck source=checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

children_of() { ps -o pid= --ppid "$1" | tr -d ' '; }
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds; fails at the deadline
    local tenths=$(($1 * 10))
    shift
    while ! "$@"; do
        tenths=$((tenths - 1))
        [ "$tenths" -gt 0 ] || return 1
        sleep 0.1
    done
}
has_child() { [ -n "$(children_of "$1")" ]; }
# The programs a start runs as before it is the program itself: the shell that script(1) runs the
# command in, and the interpreter of a launcher that is a script (its #! line, through env).
# Until the launcher has become the game, its children are its own commands (flock taking the
# play folder, cp refreshing it, the game asked whether it can go on with a recording), not the
# logo program.
interpreters_of() {  # interpreters_of PROGRAM: their real paths, one a line
    local line interpreter argument
    readlink -f /bin/sh
    IFS= read -r line <"$1" 2>/dev/null || return 0
    [[ $line == '#!'* ]] || return 0
    read -r interpreter argument _ <<<"${line#\#!}"
    readlink -f "$interpreter"
    if [ "$(basename "$interpreter")" = env ] && [ -n "$argument" ]; then
        readlink -f "$(command -v "$argument")"
    fi
}
# runs_past PID INTERPRETERS: the process runs a program that is none of the interpreters.
runs_past() {
    local exe
    exe=$(readlink "/proc/$1/exe") && ! grep -qxF "$exe" <<<"$2"
}
has_no_child() { ! has_child "$1"; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# play_on_terminal NAME FOLDER PROGRAM: starts PROGRAM in FOLDER with no display (no video
# device at all) on a terminal of its own (script(1)): the game shows its text there and reads
# keys from it, so the logo program can be passed with a key and the space bar as a player
# would, and a fatal error would show there too. Once the logo has ended it gives the game a
# moment and presses Esc, which ends a turn's game in order (status 0) and a fatal error report
# with status 1. The terminal's text goes to NAME.out; sets game_pid, prelude_exe (what the game
# started), game_exe and game_folder (what ran where) and status (how the game ended). The
# commands in `during_logo` and `during_turn`, when set, run while the logo program runs and
# before the Esc.
during_logo=""
during_turn=""
play_on_terminal() {
    local name=$1 folder=$2 program=$3 keys terminal_pid prelude_pid interpreters
    game_pid="" prelude_exe="" game_exe="" game_folder="" status=""
    mkdir -p "$scratch/home"
    rm -f "$scratch/$name.keys"
    mkfifo "$scratch/$name.keys"
    exec {keys}<>"$scratch/$name.keys"
    (cd "$folder" && exec env -i HOME="$scratch/home" PATH=/usr/bin:/bin TERM=dumb \
        XDG_DATA_HOME="$data_home" SDL_VIDEODRIVER=$no_video PINWHEEL_TERMINAL_ONLY=1 SDL_AUDIODRIVER=dummy \
        script -qfec "exec $(printf '%q' "$program")" /dev/null \
        <&$keys >"$scratch/$name.out" 2>&1) &
    terminal_pid=$!
    interpreters=$(interpreters_of "$program")
    if wait_for $start_timeout_seconds has_child "$terminal_pid"; then
        game_pid=$(children_of "$terminal_pid")
        if wait_for $start_timeout_seconds runs_past "$game_pid" "$interpreters" &&
            wait_for $start_timeout_seconds has_child "$game_pid"; then
            prelude_pid=$(children_of "$game_pid")
            prelude_exe=$(readlink "/proc/$prelude_pid/exe")
            [ -z "$during_logo" ] || $during_logo
        fi
        game_exe=$(readlink "/proc/$game_pid/exe")
        game_folder=$(readlink "/proc/$game_pid/cwd")
        printf 'x' >&$keys
        sleep 0.5
        printf ' ' >&$keys
        wait_for $start_timeout_seconds has_no_child "$game_pid"
        sleep $after_logo_seconds
        [ -z "$during_turn" ] || $during_turn
        # One Esc: the logo program has ended, so the game reads it, in its turn or from the
        # terminal's buffer while it still loads. A game it does not end is killed (status 137).
        printf '\033' >&$keys
        wait_for $end_timeout_seconds ended "$game_pid" || kill -KILL "$game_pid"
    fi
    wait "$terminal_pid"
    status=$?
    exec {keys}>&-
}
trap '[ -z "${game_pid:-}" ] || kill -KILL "$game_pid" $(children_of "$game_pid") 2>/dev/null' EXIT

check_started() {  # check_started NAME: the game found its programs and files and played
    local name=$1
    check "$name: the game ran from the installed programs ($game_exe)" [ "$game_exe" = "$programs/game" ]
    check "$name: the game ran in the play folder ($game_folder)" [ "$game_folder" = "$play_folder" ]
    check "$name: it started the installed logo program ($prelude_exe)" \
        [ "$prelude_exe" = "$programs/prelude" ]
    check "$name: \"Please wait...\" on the terminal" grep -q "Please wait\.\.\." "$scratch/$name.out"
    check "$name: no fatal error: $(grep -iE "$fatal_words" "$scratch/$name.out")" \
        [ -z "$(grep -iE "$fatal_words" "$scratch/$name.out")" ]
    check "$name: a turn ended by Esc with status 0, not $status" [ "$status" -eq 0 ]
}

same_as_installed() {  # the play folder holds every installed data file, byte for byte
    local file
    for file in "$installed_data"/*; do
        cmp -s "$file" "$play_folder/$(basename "$file")" || return 1
    done
}
