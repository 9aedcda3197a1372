#!/usr/bin/env bash
# The figures of docs/figures.md and the README say how they were taken, by a script or program
# that is there: every bench script they name (bench/NAME.sh) exists and runs, every bench
# program (build/bench/NAME) is one that bench/CMakeLists.txt builds, and every figure of
# docs/figures.md (a "- **Name.**" item) names at least one of them, or the test or tool that
# prints it. A script renamed or removed fails this test until the figures follow.
# usage: figure_scripts_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$(readlink -f "$1")
# shellcheck source=../install/checks.sh
. "$(dirname "$0")/../install/checks.sh"
figures=$source_dir/docs/figures.md
readme=$source_dir/README.md

while read -r script; do
    check "$script is an executable script" [ -x "$source_dir/$script" ]
done < <(cat "$figures" "$readme" | grep -oE '(^|[^/a-z_])bench/[a-z0-9_]+\.sh' | grep -oE 'bench/.*' | sort -u)
while read -r program; do
    check "build/bench/$program is built by bench/CMakeLists.txt" \
        grep -qE "(pinwheel_bench|add_executable)\\($program " "$source_dir/bench/CMakeLists.txt"
done < <(cat "$figures" "$readme" | grep -oE 'build/bench/[a-z0-9_]+' | sed 's|build/bench/||' | sort -u)

# item_text NAME: a figure's item, from its "- **NAME**" to the next item or heading.
item_text() {
    awk -v item="$1" 'index($0, "- **" item "**") == 1 { within = 1; print; next }
        within && (/^- \*\*/ || /^#/) { exit }
        within' "$figures"
}
names_how() { item_text "$1" | grep -qE 'bench/|build/soak|tests/[a-z_/]+\.(cpp|js|sh)'; }
while IFS= read -r item; do
    check "the figure \"$item\" names its script, program, test or tool" names_how "$item"
done < <(sed -nE 's/^- \*\*([^*]+)\*\*.*/\1/p' "$figures")
finish
