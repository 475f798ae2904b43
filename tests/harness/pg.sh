#!/usr/bin/env bash
# A throw-away PostgreSQL cluster on 127.0.0.1 for the tests.
#
#   pg.sh start STATE_DIR          new cluster in STATE_DIR, login "IDSA"/8305, database "CNTR"
#   pg.sh stop STATE_DIR           stops it and removes STATE_DIR's contents
#   pg.sh createdb STATE_DIR NAME  (re)creates database NAME owned by "IDSA" with the POS schema
#   pg.sh psql STATE_DIR DB [ARGS] psql as the superuser on database DB
#
# STATE_DIR receives the data, the unix socket, the server log, the port (file "port") and
# an odbcinst.ini whose drivers write no communication log (point ODBCSYSINI at STATE_DIR).
# When the server's user cannot reach STATE_DIR (a parent folder closed to others) or its
# path is too long for a unix socket, data, socket and log go to a folder in /tmp instead,
# named in STATE_DIR/cluster.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
schema="$here/../fixtures/pos_schema.sql"

die() {
    echo "pg.sh: $*" >&2
    exit 1
}

bindir() {
    local dir
    dir="$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin 2>/dev/null | sort -V | tail -n 1)"
    if [ -z "$dir" ] || [ ! -x "$dir/initdb" ]; then
        die "no PostgreSQL server found under /usr/lib/postgresql"
    fi
    echo "$dir"
}

# Runs a command as the cluster's owner: "postgres" when we are root (the server refuses
# to run as root), ourselves otherwise.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Where the cluster's data, socket and log are.
cluster_dir() {
    if [ -f "$1/cluster" ]; then cat "$1/cluster"; else echo "$1"; fi
}

superuser_psql() {
    local state="$1" db="$2"
    shift 2
    [ -f "$state/port" ] || die "no cluster running in $state"
    PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 \
        -h "$(cluster_dir "$state")" -p "$(cat "$state/port")" -U postgres -d "$db" "$@"
}

# The name as a quoted SQL identifier: PostgreSQL folds unquoted names to lower case,
# and the program connects to "CNTR" and the stores' CompNo exactly as written.
sql_ident() {
    printf '"%s"' "${1//\"/\"\"}"
}

create_database() {
    local state="$1" name="$2" ident
    ident="$(sql_ident "$name")"
    superuser_psql "$state" postgres -c "DROP DATABASE IF EXISTS $ident WITH (FORCE)"
    superuser_psql "$state" postgres -c "CREATE DATABASE $ident OWNER \"IDSA\" ENCODING 'UTF8' TEMPLATE template0"
    # The schema is loaded as IDSA so that IDSA owns the tables it later alters.
    superuser_psql "$state" "$name" -c 'SET ROLE "IDSA"' -f "$schema" >/dev/null
    # Tables that tests add later as the superuser are IDSA's to use as well.
    superuser_psql "$state" "$name" \
        -c 'ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON TABLES TO "IDSA"' \
        -c 'ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON SEQUENCES TO "IDSA"'
}

write_odbcinst() {
    local state="$1" lib
    lib="$(dirname "$(find /usr/lib /usr/local/lib -name psqlodbcw.so -print -quit 2>/dev/null || true)")"
    {
        if [ -f "$lib/psqlodbcw.so" ]; then
            printf '[PostgreSQL Unicode]\nDriver=%s\nDebug=0\nCommLog=0\n\n' "$lib/psqlodbcw.so"
        fi
        local tds
        tds="$(find /usr/lib /usr/local/lib -name libtdsodbc.so -print -quit 2>/dev/null || true)"
        if [ -n "$tds" ]; then
            printf '[FreeTDS]\nDriver=%s\n\n' "$tds"
        fi
    } >"$state/odbcinst.ini"
    : >"$state/odbc.ini"
}

# Stops the cluster of state and removes everything it left.
stop_cluster() {
    local state="$1" bin cluster
    bin="$(bindir)"
    cluster="$(cluster_dir "$state")"
    if [ -f "$cluster/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    if [ "$cluster" != "$state" ]; then
        rm -rf "$cluster"
    fi
    find "$state" -mindepth 1 -delete
}

start() {
    local state="$1" bin port _ cluster
    bin="$(bindir)"
    mkdir -p "$state"
    state="$(cd "$state" && pwd)"
    stop_cluster "$state" # a cluster left behind by an interrupted run
    cluster="$state"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$state"
        as_owner test -w "$state" || cluster=""
    fi
    # A socket path holds at most 107 bytes: ".s.PGSQL.NNNNN" goes after the folder.
    [ "${#state}" -lt 90 ] || cluster=""
    if [ -z "$cluster" ]; then
        cluster="$(mktemp -d /tmp/kestrun-pg.XXXXXX)"
        [ "$(id -u)" -ne 0 ] || chown postgres: "$cluster"
        echo "$cluster" >"$state/cluster"
    fi
    chmod 700 "$cluster"

    as_owner "$bin/initdb" -D "$cluster/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$state/initdb.log" 2>&1 ||
        die "initdb failed, see $state/initdb.log"

    for _ in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + RANDOM % 40000))
        port_in_use "$port" && continue
        if as_owner "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 30 \
            -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories='$cluster' -c fsync=off -c full_page_writes=off -c synchronous_commit=off" \
            start >/dev/null; then
            echo "$port" >"$state/port"
            break
        fi
    done
    [ -f "$state/port" ] || die "the server did not start, see $cluster/server.log"
    [ "$cluster" = "$state" ] || ln -s "$cluster/server.log" "$state/server.log"

    superuser_psql "$state" postgres -c "CREATE ROLE \"IDSA\" LOGIN CREATEDB PASSWORD '8305'"
    create_database "$state" CNTR
    write_odbcinst "$state"
    echo "PostgreSQL on 127.0.0.1:$(cat "$state/port"), state in $state, data in $cluster"
}

stop() {
    local state="$1"
    [ -d "$state" ] || return 0
    state="$(cd "$state" && pwd)"
    stop_cluster "$state"
}

cmd="${1:-}"
state="${2:-}"
if [ -z "$cmd" ] || [ -z "$state" ]; then
    die "usage: pg.sh start|stop|createdb|psql STATE_DIR [...]"
fi
shift 2
case "$cmd" in
    start) start "$state" ;;
    stop) stop "$state" ;;
    createdb)
        [ $# -eq 1 ] || die "usage: pg.sh createdb STATE_DIR NAME"
        create_database "$state" "$1"
        ;;
    psql)
        [ $# -ge 1 ] || die "usage: pg.sh psql STATE_DIR DB [psql arguments]"
        db="$1"
        shift
        superuser_psql "$state" "$db" "$@"
        ;;
    *) die "unknown command $cmd" ;;
esac
