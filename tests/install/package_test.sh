#!/usr/bin/env bash
# The Debian package: the source package and the binary one built with dpkg-buildpackage -us -uc
# from a scratch copy of the checkout (nothing is written beside it), both checked by lintian (no
# error and no warning, and every tag that remains is one that docs/packaging.md lists), its
# AppStream entry and desktop entry validated, and unpacked into a scratch root, where its files
# are those of docs/packaging.md's table, in Debian's layout for games, and its launcher
# usr/games/pinwheel starts the game through the logo program into a turn and out with Esc, on a
# terminal of its own without a display.
# Skipped (77) where the Debian build tools or the package's build dependencies can't be had.
# usage: package_test.sh SOURCE_DIR SCRATCH_DIR [JOBS]
set -uo pipefail
source_dir=$(readlink -f "$1")
scratch=$2
# The build's jobs: as many as ctest counts the test for, and no more than the processors there
# are (nproc: those this process may run on).
jobs=${3:-$(nproc)}
[ "$jobs" -le "$(nproc)" ] || jobs=$(nproc)

skip() {
    echo "SKIP: $*"
    exit 77
}
for tool in dpkg-buildpackage dpkg-parsechangelog dpkg-checkbuilddeps dh lintian \
    desktop-file-validate script; do
    command -v "$tool" >/dev/null ||
        skip "$tool is missing (apt-get install build-essential debhelper lintian desktop-file-utils)"
done
if command -v appstreamcli >/dev/null; then
    validate_appstream=(appstreamcli validate --no-net --explain)
elif command -v appstream-util >/dev/null; then
    validate_appstream=(appstream-util validate-relax --nonet)
else
    skip "neither appstreamcli nor appstream-util (apt-get install appstream)"
fi
if ! unmet=$(cd "$source_dir" && dpkg-checkbuilddeps 2>&1); then
    skip "the package's build dependencies are not all installed: $unmet"
fi

rm -rf "$scratch"
mkdir -p "$scratch"
# shellcheck source=launcher_session.sh
. "$(dirname "$0")/launcher_session.sh"

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
architecture=$(dpkg-architecture -q DEB_HOST_ARCH)
package="$scratch/pinwheel_${version}_${architecture}.deb"
changes="$scratch/pinwheel_${version}_${architecture}.changes"

# --- The build -----------------------------------------------------------------------------------
copy="$scratch/pinwheel-$version"
# shellcheck source=../copy_checkout.sh
. "$(dirname "$0")/../copy_checkout.sh"
copy_checkout "$source_dir" "$copy"
# What git sees in the checkout, ignored files too, before and after: the same.
checkout_state() { git -C "$source_dir" status --porcelain --ignored 2>/dev/null; }
state_before=$(checkout_state)
echo "Building the source and binary packages in $copy (build.log)"
# The same scratch folder every time, so that ccache, where it is installed, has the compiler's
# output from the last run: a second run compiles only what changed. Its cache is named, as
# debhelper gives the build a HOME of its own inside the scratch copy.
compiler_launcher=()
if command -v ccache >/dev/null; then
    compiler_launcher=(CMAKE_CXX_COMPILER_LAUNCHER=ccache "CCACHE_DIR=$(ccache -k cache_dir)")
fi
if ! (cd "$copy" && env DEB_BUILD_OPTIONS="parallel=$jobs" "${compiler_launcher[@]}" dpkg-buildpackage -us -uc) \
    >"$scratch/build.log" 2>&1; then
    tail -n 60 "$scratch/build.log"
    fail "dpkg-buildpackage"
    finish
fi
check "the package is built ($(basename "$package"))" [ -f "$package" ]
check "the source package is built" [ -f "$scratch/pinwheel_${version}.dsc" ]
check "the changes name the source package" grep -q "pinwheel_${version}.dsc" "$changes"
check "nothing is written in the checkout" [ "$(checkout_state)" = "$state_before" ]

# --- lintian -------------------------------------------------------------------------------------
# The source package and the binary one, named by the changes. Every tag it shows, of every level;
# a tag that is not an error or a warning stays only where
# docs/packaging.md says why.
lintian --display-info --pedantic --display-experimental --tag-display-limit 0 --fail-on error,warning \
    "$changes" >"$scratch/lintian.out" 2>"$scratch/lintian.err"
