#!/usr/bin/env bash
# The web page is reproducible: built twice, from two copies of the checkout in folders of other
# names and lengths, each into a build folder of its own, the two pages hold the same files, byte
# for byte. One copy and its build folder lie under paths with blanks, which the web build's
# options must keep whole. Skipped (77) without emscripten.
# usage: page_reproducible_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$(readlink -f "$1")
scratch=$2

command -v emcmake >/dev/null || { echo "SKIP: no emcmake (Debian package emscripten)"; exit 77; }
rm -rf "$scratch"
mkdir -p "$scratch"
# shellcheck source=../copy_checkout.sh
. "$(dirname "$0")/../copy_checkout.sh"

# build_page CHECKOUT BUILD_DIR: the page of a copy of the checkout, as ./run-tests builds it.
build_page() {
    copy_checkout "$source_dir" "$1"
    # shellcheck source=../../scripts/setup-machine.sh
    (cd "$1" && . scripts/setup-machine.sh && pinwheel_build_web "$2") >"$2.log" 2>&1 ||
        { tail -n 40 "$2.log"; echo "FAILED: the page's build in $2"; exit 1; }
}
first="$scratch/one checkout/pin wheel"
second="$scratch/another-checkout/of-pinwheel"
build_page "$first" "$scratch/build one"
build_page "$second" "$scratch/another-build"

one="$scratch/build one/page"
other="$scratch/another-build/page"
if ! diff <(cd "$one" && find . -type f | sort) <(cd "$other" && find . -type f | sort); then
    echo "FAILED: the two builds hold other files"
    exit 1
fi
differing=0
while IFS= read -r -d '' file; do
    if ! cmp -s "$one/$file" "$other/$file"; then
        echo "FAILED: $file differs ($(stat -c %s "$one/$file") and $(stat -c %s "$other/$file") bytes)"
        differing=$((differing + 1))
    fi
done < <(cd "$one" && find . -type f -print0)
[ "$differing" -eq 0 ] || exit 1
echo "the page built twice in other folders is the same: $(find "$one" -type f | wc -l) files," \
    "pinwheel.wasm $(stat -c %s "$one/pinwheel.wasm") bytes"
