#!/usr/bin/env bash
# Loads a generated chain into a running harness cluster (tests/harness/pg.sh start).
#
#   load_chain.sh STATE_DIR STORES DAYS CHECKS [--cntr NAME] [generator options]
#
# Creates (again) the head-office database ("CNTR", or NAME) and one database per store,
# each with the POS schema, and fills them with tests/fixtures/gen_chain.py's rows. The
# generator options (--seed, --today, --start, --prefix, --menu, --edge-cases,
# --server-kind) are passed on unchanged.
#
# --server-kind KIND gives databases whose columns compare as a POS on SQL Server does (these
# are PostgreSQL databases that imitate it, not SQL Server):
#   ci         the key columns (check numbers, item names, discount names) compare without
#              regard to letter case or width, as SQL Server's default collations do
#   char       the key columns are char(n): values come back padded, and = ignores trailing
#              blanks
#   timestamp  the head office keeps its business dates with a time of day (m_check, and
#              ERPLog as SQL Server's datetime form of it)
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
kind="plain"
passed=()
while [ $# -gt 0 ]; do
    case "$1" in
        --cntr)
            [ $# -ge 2 ] || die "--cntr needs a name"
            cntr="$2"
            shift 2
            ;;
        --server-kind)
            [ $# -ge 2 ] || die "--server-kind needs a kind"
            kind="$2"
            passed+=("$1" "$2")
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

# The columns of the kind, changed in the template before the databases are copied from it.
kind_schema() {
    case "$1" in
        plain | timestamp) ;;
        ci)
            echo "CREATE COLLATION ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false);"
            echo "ALTER TABLE ocheck ALTER checkno TYPE varchar(20) COLLATE ci;"
            echo "ALTER TABLE orderi ALTER refcheckno TYPE varchar(20) COLLATE ci;"
            echo "ALTER TABLE orderh ALTER checkno TYPE varchar(20) COLLATE ci;"
            echo "ALTER TABLE orderi ALTER itemname TYPE varchar(40) COLLATE ci;"
            echo "ALTER TABLE menuitem ALTER itemname TYPE varchar(40) COLLATE ci;"
            echo "ALTER TABLE xxcode ALTER dscp TYPE varchar(40) COLLATE ci;"
            echo "ALTER TABLE po_i ALTER itemname TYPE varchar(40) COLLATE ci;"
            echo "ALTER TABLE prodrpt ALTER itemname TYPE varchar(40) COLLATE ci;"
            echo "ALTER TABLE prodi ALTER itemname TYPE varchar(40) COLLATE ci;"
            ;;
        char)
            echo "ALTER TABLE ocheck ALTER checkno TYPE char(20);"
            echo "ALTER TABLE orderi ALTER refcheckno TYPE char(20);"
            echo "ALTER TABLE orderh ALTER checkno TYPE char(20);"
            echo "ALTER TABLE menuitem ALTER itemname TYPE char(40);"
            ;;
        *) die "unknown server kind $1 (plain, ci, char, timestamp)" ;;
    esac
}

# The store databases of the kind before loading: the discount names of a char store are
# char(n) too (the head office's descriptions stay varchar: they are its store numbers).
kind_store() {
    if [ "$1" = char ]; then
        echo "ALTER TABLE xxcode ALTER dscp TYPE char(40);"
    fi
}

# The head office of the kind after loading: a timestamp head office has its export log
# already, with the business date as SQL Server's datetime keeps it.
kind_head_office() {
    if [ "$1" = timestamp ]; then
        echo "ALTER TABLE m_check ALTER opdate TYPE timestamp;"
        echo "CREATE TABLE erplog (rno serial PRIMARY KEY, storeid varchar(12), opdate timestamp,"
        echo "  lastdate timestamp, exportcount integer, reccount integer, checkamt numeric(15,4),"
        echo "  lasttxntime timestamp, remark varchar(40), filedate timestamp);"
    fi
}

sql_ident() {
    printf '"%s"' "${1//\"/\"\"}"
}

# Every database is a copy of one template that holds the schema: much quicker than loading
# the schema a hundred times.
bash "$pg" createdb "$state" "$template" >/dev/null
kind_schema "$kind" | bash "$pg" psql "$state" "$template" -f - >/dev/null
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
kind_head_office "$kind" >"$work/kind.sql"
kind_store "$kind" >"$work/kind-store.sql"
{
    printf '%s\tkind.sql\n' "$cntr"
    printf '%s\tCNTR.sql\n' "$cntr"
    awk 'NR % 2 == 0 { print $0 "\tkind-store.sql\n" $0 "\t" $0 ".sql" }' "$work/databases.txt"
} >"$work/stream1"
awk 'NR % 2 == 1 { print $0 "\tkind-store.sql\n" $0 "\t" $0 ".sql" }' "$work/databases.txt" \
    >"$work/stream2"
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
