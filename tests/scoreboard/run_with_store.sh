#!/usr/bin/env bash
# run_with_store.sh STORE FOLDER PROGRAM [ARGUMENT]...: runs a scoreboard test program against a
# fresh store of that kind, named to it in SCOREBOARD_TEST_DB:
#   sqlite       a new SQLite file in FOLDER
#   postgresql   a private PostgreSQL cluster in FOLDER on a Unix socket (postgres_cluster.sh),
#                stopped afterwards; exit status 77 (skipped) where PostgreSQL is not installed
set -euo pipefail
store=$1
folder=$2
shift 2
here=$(dirname "$(readlink -f "$0")")
rm -rf "$folder"
mkdir -p "$folder"
case $store in
    sqlite)
        export SCOREBOARD_TEST_DB=sqlite:$folder/scoreboard.sqlite
        exec "$@"
        ;;
    postgresql)
        status=0
        conninfo=$("$here/postgres_cluster.sh" start "$folder") || status=$?
        if [ "$status" -ne 0 ]; then
            exit "$status"
        fi
        trap '"$here/postgres_cluster.sh" stop "$folder"' EXIT
        export SCOREBOARD_TEST_DB=postgresql:$conninfo
        "$@"
        ;;
    *)
        echo "usage: $0 sqlite|postgresql FOLDER PROGRAM [ARGUMENT]..." >&2
        exit 2
        ;;
esac
