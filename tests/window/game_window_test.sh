#!/usr/bin/env bash
# The real game in a window under Xvfb, as a player meets it, on each way of presenting
# (PINWHEEL_PRESENT=software and =accelerated): "Please wait...", the logo, the title picture,
# the board after the first deal with the flashing cursor at cell 9,6, the cursor one cell to
# the right after Right, a group turned by Space, a turn ended by Enter (the time bar full again,
# the block grown or cleared), and Esc ending the game with status 0 and no window left. Then
# the game without its logo program, closed as a window manager closes a window: it ends at
# once. Every screenshot is checked through the window's scaling, against the headless runner's
# picture of the same moment or against the game's own cell pictures (game_screen_check).
#
# game_window_test.sh GAME HEADLESS CHECKER CLOSER DATA_DIR WORK_DIR
# GAME has the logo program `prelude` beside it. Exits 77 (skipped) where Xvfb, xdotool or
# ImageMagick's import cannot be found.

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
begin_game_test "game window test" Xvfb xdotool import

# The headless runner's pictures of the same moments: "Please wait..." during the calibration,
# the finished logo before its key, the title picture before the space bar, the first turn.
headless_pictures $'20000 "x"\n21000 Space\n' game --keys keys.txt --until 26000 \
    --shot 500:wait.png --shot 19900:logo.png --shot 20900:title.png --shot 25900:board.png

start_xvfb

# shot NAME WINDOW: a screenshot of the screen as shot-NAME.png; the window's place on it in
# `geometry`.
shot() {
    local name=$1 window=$2 X Y WIDTH HEIGHT
    screenshot "shot-$name.png"
    read_geometry "$window"
    geometry="$X,$Y,$WIDTH,$HEIGHT"
}

# until_shown TRIES NAME WINDOW CHECK...: takes screenshots half a second apart until the
# checker's CHECK (with the screenshot and the geometry after its first word) holds.
until_shown() {
    local tries=$1 name=$2 window=$3 what=$4 try
    shift 4
    for try in $(seq 1 "$tries"); do
        sleep 0.5
        shot "$name" "$window"
        if "$checker" "$what" "shot-$name.png" "$geometry" "$@" > "check-$name.txt" 2>&1; then
            echo "$name (screenshot $try):"
            sed 's/^/  /' "check-$name.txt"
            return 0
        fi
    done
    echo "$name, last screenshot:"
    sed 's/^/  /' "check-$name.txt"
    return 1
}

# board_shot NAME WINDOW CURSOR_X,CURSOR_Y [EXPECTED]: the board read from a screenshot into
# board-NAME.txt, with the cursor at the cell given. Where the cursor's random colours happen to
# match the cells under its outlines (the checker's status 3), another screenshot a little later
# shows other colours.
board_shot() {
    local name=$1 window=$2 cursor=$3 result try
    shift 3
    for try in 1 2 3 4 5; do
        [ "$try" -eq 1 ] || sleep 0.05
        shot "$name" "$window"
        "$checker" board "shot-$name.png" "$geometry" expected "$cursor" "board-$name.txt" "$@" \
            > "check-$name.txt" 2>&1
        result=$?
        [ "$result" -eq 3 ] || break
    done
    echo "$name:"
    sed 's/^/  /' "check-$name.txt"
    return $result
}

same_board() {
    head -n 10 "board-$1.txt" > board-a.tmp
    head -n 10 "board-$2.txt" > board-b.tmp
    cmp -s board-a.tmp board-b.tmp
}
bar_rows() {
    awk '$1 == "bar" { print $2 }' "board-$1.txt"
}
rings() {
    grep '^rings' "board-$1.txt"
}

# Waits up to $1 seconds for the game to end; its exit status in `status`, the time in `waited_ms`.
wait_for_game() {
    wait_for_exit game_pid $(($1 * 50)) 0.02
}

start_game() {
    local executable=$1 name=$2 mode=$3
    start_in_copy "$name" PINWHEEL_PRESENT="$mode" "$executable"
}

