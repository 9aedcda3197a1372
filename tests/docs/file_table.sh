# shellcheck shell=bash
# The table of installed files in a document (docs/installing.md, docs/packaging.md), held against
# the files really installed, so that neither can change without the other.
#
# table_patterns DOC: the first column of DOC's table headed "| file | what |", one shell pattern a
# line, relative to the root or prefix: "dir/a, b" is dir/a and dir/b, a folder ("data/") stands
# for every file beneath it, and NxN for any size (share/icons/hicolor/NxN/apps/pinwheel.png).
table_patterns() {
    local entry first folder name names
    awk '/^\| file \| what \|/ { within = 1; next }
         within && /^\|---/ { next }
         within && /^\|/ { print; next }
         within { exit }' "$1" |
        sed -E 's/^\| *([^|]*[^ |]) *\|.*/\1/; s/`//g; s|^/||' |
        while IFS= read -r entry; do
            first=${entry%%, *}
            folder=$(dirname "$first")
            printf '%s\n' "$first"
            if [ "$first" != "$entry" ]; then
                IFS=',' read -r -a names <<<"${entry#*, }"
                for name in "${names[@]}"; do
                    printf '%s/%s\n' "$folder" "${name# }"
                done
            fi
        done |
        sed -E 's|/$|/*|; s|NxN|*x*|g'
}

# table_mismatches DOC FILE...: says each FILE (relative to the root or prefix) that DOC's table
# does not name, and each entry of the table that no FILE matches; status 1 when it says any.
table_mismatches() {
    local doc=$1 file pattern found status=0
    shift
    local -a patterns
    mapfile -t patterns < <(table_patterns "$doc")
    if [ "${#patterns[@]}" -eq 0 ]; then
        echo "$doc has no table headed \"| file | what |\""
        return 1
    fi
    for file in "$@"; do
        found=0
        for pattern in "${patterns[@]}"; do
            # shellcheck disable=SC2053  # the pattern is one
            [[ $file == $pattern ]] && found=1 && break
        done
        [ "$found" = 1 ] || { echo "not in $(basename "$doc")'s table: $file"; status=1; }
    done
    for pattern in "${patterns[@]}"; do
        found=0
        for file in "$@"; do
            # shellcheck disable=SC2053
            [[ $file == $pattern ]] && found=1 && break
        done
        [ "$found" = 1 ] || { echo "in $(basename "$doc")'s table but not installed: $pattern"; status=1; }
    done
    return "$status"
}