lintian_status=$?
sed 's/^/  /' "$scratch/lintian.out"
check "lintian finds no error and no warning (status $lintian_status: $(cat "$scratch/lintian.err"))" \
    [ "$lintian_status" -eq 0 ]
while read -r level tag; do
    check "lintian's $level $tag is explained in docs/packaging.md" \
        grep -q "^| \`$tag\` |" "$source_dir/docs/packaging.md"
done < <(sed -nE 's/^([EWIPXO]): [^:]+: ([^ ]+).*/\1 \2/p' "$scratch/lintian.out" | sort -u)

# --- The files -----------------------------------------------------------------------------------
root="$scratch/root"
dpkg-deb -x "$package" "$root"
launcher="$root/usr/games/pinwheel"
programs="$root/usr/lib/games/pinwheel"
installed_data="$root/usr/share/games/pinwheel/data"
entry="$root/usr/share/applications/pinwheel.desktop"
metainfo_name=$(basename "$source_dir"/install/*.metainfo.xml)
metainfo="$root/usr/share/metainfo/$metainfo_name"
page="$root/usr/share/man/man6/pinwheel.6.gz"

# Exactly the files of docs/packaging.md's table: nothing of the build's tools, tests or libraries
# besides them.
# shellcheck source=../docs/file_table.sh
. "$(dirname "$0")/../docs/file_table.sh"
mapfile -t packaged < <(cd "$root" && find . ! -type d | cut -c3- | sort)
check "docs/packaging.md's table holds the package's files" \
    table_mismatches "$source_dir/docs/packaging.md" "${packaged[@]}"
for size in 16 32 48 64 128 256; do
    check "the icon at ${size}x${size}" [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/pinwheel.png" ]
done
check "the launcher is an executable" [ -x "$launcher" ]
check "the game is an executable" [ -x "$programs/game" ]
check "the logo program is an executable beside it" [ -x "$programs/prelude" ]
for file in "$source_dir"/data/*; do
    check "data file $(basename "$file") installed" cmp -s "$file" "$installed_data/$(basename "$file")"
done
check "only the data files" [ "$(ls "$installed_data")" = "$(ls "$source_dir/data")" ]

# The desktop entry and the AppStream entry are valid and belong together.
validation=$(desktop-file-validate "$entry" 2>&1)
check "desktop-file-validate has nothing to say: $validation" [ -z "$validation" ]
check "the desktop entry starts /usr/games/pinwheel" grep -qx 'Exec=/usr/games/pinwheel' "$entry"
"${validate_appstream[@]}" "$metainfo" >"$scratch/appstream.out" 2>&1
appstream_status=$?
sed 's/^/  /' "$scratch/appstream.out"
check "${validate_appstream[*]} passes (status $appstream_status)" [ "$appstream_status" -eq 0 ]
while read -r level tag; do
    check "the AppStream validator's $level $tag is explained in docs/packaging.md" \
        grep -q "^| \`$tag\` |" "$source_dir/docs/packaging.md"
done < <(grep -E '^[EWIP]: ' "$scratch/appstream.out" | awk '{ print $1, $3 }' | sort -u)
check "the AppStream entry launches the desktop entry" \
    grep -q '<launchable type="desktop-id">pinwheel.desktop</launchable>' "$metainfo"

# One version throughout: the changelog's, the manual page's and the newest release's.
newest_release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
check "the newest AppStream release is $version, not $newest_release" [ "$newest_release" = "$version" ]
check "the manual page is of Pinwheel $version" \
    zgrep -q "^\.TH PINWHEEL 6 [^ ]* \"Pinwheel $version\"" "$page"
check "the manual page names the installed data files" zgrep -qF /usr/share/games/pinwheel/data/ "$page"

# --- A start without a display ------------------------------------------------------------------
data_home="$scratch/data home"
play_folder="$data_home/pinwheel"
play_on_terminal unpacked / "$launcher"
check_started unpacked
check "unpacked: the play folder holds every installed data file" same_as_installed

finish