# play MODE: the whole way from the start to Esc, presenting in MODE.
play() {
    local mode=$1 game_window logo_window back cursor x y lefts downs before after
    echo "=== presenting: $mode"
    start_game "$game" "$mode" "$mode"
    game_window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
    until_shown 4 "$mode-please-wait" "$game_window" same expected/wait.png ||
        fail "the window does not show \"Please wait...\""
    grep -q "^Please wait\.\.\.$" "game-$mode.out" || fail "the terminal did not get \"Please wait...\""

    logo_window=$(wait_for_logo_after "$game_window" 20) ||
        fail "the logo program's window did not appear"
    # Eleven pauses of about a second each.
    until_shown 40 "$mode-logo" "$logo_window" same expected/logo.png ||
        fail "the logo's window does not show the finished logo"
    press "$logo_window" x
    until_shown 10 "$mode-title" "$logo_window" same expected/title.png ||
        fail "the logo's window does not show the title picture after a key"
    press "$logo_window" space

    back=$(wait_for_window_other_than "$logo_window" 20) ||
        fail "the game's window did not come back after the logo"
    # The first deal comes at once: the block, the cursor at 9,6, the panel as the runner shows it.
    until_shown 10 "$mode-dealt" "$back" board expected 9,6 "board-$mode-dealt.txt" \
        expected/board.png || fail "the board of the first deal is not shown"
    board_shot "$mode-dealt-again" "$back" 9,6 expected/board.png ||
        fail "the board of the first deal is not shown"
    same_board "$mode-dealt" "$mode-dealt-again" || fail "the board changed by itself"
    [ "$(rings "$mode-dealt")" != "$(rings "$mode-dealt-again")" ] ||
        fail "the cursor does not flash: the same colours twice"
    echo "the cursor flashes: $(rings "$mode-dealt") then $(rings "$mode-dealt-again")"

    press "$back" Right
    sleep 0.3
    board_shot "$mode-right" "$back" 10,6 expected/board.png || fail "Right did not move the cursor to 10,6"
    same_board "$mode-dealt" "$mode-right" || fail "Right changed the board"

    cursor=$("$checker" pick "board-$mode-right.txt") || fail "no group to turn"
    read -r x y <<< "$cursor"
    lefts=$((10 - x))
    downs=$((y - 6))
    # shellcheck disable=SC2046
    press "$back" $(yes Left | head -n "$lefts") $(yes Down | head -n "$downs")
    sleep 0.3
    board_shot "$mode-moved" "$back" "$x,$y" || fail "the cursor did not move to $x,$y"
    same_board "$mode-dealt" "$mode-moved" || fail "moving the cursor changed the board"

    press "$back" space
    sleep 0.3
    board_shot "$mode-turned" "$back" "$x,$y" || fail "the board is not shown after Space"
    "$checker" turned "board-$mode-moved.txt" "board-$mode-turned.txt" "$x,$y" ||
        fail "Space did not turn the group at $x,$y"

    # The turn runs on, the time bar emptying from the top, until a quarter of it is gone.
    for _ in $(seq 1 40); do
        board_shot "$mode-running" "$back" "$x,$y" > /dev/null || fail "the board is not shown"
        before=$(bar_rows "$mode-running")
        [ "$before" -gt 75 ] || break
        sleep 0.5
    done
    same_board "$mode-turned" "$mode-running" || fail "the board changed during the turn"
    echo "the turn runs: $before rows of the time bar full"
    press "$back" Return
    # Star flights of a clear take a third of a second each.
    for _ in $(seq 1 10); do
        sleep 0.3
        board_shot "$mode-ended" "$back" "$x,$y" > /dev/null &&
            "$checker" ended "board-$mode-turned.txt" "board-$mode-ended.txt" > ended.txt && break
    done
    echo "$mode-ended:"
    sed 's/^/  /' "check-$mode-ended.txt"
    "$checker" ended "board-$mode-turned.txt" "board-$mode-ended.txt" ||
        fail "Enter did not end the turn"
    after=$(bar_rows "$mode-ended")
    echo "time bar: $before rows full before Enter, $after after"
    if [ "$before" -gt 75 ] || [ "$after" -lt 90 ]; then
        fail "the time bar did not fill again after Enter"
    fi

    press "$back" Escape
    wait_for_game 10 || fail "the game did not end after Esc"
    [ "$status" -eq 0 ] || fail "after Esc the game ended with status $status, not 0"
    sleep 0.2
    [ -z "$(visible_windows)" ] || fail "a window is left after Esc: $(visible_windows)"
    echo "Esc: the game ended with status 0 in $waited_ms ms, no window left"
    case $mode in
        software) grep -q "present: window surface" "$game_err" ;;
        accelerated) grep -q "present: renderer" "$game_err" ;;
    esac || fail "the game did not present the $mode way"
}

# closed MODE: the game alone (no logo program), its window closed as a window manager does.
closed() {
    local mode=$1 window
    echo "=== closed by the window manager, presenting: $mode"
    mkdir -p bin-alone
    cp "$game" bin-alone/game
    start_game "$work/bin-alone/game" "closed-$mode" "$mode"
    window=$(wait_for_window_other_than "" 20) || fail "the game's window did not appear"
    until_shown 20 "closed-$mode-dealt" "$window" board expected 9,6 "board-closed-$mode.txt" ||
        fail "the board is not shown"
    "$closer" "$window" || fail "cannot close the window"
    wait_for_game 3 || fail "the game did not end when its window was closed"
    [ "$status" -eq 0 ] || fail "closed, the game ended with status $status, not 0"
    echo "closed: the game ended with status 0 in $waited_ms ms"
    [ -z "$(visible_windows)" ] || fail "a window is left after the close: $(visible_windows)"
}

for mode in software accelerated; do
    play "$mode"
    closed "$mode"
done
echo "game window test passed"
