# shellcheck shell=bash
# copy_checkout SOURCE_DIR DEST_DIR: the checkout's own files, as git knows them (committed or not,
# but not ignored), copied into DEST_DIR; without git, everything but the build folders. Sourced
# by the tests that build from a scratch copy (the Debian package, the web page's second build).
copy_checkout() {
    local source_dir=$1 dest=$2
    mkdir -p "$dest"
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
            tar -c --null -T - -f -) | tar -x -C "$dest"
    else
        tar -c -C "$source_dir" --exclude='./build*' --exclude='./obj-*' -f - . | tar -x -C "$dest"
    fi
}
