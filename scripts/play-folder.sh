# The player's play folder, where the game runs and keeps its high-score table. Sourced (bash) by
# ./play, which fills it from data/ in a checkout, and by the installed `pinwheel` launcher, which
# fills it from the installed data files; so both behave alike.

# Makes the play folder, $XDG_DATA_HOME/pinwheel (else ~/.local/share/pinwheel), and refreshes it
# from the data files in DATA_DIR: every file is copied afresh at every start, except the
# high-score table "hscore.sco", which is copied only when the folder has none, so the player's
# table lasts from game to game, build to build and version to version. Sets
# pinwheel_play_folder to the folder.
pinwheel_prepare_play_folder() {
    local data_dir=$1
    local high_scores=hscore.sco
    # The data home as the XDG base directories define it: only an absolute path counts.
    local data_home=${XDG_DATA_HOME:-}
    if [[ $data_home != /* ]]; then
        data_home=$HOME/.local/share
    fi
    pinwheel_play_folder=$data_home/pinwheel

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
