#!/usr/bin/env bash
# The sizes of the web page's files as a browser fetches them: each file's bytes, and gzipped
# (gzip -9, as a server that compresses would send it), the program's files one by one and the
# page's own files, the manifest with its icons, and the whole page, summed.
#
# bench/web_sizes.sh PAGE_DIR
# e.g. bench/web_sizes.sh build-web/page

set -u
page=$(realpath "$1")
cd "$page" || exit 1

# size LABEL FILE...: the files' bytes and gzipped bytes, summed.
size() {
    local label=$1 bytes=0 zipped=0 file
    shift
    for file in "$@"; do
        bytes=$((bytes + $(stat -c %s "$file")))
        zipped=$((zipped + $(gzip -9 -c "$file" | wc -c)))
    done
    awk -v label="$label" -v bytes="$bytes" -v zipped="$zipped" 'BEGIN {
        printf "%-40s %8.1f KB  (%6.1f KB gzipped)\n", label, bytes / 1000, zipped / 1000 }'
}

size pinwheel.wasm pinwheel.wasm
size pinwheel.js pinwheel.js
size "pinwheel.data (the packed data files)" pinwheel.data
size speaker.wasm speaker.wasm
size speaker_worklet.js speaker_worklet.js
# The page's own: the HTML, its style, its scripts and the service worker.
mapfile -t own < <(ls ./*.html ./*.css ./*.js | grep -vE '^\./(pinwheel|speaker_worklet)\.js$')
size "the page's own files (${#own[@]})" "${own[@]}"
size "the manifest and its icons" manifest.webmanifest icons/*
mapfile -t every < <(find . -type f)
size "the whole page (${#every[@]} files)" "${every[@]}"
