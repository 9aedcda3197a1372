# shellcheck shell=bash
# The pieces every window test runs on, sourced by each script after it has read its arguments:
# the tools it needs (or a skip, exit status 77), an Xvfb of its own on a free display, the
# processes it started ended on exit whatever happens, `fail` with the stderr of the program at
# hand, waiting for a program to end, and the windows named $title. The script sets `title`,
# and `data` and `headless` (the data folder and the headless runner) where it makes pictures.
#
# . "$(dirname "$0")/xvfb_session.sh"
# shellcheck disable=SC2154 # title, data and headless are the sourcing script's

# Exit status that ctest reads as "skipped" (SKIP_RETURN_CODE in tests/CMakeLists.txt).
skip_status=77

# The programs remember the player's settings (the window's size, place and full screen) in
# $XDG_CONFIG_HOME: each test keeps its own, so that none reads what another, or a player, left.
settings_home=$(mktemp -d)
export XDG_CONFIG_HOME=$settings_home
xvfb_screen=1024x768x24
# Xvfb answers within this many polls 0.1 s apart.
xvfb_start_polls=100

# require_tools TEST_NAME TOOL...: skips the test, saying which tool is missing, when any of
# them cannot be found.
require_tools() {
    local name=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" > /dev/null; then
            echo "$name skipped: $tool not found"
            exit "$skip_status"
        fi
    done
}

# The variables holding the ids of processes to end on exit; each is read only then, so that a
# script can start one program after another under the same name (and empty it once it ended).
ended_on_exit=()
xvfb_pid=""

# end_on_exit VARIABLE...: the processes whose ids these variables hold at exit are ended then.
end_on_exit() {
    ended_on_exit+=("$@")
}

end_session() {
    local variable pid
    for variable in "${ended_on_exit[@]}"; do
        pid=${!variable:-}
        if [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null; then
            kill "$pid" 2> /dev/null
        fi
    done
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null
        wait "$xvfb_pid" 2> /dev/null
    fi
    rm -rf "$settings_home"
}
trap end_session EXIT

# The variable naming the file of stderr that `fail` shows, and the heading it shows it under.
stderr_variable=""
stderr_heading=""

# show_on_failure VARIABLE HEADING: `fail` shows the file the variable names then (when it is
# not empty), read at the failure, so that it is the program at hand's.
show_on_failure() {
    stderr_variable=$1
    stderr_heading=$2
}

fail() {
    local stderr_file=""
    echo "FAIL: $*"
    if [ -n "$stderr_variable" ]; then
        stderr_file=${!stderr_variable:-}
    fi
    if [ -n "$stderr_file" ] && [ -s "$stderr_file" ]; then
        echo "--- $stderr_heading:"
        cat "$stderr_file"
    fi
    exit 1
}

# start_xvfb: Xvfb on a display number nobody uses, logging to xvfb.log; sets `display` and
# exports it as DISPLAY once the server answers. The server takes the number itself (-displayfd),
# so that tests, and runs of them, starting at once never share one. It does not reset when its
# last client leaves (-noreset): a program started just after another ended (the next run of a
# test) could otherwise find it resetting and fail to connect, as a loaded host showed.
start_xvfb() {
    local number="" _
    Xvfb -displayfd 3 -noreset -screen 0 "$xvfb_screen" -nolisten tcp 3> xvfb.display \
        > xvfb.log 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 "$xvfb_start_polls"); do
        number=$(sed -n '1s/^\([0-9][0-9]*\)$/\1/p' xvfb.display)
        [ -n "$number" ] && break
        kill -0 "$xvfb_pid" 2> /dev/null || break
        sleep 0.1
    done
    [ -n "$number" ] || fail "Xvfb did not start"
    display=":$number"
    export DISPLAY=$display
    xdotool getdisplaygeometry > /dev/null 2>&1 || fail "Xvfb did not answer on $display"
}

# wait_for_exit VARIABLE POLLS SECONDS: waits for the process whose id the variable holds to
# end, looking POLLS times SECONDS apart; then puts its exit status in `status` and the time
# waited in `waited_ms`, empties the variable and returns 0. Returns 1 when it has not ended.
# (Not in a subshell: only this shell can wait for its child.)
# shellcheck disable=SC2034 # status and waited_ms are for the caller
wait_for_exit() {
    local variable=$1 polls=$2 seconds=$3 pid=${!1} started _
    started=$(date +%s%N)
    status=""
    for _ in $(seq 1 "$polls"); do
        if ! kill -0 "$pid" 2> /dev/null; then
            waited_ms=$((($(date +%s%N) - started) / 1000000))
            status=0
            wait "$pid" || status=$?
            printf -v "$variable" '%s' ""
            return 0
        fi
        sleep "$seconds"
    done
    return 1
}

