#!/usr/bin/env bash
# Loads a generated chain into a running harness cluster (tests/harness/pg.sh start).
#
#   load_chain.sh STATE_DIR STORES DAYS CHECKS [--cntr NAME] [generator options]
#
# Creates (again) the head-office database ("CNTR", or NAME) and one database per store,
# each with the POS schema, and fills them with tests/fixtures/gen_chain.py's rows. The
# generator options (--seed, --today, --start, --prefix, --menu, --edge-cases) are passed on
# unchanged.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pg="$here/pg.sh"
generator="$here/../fixtures/gen_chain.py"
template="kestrun_pos_template"

die() {
    echo "load_chain.sh: $*" >&2
    exit 1
}

[ $# -ge 4 ] || die "usage: load_chain.sh STATE_DIR STORES DAYS CHECKS [--cntr NAME] [generator options]"
state="$1" stores="$2" days="$3" checks="$4"
shift 4
cntr="CNTR"
passed=()
while [ $# -gt 0 ]; do
    case "$1" in
        --cntr)
            [ $# -ge 2 ] || die "--cntr needs a name"
            cntr="$2"
            shift 2
            ;;
        *)
            passed+=("$1")
            shift
            ;;
    esac
done
[ -f "$state/port" ] || die "no cluster running in $state (start it with pg.sh start)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$generator" --stores "$stores" --days "$days" --checks "$checks" \
    --out "$work" "${passed[@]}"

sql_ident() {
    printf '"%s"' "${1//\"/\"\"}"
}

# Every database is a copy of one template that holds the schema: much quicker than loading
# the schema a hundred times.
bash "$pg" createdb "$state" "$template" >/dev/null
{
    while read -r db; do
        [ -n "$db" ] || continue
        printf 'DROP DATABASE IF EXISTS %s WITH (FORCE);\n' "$(sql_ident "$db")"
        printf 'CREATE DATABASE %s OWNER "IDSA" TEMPLATE %s;\n' "$(sql_ident "$db")" "$template"
    done < <(
        echo "$cntr"
        cat "$work/databases.txt"
    )
} | bash "$pg" psql "$state" postgres -f - >/dev/null

# Two streams of loads, each one psql that moves from database to database (\connect costs
# far less than a new psql); the stores are independent of each other. Lines: database, file.
{
    printf '%s\tCNTR.sql\n' "$cntr"
    awk 'NR % 2 == 0 { print $0 "\t" $0 ".sql" }' "$work/databases.txt"
} >"$work/stream1"
awk 'NR % 2 == 1 { print $0 "\t" $0 ".sql" }' "$work/databases.txt" >"$work/stream2"
load_stream() {
    local db file
    while IFS=$'\t' read -r db file; do
        printf '\\connect %s\n' "$(sql_ident "$db")"
        cat "$work/$file"
    done <"$1" | bash "$pg" psql "$state" postgres -f - >/dev/null
}
load_stream "$work/stream1" &
first=$!
load_stream "$work/stream2"
wait "$first"
bash "$pg" psql "$state" postgres -c "DROP DATABASE $template" >/dev/null

echo "Chain loaded: $stores stores x $days days x $checks checks into \"$cntr\" and $(grep -c . "$work/databases.txt") store databases"
