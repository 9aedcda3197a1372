# The player's recordings, for ./play and the installed `pinwheel` launcher, which source this
# (bash) after play-folder.sh and play-options.sh. Every run is recorded into the play folder's
# recordings/ (the game keeps the newest 100); a game whose window was closed, or that was
# stopped, can be gone on with (--resume, or the question asked where the launcher runs on a
# terminal); and a recording can be watched (--replay FILE) in a scratch folder of the data
# files, so that what the watched game writes never reaches the player's table.

# The game's recordings are named by their starts, "2026-12-24_15-21-50.rec", with "-2", "-3" …
# before ".rec" for runs started in the same second.
pinwheel_recording_name='^([0-9]{4})-([0-9]{2})-([0-9]{2})_([0-9]{2})-([0-9]{2})-([0-9]{2})(-([0-9]{1,3}))?\.rec$'

# The newest of the game's recordings in the folder, printed; status 1 when there is none. The
# names order as their starts do when the run's number in its second counts as a number (the
# first run has none): "…10.rec", "…10-2.rec", "…10-10.rec". Other files are not the game's.
pinwheel_newest_recording() {
    local folder=$1 file order newest="" newest_order=-1 part
    for file in "$folder"/*.rec; do
        if ! [[ ${file##*/} =~ $pinwheel_recording_name ]] || [ ! -f "$file" ]; then
            continue
        fi
        order=0
        for part in 1 2 3 4 5 6; do
            order=$((order * 100 + 10#${BASH_REMATCH[$part]}))
        done
        order=$((order * 1000 + 10#${BASH_REMATCH[8]:-1}))
        if [ "$order" -gt "$newest_order" ]; then
            newest=$file
            newest_order=$order
        fi
    done
    [ -n "$newest" ] || return 1
    echo "$newest"
}

# The newest recording, printed, when its game did not end by itself (its window was closed, or
# the run was stopped before its end); status 1 when there is none such.
pinwheel_unfinished_recording() {
    local folder=$1 newest
    newest=$(pinwheel_newest_recording "$folder") || return 1
    if grep -q '^closed game ' "$newest" || ! tail -n 1 "$newest" | grep -q '^end game '; then
        echo "$newest"
        return 0
    fi
    return 1
}

# pinwheel_can_go_on GAME RECORDING: whether the game can go on with the recording, as the game
# itself reads it (PINWHEEL_RESUMABLE). When it cannot (spoilt, of another version), the game
# has said why in one line and set the file aside, renamed, so that it is never offered again.
pinwheel_can_go_on() {
    PINWHEEL_RESUMABLE=$2 "$1"
}

# Asks on the terminal whether to go on with the unfinished game; yes unless the answer is no.
pinwheel_asks_to_go_on() {
    local recording=$1 started answer question
    [ -t 0 ] && [ -t 1 ] || return 1
    started=$(sed -n '2s/^run //p' "$recording")
    if [ -n "$started" ]; then
        question="Your last game, started ${started}, was left unfinished. Go on with it? [Y/n] "
    else
        question="Your last game was left unfinished. Go on with it? [Y/n] "
    fi
    read -r -p "$question" answer || return 1
    case $answer in
        [nN]*) return 1 ;;
        *) return 0 ;;
    esac
}

# pinwheel_start_game GAME NAME DATA_DIR: the game in the play folder, which it holds for itself
# (pinwheel_hold_play_folder) and refreshes from DATA_DIR, recorded, going on with the last game
# where asked to (or after a yes on the terminal); or, with --replay, watching a recording.
pinwheel_start_game() {
    local game=$1 name=$2 data_dir=$3 folder unfinished
    unset PINWHEEL_REPLAY PINWHEEL_RESUME PINWHEEL_RESUMABLE PINWHEEL_RECORDING_FILE
    if [ "${pinwheel_send:-0}" = 1 ]; then
        pinwheel_send_recording "$game" "$name"
        return
    fi
    if [ -n "$pinwheel_replay_file" ]; then
        pinwheel_watch_recording "$game" "$name" "$data_dir"
        return
    fi
    pinwheel_hold_play_folder "$name" || return
    pinwheel_prepare_play_folder "$data_dir"
    folder=$pinwheel_play_folder/recordings
    export PINWHEEL_RECORDINGS=$folder
    if unfinished=$(pinwheel_unfinished_recording "$folder"); then
        # One that cannot be gone on with is not offered: a new game starts.
        if pinwheel_can_go_on "$game" "$unfinished" &&
            { [ "$pinwheel_resume" = 1 ] || pinwheel_asks_to_go_on "$unfinished"; }; then
            export PINWHEEL_RESUME=$unfinished
        fi
    elif [ "$pinwheel_resume" = 1 ]; then
        echo "$name: there is no unfinished game to go on with" >&2
        return 2
    fi
    cd "$pinwheel_play_folder"
    exec "$game"
}

# Sends --send's recording, or the play folder's newest, to the scoreboard of the settings with
# send-recording, which lies beside the game where the build has the scoreboard's libraries, and
# which says the answer in one line.
pinwheel_send_recording() {
    local game=$1 name=$2 sender
    sender=$(dirname "$game")/send-recording
    if [ ! -x "$sender" ]; then
        echo "$name: --send is not in this build (it has no send-recording)" >&2
        return 2
    fi
    if [ -n "$pinwheel_send_file" ]; then
        exec "$sender" "$pinwheel_send_file"
    fi
    pinwheel_find_play_folder
    exec "$sender" --last "$pinwheel_play_folder/recordings"
}

# Watches the recording in a scratch folder of the data files, which goes when the game ends; the
# play folder is neither touched nor needed (the table the watched game reads is the recording's).
pinwheel_watch_recording() {
    local game=$1 name=$2 data_dir=$3 recording scratch status=0
    recording=$(readlink -f -- "$pinwheel_replay_file") && [ -f "$recording" ] && [ -r "$recording" ] ||
        { echo "$name: $pinwheel_replay_file cannot be read" >&2; return 2; }
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/pinwheel-replay.XXXXXX")
    cp "$data_dir"/* "$scratch"/
    chmod -R u+w "$scratch"
    (cd "$scratch" && PINWHEEL_REPLAY=$recording "$game") || status=$?
    rm -rf "$scratch"
    return "$status"
}
