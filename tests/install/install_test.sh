#!/usr/bin/env bash
# The installed game: `cmake --install` into a scratch prefix puts the programs, the data files,
# the launcher, a valid desktop entry, the icons, the manual page and the AppStream entry in place, and the launcher started from
# anywhere (through a link, without a display) makes the play folder, starts the installed game
# there, and the game finds the logo program and its data files.
# Skipped (77) where desktop-file-validate (package desktop-file-utils) or script(1) can't be had.
# usage: install_test.sh BUILD_DIR SOURCE_DATA_DIR SCRATCH_DIR
set -uo pipefail
build=$1
source_data=$2
scratch=$3

if ! command -v desktop-file-validate >/dev/null; then
    echo "SKIP: desktop-file-validate is missing (apt-get install desktop-file-utils)"
    exit 77
fi
if ! command -v script >/dev/null; then
    echo "SKIP: script(1) is missing (apt-get install bsdutils)"
    exit 77
fi

rm -rf "$scratch"
mkdir -p "$scratch"
# A blank in the prefix, so the launcher and the desktop entry have to quote their paths.
prefix="$scratch/prefix with blank"
sizes=(16 32 48 64 128 256)
# shellcheck source=launcher_session.sh
. "$(dirname "$0")/launcher_session.sh"

# --- The files -----------------------------------------------------------------------------------
if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    fail "cmake --install"
    finish
fi
launcher="$prefix/bin/pinwheel"
programs="$prefix/libexec/pinwheel"
installed_data="$prefix/share/pinwheel/data"
entry="$prefix/share/applications/pinwheel.desktop"

