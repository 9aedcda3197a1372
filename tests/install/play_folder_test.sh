#!/usr/bin/env bash
# The play folder that ./play and the installed launcher share (scripts/play-folder.sh): where it
# is made for each setting of the XDG data home, how a new start refreshes it, and how a start
# holds it for one game at a time.
# usage: play_folder_test.sh PLAY_FOLDER_SCRIPT SCRATCH_DIR
set -uo pipefail
script=$(readlink -f "$1")
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"

# A data folder like data/, its path with a blank in it.
data="$scratch/source data"
mkdir -p "$data"
printf 'palette\n' >"$data/palette.pal"
printf 'tile\n' >"$data/tile1.spr"
printf '1,"FIRST",100,1\n' >"$data/hscore.sco"
chmod a-w "$data"/*  # as an installed tree may be

# prepare HOME XDG_DATA_HOME|-: runs the shared function in a shell of its own, as the scripts
# do (set -euo pipefail), from a scratch working folder; prints the folder it chose.
prepare() {
    local home=$1 data_home=$2
    mkdir -p "$scratch/cwd"
    (
        cd "$scratch/cwd" || exit 1
        set -euo pipefail
        export HOME=$home
        if [ "$data_home" = - ]; then unset XDG_DATA_HOME; else export XDG_DATA_HOME=$data_home; fi
        source "$script"
        pinwheel_prepare_play_folder "$data"
        printf '%s\n' "$pinwheel_play_folder"
    )
}

same_files() {  # same_files FOLDER: every data file is there, byte for byte
    local name
    for name in palette.pal tile1.spr hscore.sco; do
        cmp -s "$data/$name" "$1/$name" || return 1
    done
}

# Where the folder goes: the XDG data home when it is an absolute path, else ~/.local/share.
while IFS='|' read -r label data_home want; do
    home="$scratch/home $label"
    got=$(prepare "$home" "${data_home//HOME/$home}")
    want=${want//HOME/$home}
    check "$label: folder $got, not $want" [ "$got" = "$want" ]
    check "$label: the data files are in it" same_files "$want"
done <<'CASES'
absolute|HOME/xdg data|HOME/xdg data/pinwheel
unset|-|HOME/.local/share/pinwheel
empty||HOME/.local/share/pinwheel
relative|relative/data|HOME/.local/share/pinwheel
CASES
check "a relative data home makes nothing in the working folder" [ ! -e "$scratch/cwd/relative" ]

# A new start puts back every data file but keeps the player's table, and leaves no stray file.
home="$scratch/home again"
folder=$(prepare "$home" -)
if [ "$folder" != "$home/.local/share/pinwheel" ]; then
    echo "FAILED: no play folder to go on with"
    exit 1
fi
check "the copied table is writable by the player" [ "$(stat -c %A "$folder/hscore.sco" | cut -c3)" = w ]
printf '1,"PLAYER",999,5\n' >"$folder/hscore.sco"
printf 'damaged\n' >"$folder/palette.pal"
rm "$folder/tile1.spr"
prepare "$home" - >/dev/null
check "a changed data file is refreshed" cmp -s "$data/palette.pal" "$folder/palette.pal"
check "a removed data file is put back" cmp -s "$data/tile1.spr" "$folder/tile1.spr"
check "the player's table is kept" grep -q PLAYER "$folder/hscore.sco"
check "only the data files are there" \
    [ "$(cd "$folder" && ls | tr '\n' ' ')" = "hscore.sco palette.pal tile1.spr " ]
rm "$folder/hscore.sco"
prepare "$home" - >/dev/null
check "a missing table is copied again" cmp -s "$data/hscore.sco" "$folder/hscore.sco"

# One game at a time: a start holds the folder for the program it goes on to (exec), and for what
# that program starts, until all of them have ended; a second start meanwhile is told so at once,
# in one line, and starts nothing.
# hold NAME PROGRAM...: holds the folder of HOME as a start does, then becomes PROGRAM; the
# status goes to NAME.status, what it said to NAME.err.
hold() {
    local name=$1
    shift
    (
        cd "$scratch/cwd" || exit 1
        set -euo pipefail
        export HOME=$home
        unset XDG_DATA_HOME
        source "$script"
        pinwheel_hold_play_folder pinwheel || exit
        exec "$@"
    ) 2>"$scratch/$name.err"
    echo $? >"$scratch/$name.status"
}
held_by_other() {  # held_by_other NAME: the start was refused as a second one
    [ "$(cat "$scratch/$1.status")" = 2 ] && [ "$(grep -c . "$scratch/$1.err")" = 1 ] &&
        grep -q "a game is already running in $folder" "$scratch/$1.err"
}
started() {  # started NAME: the start went on to its program, which said nothing
    [ "$(cat "$scratch/$1.status")" = 0 ] && [ ! -s "$scratch/$1.err" ]
}
mkfifo "$scratch/first-goes-on" "$scratch/logo-goes-on"
# The first game starts a logo program of its own and waits; each ends when told.
hold first bash -c 'read -r <"$1" & logo=$!; echo "$logo" >"$3"; read -r <"$2"' first \
    "$scratch/logo-goes-on" "$scratch/first-goes-on" "$scratch/logo.pid" &
first=$!
wait_until() {  # wait_until COMMAND...: up to 10 s
    local tenths=100
    until "$@"; do
        tenths=$((tenths - 1))
        [ "$tenths" -gt 0 ] || return 1
        sleep 0.1
    done
}
check "the first game started its logo program" wait_until test -s "$scratch/logo.pid"
hold second true
check "a second start while the first game runs is refused: $(cat "$scratch/second.err")" \
    held_by_other second
# The first game goes (as a kill would end it) while its logo program runs on: still held.
echo >"$scratch/first-goes-on"
wait "$first"
hold third true
check "held while the first game's logo program runs on: $(cat "$scratch/third.err")" \
    held_by_other third
echo >"$scratch/logo-goes-on"
check "the logo program ended" wait_until bash -c '! kill -0 "$1" 2>/dev/null' ended \
    "$(cat "$scratch/logo.pid")"
hold fourth true
check "once both have ended, a start goes on: $(cat "$scratch/fourth.err")" started fourth
# A game killed outright lets the folder go with it.
hold killed bash -c 'echo $$ >"$1"; exec sleep 60' killed "$scratch/killed.pid" 2>/dev/null &
killed=$!
check "the game to be killed started" wait_until test -s "$scratch/killed.pid"
hold beside true
check "it holds the folder" held_by_other beside
kill -KILL "$(cat "$scratch/killed.pid")"
wait "$killed"
hold after_kill true
check "after a kill -9 of the game, a start goes on: $(cat "$scratch/after_kill.err")" \
    started after_kill

# Without a table to start from, the start fails rather than running the game without one.
chmod u+w "$data"
mv "$data/hscore.sco" "$scratch/hscore.sco"
check "no table anywhere: the preparation fails" \
    bash -c '! "$@" >/dev/null 2>&1' prepare prepare "$scratch/home none" -
mv "$scratch/hscore.sco" "$data/hscore.sco"

finish
