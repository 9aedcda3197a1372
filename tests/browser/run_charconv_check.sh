#!/usr/bin/env bash
# The number conversions the web build fills in (services/platform/web/libcxx_gaps.h) against
# the native standard library's: charconv_check.cpp built both ways must print the same. Without
# em++ or node it says why and exits 77, which ctest counts as skipped.
#
#   run_charconv_check.sh NATIVE_CXX WORK_DIR
set -euo pipefail
native_cxx=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v em++ >/dev/null || { echo "SKIP: no em++ (Debian package emscripten)"; exit 77; }
command -v node >/dev/null || { echo "SKIP: no node"; exit 77; }
export NODE_PATH=/usr/share/nodejs
rm -rf "$work" && mkdir -p "$work"
"$native_cxx" -std=c++20 -O1 "$here/charconv_check.cpp" -o "$work/native"
em++ -std=c++20 -O1 -include "$here/../../services/platform/web/libcxx_gaps.h" \
    "$here/charconv_check.cpp" -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -o "$work/web.js"
"$work/native" >"$work/native.txt"
node "$work/web.js" >"$work/web.txt"
diff -u "$work/native.txt" "$work/web.txt"
echo "the web build's number conversions print as the native ones: $(wc -l <"$work/native.txt") lines"
