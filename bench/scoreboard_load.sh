#!/usr/bin/env bash
# What the scoreboard sustains: 50 clients on loopback sending distinct recordings (made first,
# POOL of them: whole games to the table, one in four deserving a refusal) for SECONDS, with
# WORKERS verifiers, against a fresh SQLite file and then a private PostgreSQL cluster
# (tests/scoreboard/run_with_store.sh); the submissions answered a second and the time to each
# answer (201 once verified, 202 after 2 s), median and 99th percentile. Every submission is then
# checked to have ended as it deserves.
#
# bench/scoreboard_load.sh BUILD_DIR DATA_DIR [SECONDS] [WORKERS] [POOL]
# e.g. bench/scoreboard_load.sh build data 30 8 4000
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
data=$(realpath "$2")
seconds=${3:-30}
workers=${4:-8}
pool=${5:-4000}
scratch=$(mktemp -d)
chmod 755 "$scratch"  # the PostgreSQL cluster runs as the postgres user
trap 'rm -rf "$scratch"' EXIT
for store in sqlite postgresql; do
    echo "== $store"
    "$here/../tests/scoreboard/run_with_store.sh" "$store" "$scratch/$store" \
        "$build/tests/scoreboard/scoreboard-load" bench --clients 50 --seconds "$seconds" \
        --workers "$workers" --pool "$pool" --scoreboard "$build/scoreboard" \
        --headless "$build/headless" --data "$data" || echo "($store: status $?)"
done
