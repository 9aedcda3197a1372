# shellcheck shell=bash
# Installs the Debian packages a fresh machine lacks for building, testing and playing Pinwheel.
# Sourced by ./run-tests and ./play; safe to run again and again.

pinwheel_required_packages=(
    g++ cmake ninja-build pkg-config
    libsdl2-dev libpng-dev zlib1g-dev libinih-dev
    googletest libgtest-dev libbenchmark-dev
    libavformat-dev libavcodec-dev libavutil-dev
)
# For the window tests under a virtual display (faketime sets the start time a recorded game is
# dealt from; openbox is a window manager with title bars, and xprop, of x11-utils, tells when it
# runs), for checking the installed desktop entry (desktop-file-utils), for reading back the
# headless runner's videos (ffmpeg's ffprobe and ffmpeg), for building and checking the Debian
# package (build-essential, which dpkg-buildpackage requires, debhelper, lintian, appstream), for
# the glyph tests against the VGA BIOS the glyphs are read from (seabios; also what
# `ninja -C build regenerate-glyphs` reads), and ccache, which keeps the compiler's output for a
# build done again (the package test's, from its scratch copy); without them those tests are
# skipped, or the build compiles everything anew.
pinwheel_optional_packages=(xvfb xdotool x11-apps x11-utils openbox imagemagick
    desktop-file-utils faketime ffmpeg build-essential debhelper lintian appstream seabios ccache)
# For the scoreboard server and `pinwheel --send` (scoreboard/): HTTP, the two stores, JSON, the
# replay's seccomp filter, and the headers that cpp-httplib's build includes (OpenSSL, zlib,
# Brotli); PostgreSQL for its store's tests, in a private cluster. Without them the scoreboard is
# not built and its tests are skipped. The build looks for them, so they come before it.
pinwheel_scoreboard_packages=(libcpp-httplib-dev libpqxx-dev libsqlite3-dev nlohmann-json3-dev
    libseccomp-dev libssl-dev zlib1g-dev libbrotli-dev postgresql)

pinwheel_missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            printf '%s\n' "$package"
        fi
    done
}

pinwheel_apt_get() {
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get "$@"
    else
        sudo DEBIAN_FRONTEND=noninteractive apt-get "$@"
    fi
}

# pinwheel_install PACKAGE...: installs those of the PACKAGEs the machine lacks, in one apt-get
# run, the package lists updated first (once a shell). Where the run fails (a package that cannot
# be had fails it whole), each is installed by itself, so that only what cannot be had is left
# out: a required one (pinwheel_required_packages) fails with a message, any other is said and
# what needs it is skipped.
pinwheel_install() {
    local missing package status=0
    mapfile -t missing < <(pinwheel_missing_packages "$@")
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    if [ -z "${pinwheel_apt_updated:-}" ]; then
        pinwheel_apt_get update -qq || echo "apt-get update failed; trying the install anyway"
        pinwheel_apt_updated=1
    fi
    pinwheel_apt_get install -y -qq --no-install-recommends "${missing[@]}" && return 0
    for package in "${missing[@]}"; do
        pinwheel_apt_get install -y -qq --no-install-recommends "$package" && continue
        if [[ " ${pinwheel_required_packages[*]} " == *" $package "* ]]; then
            echo "Cannot install $package, which the build needs" >&2
            status=1
        else
            echo "$package could not be installed; what needs it is skipped."
        fi
    done
    return "$status"
}

# pinwheel_setup_machine [PACKAGE...]: the required and optional packages the machine lacks, and
# the further PACKAGEs named, in one apt-get run.
pinwheel_setup_machine() {
    pinwheel_install "${pinwheel_required_packages[@]}" "${pinwheel_scoreboard_packages[@]}" \
        "${pinwheel_optional_packages[@]}" "$@"
}

# pinwheel_configure_and_build BUILD_DIR [CMAKE_SETTING...]: configures BUILD_DIR, compiling
# through ccache where it is installed, and builds it.
pinwheel_configure_and_build() {
    pinwheel_configure "$@"
    cmake --build "$1"
}

pinwheel_configure() {
    local build_dir=$1 launcher=()
    shift
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build_dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

# The web page: Emscripten builds it, Chromium runs its browser test. Neither is needed for the
# native build; where they cannot be installed the browser test is skipped.
pinwheel_web_packages=(emscripten chromium)

pinwheel_setup_web() {
    local missing
    mapfile -t missing < <(pinwheel_missing_packages "${pinwheel_web_packages[@]}")
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    pinwheel_apt_get update -qq || echo "apt-get update failed; trying the install anyway"
    pinwheel_apt_get install -y -qq --no-install-recommends "${missing[@]}" ||
        echo "Could not install ${missing[*]}: no web page and no browser test."
}

# The browser test's node packages (puppeteer-core and pngjs, pinned by
# tests/browser/package-lock.json), installed by npm ci when the lockfile changed since the last
# install. Without them the browser test is skipped.
pinwheel_setup_browser_tests() {
    local folder=tests/browser
    local stamp=$folder/node_modules/.pinwheel-installed-lock
    if ! command -v npm >/dev/null; then
        pinwheel_apt_get install -y -qq --no-install-recommends npm ||
            { echo "No npm: the browser test is skipped."; return 0; }
    fi
    if cmp -s "$folder/package-lock.json" "$stamp"; then
        return 0
    fi
    if (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error); then
        cp "$folder/package-lock.json" "$stamp"
    else
        echo "npm ci failed in $folder: the browser test is skipped."
    fi
}

# Builds the page into BUILD_DIR/page. Debian's emscripten runs its tools with a node that does
# not search Debian's module folder on its own.
pinwheel_build_web() {
    local build_dir=$1
    command -v emcmake >/dev/null || return 1
    export NODE_PATH=/usr/share/nodejs
    emcmake cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINWHEEL_WEB=ON \
        -DPINWHEEL_SDL=OFF -DPINWHEEL_BENCH=OFF >/dev/null
    cmake --build "$build_dir" --target page
}
