#!/usr/bin/env bash
# The play folder that ./play and the installed launcher share (scripts/play-folder.sh): where it
# is made for each setting of the XDG data home, and how a new start refreshes it.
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

# Without a table to start from, the start fails rather than running the game without one.
chmod u+w "$data"
mv "$data/hscore.sco" "$scratch/hscore.sco"
check "no table anywhere: the preparation fails" \
    bash -c '! "$@" >/dev/null 2>&1' prepare prepare "$scratch/home none" -
mv "$scratch/hscore.sco" "$data/hscore.sco"

finish
