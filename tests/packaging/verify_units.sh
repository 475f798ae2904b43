#!/usr/bin/env bash
# systemd-analyze verify on the units of docs/systemd, with ExecStart pointed at the built
# program (verify insists that the command exists). Any warning fails the test, and every
# unit that OnFailure= or a timer's Unit= names must be one of the units shipped. Then
# systemd-analyze security rates each unit's exposure, which must stay below 5.
#   verify_units.sh UNIT_FOLDER KESTRUN_EXECUTABLE
set -euo pipefail
units="$1"
exe="$2"

if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze not found: the units are not verified on this machine"
    exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$units"/*.service "$units"/*.timer "$scratch/"
cd "$scratch"

for unit in kestrun.service kestrun-cycle.service kestrun-upload.service; do
    grep -q '^ExecStart=/usr/bin/kestrun ' "$unit" || {
        echo "$unit: ExecStart does not start /usr/bin/kestrun"
        exit 1
    }
    sed -i "s|^ExecStart=/usr/bin/kestrun |ExecStart=$exe |" "$unit"
done

status=0
out="$(systemd-analyze verify --man=no ./*.service ./*.timer ./kestrun-alert@kestrun.service.service 2>&1)" ||
    status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    echo "systemd-analyze verify (exit $status):"
    echo "$out"
    exit 1
fi

# Each unit's exposure by systemd-analyze security, offline (no running systemd needed):
# below 5 of 10 ("OK" or better). The alert template is rated as one of its instances.
for unit in kestrun.service kestrun-cycle.service kestrun-upload.service kestrun-alert@.service; do
    rated="$unit"
    [ "$unit" = kestrun-alert@.service ] && rated=./kestrun-alert@kestrun.service.service
    [ "$rated" = "$unit" ] && rated="./$unit"
    report="$(systemd-analyze security --offline=true --no-pager "$rated" 2>&1)" || true
    level="$(sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p' <<<"$report")"
    if [ -z "$level" ]; then
        echo "$unit: no exposure level from systemd-analyze security:"
        echo "$report"
        exit 1
    fi
    if ! awk -v l="$level" 'BEGIN { exit !(l < 5) }'; then
        echo "$unit: exposure $level, not below 5:"
        grep '✗' <<<"$report"
        exit 1
    fi
    echo "$unit: exposure $level"
done

missing=0
while IFS= read -r ref; do
    # A template's instance (%n, %i) is whatever comes between "@" and the suffix.
    file="$(sed -E 's/@[^.]*\./@./' <<<"$ref")"
    if [ ! -f "$file" ]; then
        echo "a unit names $ref, but there is no $file"
        missing=1
    fi
done < <(grep -hE '^(OnFailure|Unit)=' ./*.service ./*.timer | cut -d= -f2 | tr ' ' '\n' | sort -u)
[ "$missing" -eq 0 ] || exit 1
echo "verified: $(ls ./*.service ./*.timer | xargs -n1 basename | xargs)"
