#!/usr/bin/env bash
# A private PostgreSQL cluster for the scoreboard's tests, in a scratch folder, answering only on
# a Unix socket there (no TCP):
#
#   postgres_cluster.sh start DIR   makes and starts it; prints the connection string
#   postgres_cluster.sh stop DIR    stops it (the folder stays for a look)
#
# PostgreSQL refuses to run as root: as root, the cluster runs as the postgres user that Debian's
# postgresql package makes. Exits 77 (skipped) where PostgreSQL's programs are not installed.
set -euo pipefail
action=$1
folder=$(readlink -f "$2")
cluster=$folder/cluster
socket=$folder/socket
logs=$folder/logs
user=scoreboard

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL is not installed (Debian's postgresql): the PostgreSQL store is not tested" >&2
    exit 77
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=postgres --regid=postgres --init-groups -- "$@"
    else
        "$@"
    fi
}

case $action in
    start)
        if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
            echo "no postgres user to run the cluster as" >&2
            exit 77
        fi
        rm -rf "$cluster" "$socket" "$logs"
        mkdir -p "$cluster" "$socket" "$logs"
        chmod 755 "$folder"
        if [ "$(id -u)" -eq 0 ]; then
            chown postgres:postgres "$cluster" "$socket" "$logs"
            if ! as_owner test -x "$cluster"; then
                echo "the postgres user cannot reach $folder: the folders above it must be open to others" >&2
                exit 1
            fi
        fi
        as_owner "$bin/initdb" -D "$cluster" -U "$user" -A trust -E UTF8 --no-sync >"$logs/initdb.log"
        as_owner "$bin/pg_ctl" -D "$cluster" -l "$logs/postgres.log" -w -t 60 \
            -o "-c listen_addresses= -k $socket -c max_connections=200" start >/dev/null
        as_owner "$bin/createdb" -h "$socket" -U "$user" scoreboard
        echo "host=$socket user=$user dbname=scoreboard"
        ;;
    stop)
        [ -d "$cluster" ] || exit 0
        as_owner "$bin/pg_ctl" -D "$cluster" -m fast -w stop >/dev/null || true
        ;;
    *)
        echo "usage: $0 start|stop DIR" >&2
        exit 2
        ;;
esac