check "the launcher is an executable" [ -x "$launcher" ]
check "the game is an executable" [ -x "$programs/game" ]
check "the logo program is an executable beside it" [ -x "$programs/prelude" ]
for file in "$source_data"/*; do
    check "data file $(basename "$file") installed" cmp -s "$file" "$installed_data/$(basename "$file")"
done
check "only the data files" [ "$(ls "$installed_data")" = "$(ls "$source_data")" ]
# What cmake --install wrote, every file of it, is what docs/installing.md's table tells.
# shellcheck source=../docs/file_table.sh
. "$(dirname "$0")/../docs/file_table.sh"
mapfile -t installed <"$build/install_manifest.txt"  # (its last line has no newline)
installed=("${installed[@]#"$prefix"/}")
check "docs/installing.md's table holds the installed files" \
    table_mismatches "$(dirname "$0")/../../docs/installing.md" "${installed[@]}"

# The icons: PNG files of their own sizes, in full colour with alpha (colour type 6).
png_header() {  # width, height, bit depth and colour type of a PNG file
    local bytes
    bytes=$(od -An -tu1 -j16 -N10 "$1" 2>/dev/null | tr -s ' \n' ' ')
    read -r -a b <<<"$bytes"
    [ "${#b[@]}" -eq 10 ] || return 1
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7])) ${b[8]} ${b[9]}"
}
for size in "${sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pinwheel.png"
    check "icon ${size}x${size} is a PNG" [ "$(head -c 8 "$icon" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
    check "icon ${size}x${size}: $(png_header "$icon")" [ "$(png_header "$icon")" = "$size $size 8 6" ]
done

# The desktop entry: valid, and it starts the installed launcher and shows the installed icon.
check "desktop-file-validate passes" desktop-file-validate "$entry"
validation=$(desktop-file-validate "$entry" 2>&1)
check "desktop-file-validate has nothing to say: $validation" [ -z "$validation" ]
key() { sed -n "s/^$1=//p" "$entry"; }
# Exec's program, unquoted as a desktop reads it: the string's escapes, then the quoting's.
exec_value=$(key Exec)
program=${exec_value#\"}
program=${program%\"}
program=$(printf '%s' "$program" | sed -e 's/\\\\/\\/g' -e 's/\\\(.\)/\1/g' -e 's/%%/%/g')
check "Exec is the quoted launcher ($exec_value)" [ "\"$program\"" = "$exec_value" ]
check "Exec starts the installed launcher ($program)" [ "$program" = "$launcher" ]
check "Icon names the installed icon" [ "$(key Icon)" = pinwheel ]
check "a game" grep -qx 'Categories=Game;.*' "$entry"
check "no terminal" grep -qx 'Terminal=false' "$entry"

# The manual page and the AppStream entry; the page names the folders installed to.
page="$prefix/share/man/man6/pinwheel.6"
check "the manual page is installed" [ -f "$page" ]
check "the manual page names the installed data files" grep -qF "$installed_data/" "$page"
check "the manual page names the installed programs" grep -qF "$programs/" "$page"
metainfo=$(basename "$(dirname "$0")"/../../install/*.metainfo.xml)
check "the AppStream entry is installed ($metainfo)" [ -f "$prefix/share/metainfo/$metainfo" ]

# The launcher's options: answered without starting anything, and a bad one refused.
check "pinwheel --version" [ "$("$launcher" --version)" = "pinwheel 1.0" ]
check "pinwheel --help" bash -c '"$1" --help | grep -q -- --fullscreen' help "$launcher"
"$launcher" --windowed > "$scratch/bad-option.out" 2>&1
check "a bad option: status 2" [ $? -eq 2 ]
check "a bad option: one line ($(cat "$scratch/bad-option.out"))" \
    [ "$(grep -c . "$scratch/bad-option.out")" -eq 1 ]

# --- A start without a display ------------------------------------------------------------------
# The launcher, started from / through a link to it, on a terminal of its own (play_on_terminal).
data_home="$scratch/data home"
play_folder="$data_home/pinwheel"
mkdir -p "$scratch/links" "$scratch/home"
ln -s "$launcher" "$scratch/links/pinwheel"

play_on_terminal first / "$scratch/links/pinwheel"
check_started first
check "first start: the play folder holds every installed data file" same_as_installed

# The next start refreshes the play folder from the installed files but keeps the player's table.
printf '1,"PLAYER",99999,9\n' >>"$play_folder/hscore.sco"
player_table=$(cat "$play_folder/hscore.sco")
rm "$play_folder/tile3.spr"
printf 'damaged' >"$play_folder/card7.spr"
play_on_terminal second / "$scratch/links/pinwheel"
check_started second
table_kept() { grep -q PLAYER "$play_folder/hscore.sco" && [ "$(cat "$play_folder/hscore.sco")" = "$player_table" ]; }
check "second start: the player's table is kept" table_kept
check "second start: a removed picture is back" cmp -s "$installed_data/tile3.spr" "$play_folder/tile3.spr"
check "second start: a damaged picture is refreshed" cmp -s "$installed_data/card7.spr" "$play_folder/card7.spr"

# One game at a time in a play folder: the launcher started again while a game runs there, during
# its logo and in a turn, is told so at once in one line and starts nothing; the folder is not
# refreshed under the running game.
second_start_seconds=5
second_start() {  # second_start WHEN: the launcher, started again meanwhile without a terminal
    local when=$1 refreshed_before recordings_before
    refreshed_before=$(stat -c %y "$play_folder/palette.pal")
    recordings_before=$(ls "$play_folder/recordings" | wc -l)
    (cd / && exec env -i HOME="$scratch/home" PATH=/usr/bin:/bin XDG_DATA_HOME="$data_home" \
        SDL_VIDEODRIVER=$no_video SDL_AUDIODRIVER=dummy \
        timeout $second_start_seconds "$scratch/links/pinwheel" </dev/null >"$scratch/second-$when.out" 2>&1)
    local second_status=$?
    check "second game during the $when: status 2, not $second_status" [ "$second_status" -eq 2 ]
    check "second game during the $when: one line ($(cat "$scratch/second-$when.out"))" \
        [ "$(grep -c . "$scratch/second-$when.out")" -eq 1 ]
    check "second game during the $when: told a game is running" \
        grep -q "a game is already running in $play_folder" "$scratch/second-$when.out"
    check "second game during the $when: no recording of its own" \
        [ "$(ls "$play_folder/recordings" | wc -l)" -eq "$recordings_before" ]
    check "second game during the $when: the play folder not refreshed" \
        [ "$(stat -c %y "$play_folder/palette.pal")" = "$refreshed_before" ]
}
during_logo="second_start logo" during_turn="second_start turn" \
    play_on_terminal two_games / "$scratch/links/pinwheel"
check_started two_games
play_on_terminal after_two / "$scratch/links/pinwheel"
check_started after_two

# A spoilt newest recording is never offered: the launcher starts a new game and keeps the
# recording aside.
spoilt="$play_folder/recordings/2099-12-31_23-59-59.rec"
printf 'pinwheel recording 1\nrun 2099-12-31 23:59:59\nbegin game 5\nkey 7 x\n' >"$spoilt"
play_on_terminal spoilt / "$scratch/links/pinwheel"
check_started spoilt
check "spoilt: not offered" bash -c '! grep -q "Go on with it" "$1"' offered "$scratch/spoilt.out"
check "spoilt: the line says why and where it is kept" \
    grep -q "$spoilt: line 4: .*kept aside as $spoilt.refused, and a new game starts" "$scratch/spoilt.out"
check "spoilt: kept aside" [ -e "$spoilt.refused" ] && [ ! -e "$spoilt" ]
newest_recording=$(ls -t "$play_folder/recordings"/*.rec | head -n 1)
check "spoilt: the new game recorded to its end ($newest_recording)" \
    bash -c 'tail -n 1 "$1" | grep -q "^end game 0 "' newest "$newest_recording"

# What this tells apart: the same start in a folder that lacks one of the game's own files ends
# in the fatal error report, which the same keys close with status 1.
mkdir -p "$scratch/incomplete"
cp "$installed_data"/* "$scratch/incomplete/"
rm "$scratch/incomplete/tile2.spr"
play_on_terminal incomplete "$scratch/incomplete" "$programs/game"
check "incomplete: the logo program ran ($prelude_exe)" [ "$prelude_exe" = "$programs/prelude" ]
check "incomplete: the missing file is reported" grep -q "File not found" "$scratch/incomplete.out"
check "incomplete: the report ends with status 1, not $status" [ "$status" -eq 1 ]

# --- The window, where a virtual display can be had ----------------------------------------------
# Its class is the desktop entry's name, so that a desktop shows the entry's name and icon for it.
window_class_of_game() {
    local window
    for window in $(DISPLAY=$display xdotool search --name . 2>/dev/null); do
        if [ "$(DISPLAY=$display xdotool getwindowpid "$window" 2>/dev/null)" = "$game_pid" ]; then
            DISPLAY=$display xprop -id "$window" WM_CLASS 2>/dev/null
            return
        fi
    done
    return 1
}
has_window() { window_class_of_game >/dev/null; }
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xprop >/dev/null; then
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
        >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if wait_for 10 test -s "$scratch/display"; then
        display=:$(head -n 1 "$scratch/display")
        (cd / && exec env -i HOME="$scratch/home" PATH=/usr/bin:/bin DISPLAY="$display" \
            XDG_DATA_HOME="$data_home" SDL_AUDIODRIVER=dummy \
            "$scratch/links/pinwheel" </dev/null >"$scratch/window.out" 2>&1) &
        game_pid=$!
        check "window: the game opens a window" wait_for $start_timeout_seconds has_window
        class=$(window_class_of_game)
        check "window: $class" [ "$class" = 'WM_CLASS(STRING) = "pinwheel", "pinwheel"' ]
        kill -KILL $(children_of "$game_pid") "$game_pid" 2>/dev/null
        wait "$game_pid" 2>/dev/null
    else
        fail "window: Xvfb did not start: $(cat "$scratch/xvfb.log")"
    fi
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
else
    echo "Not checked without Xvfb, xdotool and xprop: the window's class"
fi

finish
