# shellcheck shell=bash
# The checks of the install tests' scripts, sourced by each: `check DESCRIPTION COMMAND...` runs
# the command and counts a failure with the description when it fails; `fail TEXT` counts one;
# `finish` says how many held and ends the script, with status 1 when any failed.

failures=0
checks=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...
    local description=$1
    shift
    checks=$((checks + 1))
    "$@" || fail "$description"
}
finish() {
    echo "$((checks - failures)) passed, $failures failed"
    [ "$failures" -eq 0 ]
    exit
}
