#!/usr/bin/env bash
# The machine as a player's console, on the real game in a window under Xvfb (without its logo
# program, for speed). Pause: in a turn the focus is taken away for 10 s (another window focused)
# and then the Pause key is pressed for 10 s: each time the picture is hidden, "Paused" and its
# hint alone on black from the pause's start to its end, the time bar stands (after the pause it
# has lost no more than the time outside the pause took), the key that ends the pause does not
# reach the game, and the turn then runs on at the pace it had; after a pause the picture is the
# game's own again. The
# remembered settings: a window moved and resized, and full screen, come back on the next run
# (with no window manager the game itself sizes a full-screen window over the screen); an option
# for one run is not remembered; a bad value in the settings file gets one line and is left out
# alone (the size beside it holds), and the file is left as it was. A window destroyed by
# another program ends the game in order, status 0.
#
# console_window_test.sh GAME HEADLESS CHECKER DATA_DIR WORK_DIR
# Exits 77 (skipped) where Xvfb, xdotool, ImageMagick's import or xlogo (x11-apps) cannot be found.

set -u

game=$1
headless=$2
checker=$3
data=$4
work=$5
title="Pinwheel"
# The window's own size when nothing is remembered, on Xvfb's 1024 x 768 screen.
default_size="960 720"
# The test's Xvfb screen (xvfb_session.sh), which a full-screen window covers.
screen_size="1024 768"
pause_seconds=10

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
require_tools "console window test" Xvfb xdotool import xlogo

rm -rf "$work"
mkdir -p "$work/bin-alone"
cd "$work" || exit 1
cp "$game" bin-alone/game
settings_file=$XDG_CONFIG_HOME/pinwheel/pinwheel.conf

game_pid=""
other_pid=""
end_on_exit game_pid other_pid
game_err=""
show_on_failure game_err "the game's stderr"

# The board of the first deal, as the headless runner shows it.
headless_pictures "" game --no-prelude --until 3000 --shot 2900:board.png

start_xvfb

