# The player's recordings, for ./play and the installed `pinwheel` launcher, which source this
# (bash) after play-folder.sh and play-options.sh. Every run is recorded into the play folder's
# recordings/ (the game keeps the newest 100); a game whose window was closed, or that was
# stopped, can be gone on with (--resume, or the question asked where the launcher runs on a
# terminal); and a recording can be watched (--replay FILE) in a scratch copy of the play folder,
# so that what the watched game writes never reaches the player's table.

# The newest recording, printed, when its game did not end by itself (its window was closed, or
# the run was stopped before its end); status 1 when there is none such.
pinwheel_unfinished_recording() {
    local folder=$1 newest
    local recordings=("$folder"/*.rec)
    [ -e "${recordings[0]}" ] || return 1
    newest=${recordings[${#recordings[@]} - 1]}
    if grep -q '^closed game ' "$newest" || ! tail -n 1 "$newest" | grep -q '^end game '; then
        echo "$newest"
        return 0
    fi
    return 1
}

# Asks on the terminal whether to go on with the unfinished game; yes unless the answer is no.
pinwheel_asks_to_go_on() {
    local recording=$1 started answer
    [ -t 0 ] && [ -t 1 ] || return 1
    started=$(sed -n '2s/^run //p' "$recording")
    read -r -p "Your last game, started ${started}, was left unfinished. Go on with it? [Y/n] " \
        answer || return 1
    case $answer in
        [nN]*) return 1 ;;
        *) return 0 ;;
    esac
}

# pinwheel_start_game GAME NAME: the game in the play folder, recorded, going on with the last
# game where asked to (or after a yes on the terminal); or, with --replay, watching a recording.
pinwheel_start_game() {
    local game=$1 name=$2 folder unfinished
    unset PINWHEEL_REPLAY PINWHEEL_RESUME PINWHEEL_RECORDING_FILE
    if [ -n "$pinwheel_replay_file" ]; then
        pinwheel_watch_recording "$game" "$name"
        return
    fi
    folder=$pinwheel_play_folder/recordings
    export PINWHEEL_RECORDINGS=$folder
    if unfinished=$(pinwheel_unfinished_recording "$folder"); then
        if [ "$pinwheel_resume" = 1 ] || pinwheel_asks_to_go_on "$unfinished"; then
            export PINWHEEL_RESUME=$unfinished
        fi
    elif [ "$pinwheel_resume" = 1 ]; then
        echo "$name: there is no unfinished game to go on with" >&2
        return 2
    fi
    cd "$pinwheel_play_folder"
    exec "$game"
}

# Watches the recording in a scratch copy of the play folder's files (not its recordings), which
# goes when the game ends.
pinwheel_watch_recording() {
    local game=$1 name=$2 recording scratch status=0
    recording=$(readlink -f -- "$pinwheel_replay_file") && [ -f "$recording" ] && [ -r "$recording" ] ||
        { echo "$name: $pinwheel_replay_file cannot be read" >&2; return 2; }
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/pinwheel-replay.XXXXXX")
    find "$pinwheel_play_folder" -maxdepth 1 -type f -exec cp -p {} "$scratch"/ \;
    (cd "$scratch" && PINWHEEL_REPLAY=$recording "$game") || status=$?
    rm -rf "$scratch"
    return "$status"
}