# begin_game_test NAME TOOL...: the start of a test of the game ($game, with its logo program
# beside it) in a fresh work folder ($work, made the current one): the tools it needs (or a skip),
# and the game's process ended on exit, its stderr shown by `fail`.
begin_game_test() {
    require_tools "$@"
    [ -x "$(dirname "$game")/prelude" ] || { echo "FAIL: no prelude beside $game"; exit 1; }
    rm -rf "$work"
    mkdir -p "$work"
    cd "$work" || exit 1
    game_pid=""
    end_on_exit game_pid
    game_err=""
    show_on_failure game_err "the game's stderr"
}

# start_in_copy NAME [VARIABLE=VALUE ...] COMMAND...: the command, in the environment given, in
# run-NAME/, a fresh copy of the data files (changed first by the script's own
# `prepare_run_folder FOLDER`, where it has one), in the background: its output in
# game-NAME.out, its stderr in game-NAME.err (what `fail` shows), its process id in game_pid.
start_in_copy() {
    local name=$1
    shift
    rm -rf "run-$name"
    mkdir "run-$name"
    cp "$data"/* "run-$name"/
    if declare -F prepare_run_folder > /dev/null; then
        prepare_run_folder "run-$name"
    fi
    game_err=$work/game-$name.err
    (
        cd "run-$name" || exit 1
        ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" PINWHEEL_PLATFORM_LOG=1 \
            exec env "$@" > "$work/game-$name.out" 2> "$game_err"
    ) &
    # shellcheck disable=SC2034 # ended on exit, see end_on_exit
    game_pid=$!
}

# headless_pictures KEYS ARGUMENT...: the headless runner's pictures of the moments the test
# looks at, made in expected/ (a copy of the data files) with those arguments; KEYS, when not
# empty, is the key script it reads as keys.txt.
headless_pictures() {
    local keys=$1
    shift
    mkdir expected
    cp "$data"/* expected/
    (
        cd expected || exit 1
        if [ -n "$keys" ]; then
            printf '%s' "$keys" > keys.txt
        fi
        "$headless" "$@" > headless.out 2>&1
    ) || fail "the headless runner failed: $(cat expected/headless.out)"
}

# screenshot FILE: the whole screen.
screenshot() {
    import -window root "$1" || fail "cannot take a screenshot"
}

# read_geometry WINDOW: the window's place on the screen into X, Y, WIDTH and HEIGHT (the
# caller's locals, where it has them).
read_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
}

# wait_for_picture WINDOW PICTURE [SECONDS [CHECK_ARGUMENT...]]: waits (30 s unless told) until
# the window shows PICTURE (a 320 x 200 frame of the headless runner's), as the checker named by
# `checker` sees it (with the CHECK_ARGUMENTs, say `--except X0,Y0,X1,Y1` for what moves); fails
# when it does not come. The logo's length is real time: a loaded host stretches it. A window is
# shown before its first frame is drawn into it, so a picture is waited for even where the
# window's appearance is.
wait_for_picture() {
    local window=$1 picture=$2 limit=${3:-30} X Y WIDTH HEIGHT _
    shift $(($# < 3 ? $# : 3))
    for _ in $(seq 1 $((limit * 2))); do
        screenshot shot-waited.png
        read_geometry "$window"
        "$checker" same shot-waited.png "$X,$Y,$WIDTH,$HEIGHT" "$picture" "$@" > /dev/null 2>&1 &&
            return 0
        sleep 0.5
    done
    fail "the window did not show $picture within $limit s (shot-waited.png)"
}

visible_windows() {
    xdotool search --onlyvisible --name "^$title\$" 2> /dev/null
}

# Waits up to $2 seconds for exactly one visible window other than $1 (empty: any); prints it.
wait_for_window_other_than() {
    local not=$1 limit=$2 windows _
    for _ in $(seq 1 $((limit * 10))); do
        windows=$(visible_windows)
        if [ "$(echo "$windows" | grep -c .)" -eq 1 ] && [ "$windows" != "$not" ]; then
            echo "$windows"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds for the logo program's window to take the place of the game's window
# $1; prints it. The game's window is given the focus back whenever it has lost it meanwhile:
# with no window manager nobody else gives it, and a game whose window lost the focus stands
# paused before its logo.
wait_for_logo_after() {
    local game_window=$1 limit=$2 windows _
    for _ in $(seq 1 $((limit * 10))); do
        windows=$(visible_windows)
        if [ "$(echo "$windows" | grep -c .)" -eq 1 ]; then
            if [ "$windows" != "$game_window" ]; then
                echo "$windows"
                return 0
            fi
            if [ "$(xdotool getwindowfocus 2> /dev/null)" != "$game_window" ]; then
                xdotool windowfocus "$game_window" 2> /dev/null
            fi
        fi
        sleep 0.1
    done
    return 1
}

# press WINDOW KEY...: the keys typed into the window, focused first.
press() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" || fail "cannot focus window $window"
    xdotool key --delay 80 "$@"
}
