#!/usr/bin/env bash
# The option lists of the README, the manual page (its synopsis and its OPTIONS) and
# docs/installing.md hold exactly the options the launcher's --help names, so that an option
# added, renamed or dropped fails this test until every list says so. The help is the launcher's
# own: scripts/play-options.sh, which the installed `pinwheel` and ./play source, asked for it as
# the launcher asks.
# usage: option_lists_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$(readlink -f "$1")
# shellcheck source=../install/checks.sh
. "$(dirname "$0")/../install/checks.sh"

help_text=$(bash -c 'set -euo pipefail; source "$1"; pinwheel_take_options pinwheel 0 --help' \
    help "$source_dir/scripts/play-options.sh")
options_of_help() { sed -nE 's/^  (--[a-z][a-z-]*).*/\1/p' <<<"$help_text" | sort -u; }
# Every option named in some text, once each.
options_in() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }

# The README's block of options, the fenced one after "Options, for one run".
readme_options() {
    awk '/^Options, for one run/ { after = 1; next }
         after && /^```/ { if (within) exit; within = 1; next }
         within' "$source_dir/README.md" | options_in
}
# The manual page's section SECTION (SYNOPSIS or OPTIONS), its escaped dashes read as dashes.
manual_options() {
    awk -v section="$1" '/^\.SH / { within = ($2 == section); next } within' \
        "$source_dir/install/pinwheel.6.in" | sed 's/\\-/-/g' | options_in
}
# docs/installing.md's paragraph that names `pinwheel --help`: each option in backquotes.
installing_options() {
    awk 'BEGIN { RS = "" } /`pinwheel --help`/' "$source_dir/docs/installing.md" |
        grep -oE -- '`--[a-z][a-z-]*' | tr -d '`' | sort -u
}

help_options=$(options_of_help)
check "the launcher's --help names options" [ -n "$help_options" ]
same_as_help() {  # same_as_help LIST_NAME OPTIONS
    local missing extra
    missing=$(comm -23 <(echo "$help_options") <(echo "$2") | paste -sd ' ')
    extra=$(comm -13 <(echo "$help_options") <(echo "$2") | paste -sd ' ')
    check "$1 lacks ${missing:-nothing} and names ${extra:-nothing} beyond --help's" \
        [ -z "$missing$extra" ]
}
same_as_help "the README's options" "$(readme_options)"
same_as_help "the manual page's synopsis" "$(manual_options SYNOPSIS)"
same_as_help "the manual page's OPTIONS" "$(manual_options OPTIONS)"
same_as_help "docs/installing.md's options" "$(installing_options)"
echo "--help: $(echo "$help_options" | tr '\n' ' ')"
finish