# start NAME VARIABLE=VALUE...: the game in a fresh copy of the data, with those in its
# environment; its window in `window`.
start() {
    local name=$1 _
    shift
    rm -rf "run-$name"
    mkdir "run-$name"
    cp "$data"/* "run-$name"/
    game_err=$work/$name.err
    (
        cd "run-$name" || exit 1
        exec env ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" PINWHEEL_PLATFORM_LOG=1 "$@" \
            "$work/bin-alone/game" > "$work/$name.out" 2> "$game_err"
    ) &
    game_pid=$!
    # Looked for once its way of presenting is chosen, the window as it stays.
    for _ in $(seq 1 100); do
        grep -q "^platform: present: " "$game_err" 2> /dev/null && break
        sleep 0.1
    done
    window=$(wait_for_window_other_than "" 20) || fail "$name: the game's window did not appear"
}

# shot NAME: a screenshot as shot-NAME.png, the window's place on it in `geometry`.
shot() {
    local X Y WIDTH HEIGHT
    screenshot "shot-$1.png"
    read_geometry "$window"
    geometry="$X,$Y,$WIDTH,$HEIGHT"
}

# Waits for the first deal; the time bar's full rows then in `rows`.
wait_for_deal() {
    local _
    for _ in $(seq 1 40); do
        sleep 0.5
        shot dealt
        if "$checker" board shot-dealt.png "$geometry" expected 9,6 board-dealt.txt \
            > check-dealt.txt 2>&1 || [ $? -eq 3 ]; then
            return 0
        fi
    done
    cat check-dealt.txt
    fail "the first deal is not shown"
}

# bar NAME: the time bar's full rows on a new screenshot, into `rows` (and said).
bar() {
    shot "$1"
    rows=$("$checker" bar "shot-$1.png" "$geometry" expected) || fail "cannot read the time bar"
    echo "  $1: $rows rows of the time bar full"
}

shows_paused() {
    shot "$1"
    "$checker" paused "shot-$1.png" "$geometry"
}

# The picture is the game's own (no "Paused" left on it): the board reads, with the cursor at
# 9,6 (retried where its random colours hide it), and the rest is as the first deal showed it.
shows_board() {
    local try result
    for try in 1 2 3 4 5; do
        shot "$1"
        "$checker" board "shot-$1.png" "$geometry" expected 9,6 "board-$1.txt" \
            expected/board.png > "check-$1.txt" 2>&1
        result=$?
        [ "$result" -eq 3 ] || break
        sleep 0.05
    done
    cat "check-$1.txt"
    return "$result"
}

# Tenths of a second since the epoch, for the turn's pace.
tenths() {
    echo $(($(date +%s%N) / 100000000))
}

# pause_for WAY: a pause of pause_seconds begun and ended the WAY said ("focus" or "key"), in a
# running turn; checks the bar, the picture and the pace around it.
pause_for() {
    local way=$1 before after during_end rate started resumed end_tenths running_at lost allowed
    echo "=== a pause by $way"
    bar "$way-before"
    before=$rows
    started=$(tenths)
    sleep 2
    bar "$way-running"
    after=$rows
    running_at=$(tenths)
    # Rows emptied a tenth of a second (a 20 s turn empties 100 rows: 0.5).
    rate=$(((before - after) * 10 / ($(tenths) - started)))
    [ "$after" -lt "$before" ] || fail "the time bar does not run: $before then $after rows"
    case $way in
        focus)
            # In the corner beside the game's window, so that the whole window is seen.
            xlogo -geometry 28x20+995+2 > /dev/null 2>&1 &
            other_pid=$!
            other=$(timeout 10 xdotool search --sync --onlyvisible --class xlogo | head -n 1)
            [ -n "$other" ] || fail "the other window did not appear"
            xdotool windowfocus --sync "$other" || fail "cannot focus the other window"
            ;;
        key)
            press "$window" Pause
            ;;
    esac
    sleep 0.5
    shows_paused "$way-paused" || fail "the picture shows while paused, or \"Paused\" does not"
    sleep "$pause_seconds"
    shows_paused "$way-paused-end" || fail "\"Paused\" alone on black did not stay"
    case $way in
        focus)
            xdotool windowfocus --sync "$window" || fail "cannot focus the game's window"
            kill "$other_pid" 2> /dev/null
            other_pid=""
            ;;
        key)
            press "$window" Right  # ends the pause, and is not the game's
            ;;
    esac
    resumed=$(tenths)
    sleep 0.5
    shows_board "$way-resumed" || fail "the picture after the pause is not the game's own"
    bar "$way-resumed"
    during_end=$rows
    # The bar stood while paused: it lost no more rows than the time outside the pause allows
    # (all the time from the reading before, less the pause's and the half second after its
    # start), where running on it would have lost some 50 more.
    lost=$((after - rows))
    allowed=$(((before - after) * ($(tenths) - running_at - pause_seconds * 10 - 5) /
        (running_at - started) + 2))
    echo "  paused $pause_seconds s: the bar lost $lost rows from before the pause ($allowed allowed)"
    [ "$lost" -ge 0 ] && [ "$lost" -le "$allowed" ] ||
        fail "the bar went from $after to $rows rows over the pause: it ran while paused"
    # The turn runs out when the bar is full again after running empty; its remaining time is
    # what the bar had left at the pace it had.
    while :; do
        sleep 0.2
        bar "$way-ending" > /dev/null
        [ "$rows" -gt "$during_end" ] && break
        [ $(($(tenths) - resumed)) -lt 600 ] || fail "the turn did not end"
    done
    end_tenths=$(($(tenths) - resumed))
    wanted=$((during_end * 10 / rate))
    echo "  the turn ran $end_tenths tenths of a second more after the pause ($wanted at its pace)"
    [ "$end_tenths" -ge $((wanted * 6 / 10)) ] && [ "$end_tenths" -le $((wanted * 16 / 10 + 10)) ] ||
        fail "the turn did not run its remaining time after the pause: $end_tenths tenths, not $wanted"
    # A new turn: the cursor where the key pressed during the pause left it (nowhere), and the
    # block as the turn's end leaves it (grown, or cleared where the deal held a uniform line).
    sleep 0.5
    shows_board "$way-next-turn" || fail "the cursor moved: the key that ended the pause reached the game"
    "$checker" ended "board-$way-resumed.txt" "board-$way-next-turn.txt" ||
        fail "the turn's end did not grow or clear the block"
}

echo "=== pauses, then the window moved and resized"
start pauses
wait_for_deal
xdotool windowfocus --sync "$window" || fail "cannot focus the game's window"
pause_for focus
pause_for key
read_geometry "$window"
[ "$WIDTH $HEIGHT" = "$default_size" ] || fail "the window opened at $WIDTH x $HEIGHT, not $default_size"
xdotool windowmove --sync "$window" 50 40 && xdotool windowsize --sync "$window" 800 600 ||
    fail "cannot move the window"
sleep 0.3
press "$window" Escape
wait_for_exit game_pid 100 0.1 || fail "the game did not end after Esc"
[ "$status" -eq 0 ] || fail "the game ended with status $status"
grep -q '^width = 800$' "$settings_file" && grep -q '^height = 600$' "$settings_file" &&
    grep -q '^x = 50$' "$settings_file" && grep -q '^y = 40$' "$settings_file" ||
    fail "the settings file does not hold the window's place: $(cat "$settings_file")"

echo "=== the place comes back; full screen"
start remembered
read_geometry "$window"
[ "$X $Y $WIDTH $HEIGHT" = "50 40 800 600" ] ||
    fail "the window opened at $X $Y $WIDTH $HEIGHT, not where it was left (50 40 800 600)"
wait_for_deal
press "$window" F11
sleep 0.5
grep -q "platform: full screen on" remembered.err || fail "F11 did not switch to full screen"
# Without a window manager the game sizes the window over the screen itself.
read_geometry "$window"
[ "$X $Y $WIDTH $HEIGHT" = "0 0 $screen_size" ] ||
    fail "full screen is a window at $X $Y $WIDTH x $HEIGHT, not the screen (0 0 $screen_size)"
press "$window" Escape
wait_for_exit game_pid 100 0.1 || fail "the game did not end after Esc"
grep -q '^fullscreen = true$' "$settings_file" || fail "full screen is not remembered"

echo "=== full screen comes back; an option for one run is not remembered"
start full-screen
# This copy of the game has no logo program beside it: its window is hidden for the logo and
# shown again at once with the place handed back, full screen, which leaves it over the screen.
for _ in $(seq 1 200); do
    grep -q "^platform: window shown" full-screen.err && break
    sleep 0.1
done
grep -q "^platform: window shown" full-screen.err || fail "the window was not shown after the logo"
grep -q "platform: window 800 x 600, full screen" full-screen.err ||
    fail "the window did not open full screen: $(grep 'platform: window' full-screen.err)"
read_geometry "$window"
[ "$X $Y $WIDTH $HEIGHT" = "0 0 $screen_size" ] ||
    fail "full screen after the logo is a window at $X $Y $WIDTH x $HEIGHT, not over the screen (0 0 $screen_size)"
press "$window" Escape
wait_for_exit game_pid 100 0.1 || fail "the game did not end after Esc"
start one-run PINWHEEL_WINDOW_SIZE=640x480
read_geometry "$window"
[ "$WIDTH $HEIGHT" = "640 480" ] || fail "--window 640x480 gave $WIDTH x $HEIGHT"
grep -q "platform: window 640 x 480$" one-run.err || fail "--window 640x480 did not open a window"
press "$window" Escape
wait_for_exit game_pid 100 0.1 || fail "the game did not end after Esc"
grep -q '^fullscreen = true$' "$settings_file" && grep -q '^width = 800$' "$settings_file" ||
    fail "the option of one run was remembered: $(cat "$settings_file")"

echo "=== a spoilt settings file"
printf '[window]\nwidth = 800\nheight = 600\n[sound]\nvolume = loud\n' > "$settings_file"
cp "$settings_file" spoilt.conf
start spoilt
read_geometry "$window"
# The bad volume is left out alone: the size beside it holds.
[ "$WIDTH $HEIGHT" = "800 600" ] || fail "the size beside a bad volume does not hold: $WIDTH x $HEIGHT"
press "$window" Escape
wait_for_exit game_pid 100 0.1 || fail "the game did not end after Esc"
[ "$status" -eq 0 ] || fail "with a spoilt file the game ended with status $status"
said=$(grep -v '^platform: ' spoilt.err)
echo "  said: $said"
[ "$(echo "$said" | grep -c .)" -eq 1 ] && echo "$said" | grep -q "pinwheel.conf" ||
    fail "not one line about the spoilt file"
cmp -s spoilt.conf "$settings_file" || fail "the spoilt file was not left as it was"

echo "=== the window destroyed by another program"
rm -f "$settings_file"
start destroyed
wait_for_deal
xdotool windowclose "$window" || fail "cannot destroy the window"
wait_for_exit game_pid 60 0.05 || fail "the game did not end when its window was destroyed"
[ "$status" -eq 0 ] || fail "the game ended with status $status after its window was destroyed"
grep -q "BadWindow\|X Error" destroyed.err && fail "an X error: $(cat destroyed.err)"
echo "  ended with status 0 in $waited_ms ms"
echo "console window test passed"
