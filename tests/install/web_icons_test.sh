#!/usr/bin/env bash
# The web page's committed icons (web/icons/) are what make-web-icons draws now, byte for byte;
# after a change of the emblem, `build/make-web-icons web/icons` draws them anew.
#
#   web_icons_test.sh MAKE_WEB_ICONS COMMITTED_DIR SCRATCH_DIR
set -euo pipefail
tool=$1 committed=$2 scratch=$3
rm -rf "$scratch"
"$tool" "$scratch"
status=0
for drawn in "$scratch"/*.png; do
    name=$(basename "$drawn")
    if ! cmp -s "$drawn" "$committed/$name"; then
        echo "FAILED: $committed/$name is not what make-web-icons draws (build/make-web-icons web/icons)"
        status=1
    fi
done
[ "$(ls "$scratch" | wc -l)" -eq "$(ls "$committed" | wc -l)" ] || {
    echo "FAILED: $committed holds other files than make-web-icons draws"
    status=1
}
[ $status -eq 0 ] && echo "the committed web icons are what make-web-icons draws"
exit $status
