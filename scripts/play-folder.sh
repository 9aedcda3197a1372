# The player's play folder, where the game runs and keeps its high-score table. Sourced (bash) by
# ./play, which fills it from data/ in a checkout, and by the installed `pinwheel` launcher, which
# fills it from the installed data files; so both behave alike.

# Sets pinwheel_play_folder to the play folder, $XDG_DATA_HOME/pinwheel (else
# ~/.local/share/pinwheel): the data home as the XDG base directories define it, where only an
# absolute path counts.
pinwheel_find_play_folder() {
    local data_home=${XDG_DATA_HOME:-}
    if [[ $data_home != /* ]]; then
        data_home=$HOME/.local/share
    fi
    pinwheel_play_folder=$data_home/pinwheel
}

# pinwheel_hold_play_folder NAME: one game at a time plays in a play folder, so that no two
# games read the high-score table and write it over each other's entry. Takes the lock on the
# folder's ".lock" file (made, with the folder, when missing) on a file descriptor that the game
# started after this inherits, with its logo program: the folder is held until both have ended,
# however they end, and the system lets it go then. When another game holds it, says so in one
# line and returns 2. A folder that takes no lock at all (a file system without locks) is played
# in unguarded, after flock's own line.
pinwheel_hold_play_folder() {
    local name=$1 held_elsewhere=75 status=0
    pinwheel_find_play_folder
    mkdir -p "$pinwheel_play_folder"
    exec {pinwheel_play_folder_lock}>>"$pinwheel_play_folder/.lock"
    flock --nonblock --conflict-exit-code $held_elsewhere "$pinwheel_play_folder_lock" || status=$?
    if [ "$status" -eq $held_elsewhere ]; then
        echo "$name: a game is already running in $pinwheel_play_folder; one game at a time plays there" >&2
        exec {pinwheel_play_folder_lock}>&-
        return 2
    fi
}

# Makes the play folder (pinwheel_find_play_folder) and refreshes it from the data files in
# DATA_DIR: every file is copied afresh at every start, except the high-score table "hscore.sco",
# which is copied only when the folder has none, so the player's table lasts from game to game,
# build to build and version to version. Sets pinwheel_play_folder to the folder.
pinwheel_prepare_play_folder() {
    local data_dir=$1
    local high_scores=hscore.sco
    pinwheel_find_play_folder

    mkdir -p "$pinwheel_play_folder"
    local file name
    for file in "$data_dir"/*; do
        name=$(basename "$file")
        if [ "$name" != "$high_scores" ]; then
            cp -f "$file" "$pinwheel_play_folder/$name"
        fi
    done
    if [ ! -e "$pinwheel_play_folder/$high_scores" ]; then
        # Copied beside and renamed into place, so a table is never seen half written; writable
        # by the player even when the installed one is read-only.
        cp "$data_dir/$high_scores" "$pinwheel_play_folder/$high_scores.new"
        chmod u+w "$pinwheel_play_folder/$high_scores.new"
        mv "$pinwheel_play_folder/$high_scores.new" "$pinwheel_play_folder/$high_scores"
    fi
}
