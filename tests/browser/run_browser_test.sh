#!/usr/bin/env bash
# The browser test (page_test.js) where it can run: headless Chromium, node with the test's
# packages (npm ci in tests/browser/, which ./run-tests runs) and a built page. Otherwise it says
# why and exits 77, which ctest counts as skipped.
#
#   run_browser_test.sh PAGE_DIR HEADLESS_RUNNER DATA_DIR OUT_DIR TONE_CHECK
set -euo pipefail
page_dir=$1 runner=$2 data_dir=$3 out_dir=$4 tone_check=$5
skip() {
    echo "SKIP: $*"
    exit 77
}
command -v chromium >/dev/null || skip "no chromium (Debian package chromium)"
command -v node >/dev/null || skip "no node"
[ -d "$(dirname "$0")/node_modules/puppeteer-core" ] && [ -d "$(dirname "$0")/node_modules/pngjs" ] ||
    skip "no puppeteer-core and pngjs in tests/browser/node_modules (npm ci there, as ./run-tests does)"
[ -f "$page_dir/pinwheel.js" ] && [ -f "$page_dir/pinwheel.wasm" ] && [ -f "$page_dir/index.html" ] ||
    skip "no web page in $page_dir (web/serve or ./run-tests build it where emscripten is installed)"
rm -rf "$out_dir"
exec node "$(dirname "$0")/page_test.js" "$page_dir" "$runner" "$data_dir" "$out_dir" "$tone_check"
