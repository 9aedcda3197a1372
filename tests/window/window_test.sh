#!/usr/bin/env bash
# The window test: runs the window probe on the real SDL platform under Xvfb, looks at its window
# in screenshots (4:3, the 256 swatches in place with sharp edges; after full screen on and off;
# letterboxed in a wide window; in a window no whole multiple of the picture; paused with the
# Pause key: the picture hidden, "Paused" and its hint alone on black, and after the key that
# goes on, which is never read, the picture back pixel for pixel), types keys with xdotool and
# checks the key texts the probe read (Alt+Enter and F11 switch full screen and are never
# read), then ends it with Esc: exit status 0. All of it on each way of presenting: forced
# into the window surface (PINWHEEL_PRESENT=software), forced through the renderer
# (PINWHEEL_PRESENT=accelerated, on Xvfb Mesa's software rasteriser), and as the platform
# chooses by itself.
#
# window_test.sh PROBE CHECKER GAME_SCREEN_CHECKER WORK_DIR
# Exits 77 (skipped) where Xvfb, xdotool or ImageMagick's import and compare cannot be found.

set -u

probe=$1
checker=$2
screen_checker=$3
work=$4
title="pinwheel window probe"

# shellcheck source=xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
require_tools "window test" Xvfb xdotool import compare

mkdir -p "$work"
cd "$work" || exit 1
rm -f shot-*.png probe*.out probe*.err expected.out

probe_pid=""
end_on_exit probe_pid
probe_err=probe.err
show_on_failure probe_err "probe's stderr"

start_xvfb

# Waits up to 10 s for the probe to end and puts its exit status in `status`; fails when it
# has not ended.
wait_for_probe() {
    wait_for_exit probe_pid 100 0.1
}

# The picture is shown within a frame; give the server a moment to draw it.
shot() {
    sleep 0.7
    screenshot "$1"
}

# check_window MODE NAME: the whole check with PINWHEEL_PRESENT=MODE (empty: the platform's own
# choice); its files are named after NAME.
check_window() {
    local mode=$1 name=$2 window status wanted_path X Y WIDTH HEIGHT differing
    local probe_out=probe-$name.out
    probe_err=probe-$name.err
    echo "=== presenting: $name"
    # In a sanitizer build, the display's libraries (D-Bus, Mesa) keep memory to the process's end,
    # which is not the probe's leak.
    ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" PINWHEEL_PLATFORM_LOG=1 PINWHEEL_PRESENT="$mode" \
        "$probe" > "$probe_out" 2> "$probe_err" &
    probe_pid=$!
    case $mode in
        software) wanted_path="present: window surface" ;;
        accelerated) wanted_path="present: renderer" ;;
        *) wanted_path="present: " ;;
    esac

    window=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
    [ -n "$window" ] || fail "the probe's window did not appear"
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"

    shot shot-$name-window.png
    echo "window:"
    "$checker" shot-$name-window.png || fail "the window does not show the swatches at 4:3"
    grep -q "$wanted_path" "$probe_err" || fail "the probe did not log \"$wanted_path\""

    # Paused, the picture is hidden: "Paused" and its hint alone on black. The key that goes
    # on brings the picture back as it was, to the pixel, and is not the probe's.
    xdotool key Pause
    shot shot-$name-paused.png
    read_geometry "$window"
    echo "paused:"
    "$screen_checker" paused shot-$name-paused.png "$X,$Y,$WIDTH,$HEIGHT" ||
        fail "while paused the window shows more than \"Paused\" and its hint on black"
    xdotool key Right
    shot shot-$name-resumed.png
    differing=$(compare -metric AE shot-$name-window.png shot-$name-resumed.png null: 2>&1)
    echo "after the pause: $differing pixels differ from the picture before it"
    [ "$differing" = "0" ] || fail "the picture did not come back as it was after the pause"

    # Alt+Enter and F11 switch full screen. Xvfb has no window manager to carry the switch out, so
    # the platform's log tells whether the window asked for it; the picture must come back whole.
    xdotool key alt+Return
    sleep 0.3
    xdotool key F11
    shot shot-$name-after-full-screen.png
    echo "after full screen on and off:"
    "$checker" shot-$name-after-full-screen.png || fail "the picture did not come back after full screen"
    grep -q "full screen on" "$probe_err" || fail "Alt+Enter did not switch to full screen"
    grep -q "full screen off" "$probe_err" || fail "F11 did not switch full screen off"

    # A wide window: the picture keeps its shape, letterboxed at the sides.
    xdotool windowsize --sync "$window" 900 400
    shot shot-$name-wide.png
    echo "in a 900 x 400 window:"
    "$checker" shot-$name-wide.png || fail "the picture lost its shape in a wide window"

    # No whole multiple of the picture either way: still sharp, 4:3, every swatch in place.
    xdotool windowsize --sync "$window" 900 700
    shot shot-$name-900x700.png
    echo "in a 900 x 700 window:"
    "$checker" shot-$name-900x700.png || fail "the picture is wrong in a 900 x 700 window"

    xdotool windowfocus --sync "$window"
    # Keys, and what the probe must read from them. The two full-screen switches go in between and
    # must not be read; the last Alt+Return/F11 pair leaves the window as it was.
    xdotool key --delay 60 Up a Return alt+Return KP_Up KP_Enter ctrl+a Home F12 shift+a space \
        BackSpace Tab F1 ctrl+Left Delete F11 Left Right Down alt+a alt+m ctrl+bracketright
    # xdotool reads its text in the locale's encoding, which may be plain ASCII (LANG unset).
    LC_ALL=C.UTF-8 xdotool type --delay 60 'é'
    xdotool key --delay 60 Escape

    wait_for_probe || fail "the probe did not end after Esc"
    probe_pid=""

    cat > expected.out << 'KEYS'
ready
key 0 72
key 97 0
key 13 0
key 0 72
key 13 0
key 1 0
key 0 71
key 0 134
key 65 0
key 32 0
key 8 0
key 9 0
key 0 59
key 0 115
key 0 83
key 0 75
key 0 77
key 0 80
key 0 30
key 0 50
key 29 0
key 130 0
key 27 0
KEYS

    echo "the probe read:"
    cat "$probe_out"
    diff -u expected.out "$probe_out" || fail "the keys read differ from the keys typed"
    [ "$(grep -c "full screen on" "$probe_err")" -eq 2 ] || fail "the second Alt+Enter did not switch"
    [ "$(grep -c "full screen off" "$probe_err")" -eq 2 ] || fail "the second F11 did not switch"
    [ "$status" -eq 0 ] || fail "the probe ended with status $status, not 0"
    echo "presenting $name: passed"
}

check_window software software
check_window accelerated accelerated
check_window "" chosen
probe_err=probe-quit.err

# A request to quit (SDL makes one of SIGTERM, as of a window closed) ends the program at once, in
# order: exit status 0, no key read.
ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" "$probe" > probe-quit.out 2> probe-quit.err &
probe_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name "$title" > /dev/null ||
    fail "the probe's window did not appear the second time"
kill -TERM "$probe_pid"
wait_for_probe || fail "the probe did not end when asked to quit"
probe_pid=""
[ "$status" -eq 0 ] || fail "asked to quit, the probe ended with status $status, not 0"
[ "$(cat probe-quit.out)" = "ready" ] || fail "asked to quit, the probe read keys: $(cat probe-quit.out)"
echo "asked to quit: ended with status 0"
echo "window test passed"
