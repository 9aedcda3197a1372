# The options of one run of the game, for ./play and the installed `pinwheel` launcher, which
# source this (bash). The programs take no arguments: the options reach them in the environment,
# which the SDL platform reads (services/platform/sdl/settings_file.h), and they hold for that run
# only, over the player's settings file.

pinwheel_usage() {
    local name=$1
    cat << EOF
Usage: $name [OPTION]...
Plays Pinwheel. The options hold for this run only, over the settings the game remembers in
\${XDG_CONFIG_HOME:-~/.config}/pinwheel/pinwheel.conf.

  --fullscreen     full screen (Alt+Enter or F11 switches it in the game)
  --window WxH     a window of W x H pixels, as 960x720 (at least 320x240)
  --volume N       the speaker's volume, 0 (silent) to 100
  --no-pause       play on while the window is in the background
  --resume         go on with the last game, left when its window was closed or it was stopped
  --replay FILE    watch a recorded game (from the play folder's recordings/; Esc stops it)
  --daily          today's daily game: the same first deal for everyone today
  --send [FILE]    send the last recorded game (or FILE) to the scoreboard that the settings
                   name (scoreboard_url), and say its answer
  --help           this text
  --version        the version
EOF
}

# pinwheel_take_options NAME VERSION ARGUMENT...: exports what the options ask for, and sets
# pinwheel_resume (1 for --resume), pinwheel_replay_file (--replay's FILE), pinwheel_send (1 for
# --send) and pinwheel_send_file (its FILE) for pinwheel_start_game (play-recordings.sh). With --help or --version it prints that and sets
# pinwheel_options_done=1 (there is nothing to start); a bad option gets one line on standard
# error and status 2.
pinwheel_take_options() {
    local name=$1 version=$2 value
    shift 2
    pinwheel_options_done=0
    pinwheel_resume=0
    pinwheel_replay_file=""
    pinwheel_send=0
    pinwheel_send_file=""
    local daily=0
    while [ $# -gt 0 ]; do
        case $1 in
            --fullscreen)
                export PINWHEEL_FULLSCREEN=1
                ;;
            --window | --window=*)
                if [ "$1" = --window ]; then
                    [ $# -ge 2 ] || { pinwheel_bad_option "$name" "--window needs a size, as 960x720"; return 2; }
                    value=$2
                    shift
                else
                    value=${1#--window=}
                fi
                if ! [[ $value =~ ^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$ ]] ||
                    [ "${BASH_REMATCH[1]}" -gt 16384 ] || [ "${BASH_REMATCH[2]}" -gt 16384 ]; then
                    pinwheel_bad_option "$name" "--window $value is no size (as 960x720)"
                    return 2
                fi
                # The picture's own size is the least; more than the screen, the game fits.
                if [ "${BASH_REMATCH[1]}" -lt 320 ] || [ "${BASH_REMATCH[2]}" -lt 240 ]; then
                    pinwheel_bad_option "$name" "--window $value is smaller than 320x240"
                    return 2
                fi
                export PINWHEEL_WINDOW_SIZE=$value
                ;;
            --volume | --volume=*)
                if [ "$1" = --volume ]; then
                    [ $# -ge 2 ] || { pinwheel_bad_option "$name" "--volume needs a number from 0 to 100"; return 2; }
                    value=$2
                    shift
                else
                    value=${1#--volume=}
                fi
                if ! [[ $value =~ ^[0-9]{1,3}$ ]] || [ "$((10#$value))" -gt 100 ]; then
                    pinwheel_bad_option "$name" "--volume $value is no number from 0 to 100"
                    return 2
                fi
                export PINWHEEL_VOLUME=$((10#$value))
                ;;
            --no-pause)
                export PINWHEEL_FOCUS_PAUSE=0
                ;;
            --resume)
                pinwheel_resume=1
                ;;
            --replay | --replay=*)
                if [ "$1" = --replay ]; then
                    [ $# -ge 2 ] || { pinwheel_bad_option "$name" "--replay needs a recording"; return 2; }
                    pinwheel_replay_file=$2
                    shift
                else
                    pinwheel_replay_file=${1#--replay=}
                fi
                [ -n "$pinwheel_replay_file" ] || { pinwheel_bad_option "$name" "--replay needs a recording"; return 2; }
                ;;
            --daily)
                # The day as the player's calendar has it.
                daily=1
                export PINWHEEL_DAILY
                PINWHEEL_DAILY=$(date +%F)
                ;;
            --send | --send=*)
                pinwheel_send=1
                if [ "$1" != --send ]; then
                    pinwheel_send_file=${1#--send=}
                    [ -n "$pinwheel_send_file" ] || { pinwheel_bad_option "$name" "--send= needs a recording"; return 2; }
                elif [ $# -ge 2 ] && [[ $2 != -* ]]; then
                    pinwheel_send_file=$2
                    shift
                fi
                ;;
            --help | -h)
                pinwheel_usage "$name"
                pinwheel_options_done=1
                return 0
                ;;
            --version)
                echo "$name $version"
                pinwheel_options_done=1
                return 0
                ;;
            *)
                pinwheel_bad_option "$name" "$1 is no option"
                return 2
                ;;
        esac
        shift
    done
    if [ "$pinwheel_resume" = 1 ] && [ -n "$pinwheel_replay_file" ]; then
        pinwheel_bad_option "$name" "--resume and --replay go one at a time"
        return 2
    fi
    if [ "$daily" = 1 ] && { [ "$pinwheel_resume" = 1 ] || [ -n "$pinwheel_replay_file" ]; }; then
        pinwheel_bad_option "$name" "--daily starts a new game: it goes with neither --resume nor --replay"
        return 2
    fi
    if [ "$pinwheel_send" = 1 ] && { [ "$daily" = 1 ] || [ "$pinwheel_resume" = 1 ] || [ -n "$pinwheel_replay_file" ]; }; then
        pinwheel_bad_option "$name" "--send sends a recording and starts no game"
        return 2
    fi
}

pinwheel_bad_option() {
    echo "$1: $2 (see $1 --help)" >&2
}
