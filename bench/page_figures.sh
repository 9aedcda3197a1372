#!/usr/bin/env bash
# The web page's figures: the sizes of what it loads, the time from loading to the logo, and the
# CPU of all of Chromium's processes resting on the title picture and during a level-0 turn, in
# headless Chromium. tests/browser/page_figures.js takes them (it shares the browser test's
# modules, installed by ./run-tests with npm ci); given several page folders, it measures each
# in a browser of its own.
#
# bench/page_figures.sh PAGE_DIR [PAGE_DIR...]
# e.g. bench/page_figures.sh build-web/page

set -u
here=$(dirname "$(realpath "$0")")
exec node "$here/../tests/browser/page_figures.js" "$@"
