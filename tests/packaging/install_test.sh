#!/usr/bin/env bash
# Installs the package built by package_test.sh on this machine with dpkg, as an administrator
# would, and checks what the maintainer scripts do: the system user kestrun and its folders,
# a first run, a removal that leaves no copy running, a purge that removes the user and the
# program folder but keeps a data folder that holds archives.
#
# It needs root and a machine whose own kestrun it cannot disturb: it is skipped (77) when not
# run as root, when the package kestrun is installed already, or when a user or group
# kestrun exists without it. Checks that need systemd as the running init (the units started,
# stopped and their failure alert) run only where it runs; elsewhere they are skipped and said
# so.
#   install_test.sh PACKAGE_DIR
set -euo pipefail
debs=("$1"/kestrun_*_amd64.deb)
deb="${debs[0]}"
home=/var/lib/kestrun

if [ "$(id -u)" -ne 0 ]; then
    echo "not run as root: dpkg cannot install the package here"
    exit 77
fi
if [ ! -f "$deb" ]; then
    echo "no package in $1 (the test debian_package builds it)"
    exit 1
fi
# One install test at a time on a machine that several builds share.
exec 9>/var/lock/kestrun-install-test.lock
flock -w 900 9 || {
    echo "another install test holds /var/lock/kestrun-install-test.lock"
    exit 1
}
if dpkg-query -W -f='${Status}' kestrun 2>/dev/null | grep -q "installed"; then
    echo "the package kestrun is installed on this machine: it is left alone"
    exit 77
fi
if getent passwd kestrun >/dev/null || getent group kestrun >/dev/null; then
    echo "a user or group kestrun exists without the package: it is left alone"
    exit 77
fi
if [ -e "$home" ]; then
    echo "$home exists without the package: it is left alone"
    exit 77
fi

systemd_runs=0
[ -d /run/systemd/system ] && systemd_runs=1
scratch="$(mktemp -d)"
service_pid=""
cleanup() {
    # Whatever still runs the package's program was started here: the package was not
    # installed before.
    local pid
    for pid in $(installed_copies); do
        kill -9 "$pid" 2>/dev/null || true
    done
    if dpkg-query -W -f='${Status}' kestrun 2>/dev/null | grep -q "installed\|config-files"; then
        dpkg --purge kestrun >/dev/null 2>&1 || true
    fi
    rm -rf "$home" "$scratch"
}
trap cleanup EXIT

fail=0
check() { # check WHAT COMMAND...: runs the command, reports and counts a failure
    local what="$1"
    shift
    if "$@" >/dev/null 2>&1; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        fail=1
    fi
}
mode_owner() { stat -c '%a %U:%G' "$1" 2>/dev/null; }
# The processes whose program is /usr/bin/kestrun, also once it was deleted.
installed_copies() {
    local p
    for p in /proc/[0-9]*; do
        case "$(readlink "$p/exe" 2>/dev/null)" in
        /usr/bin/kestrun | "/usr/bin/kestrun (deleted)") echo "${p#/proc/}" ;;
        esac
    done
}
as_kestrun() { runuser -u kestrun -- env KESTRUN_HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@"; }

echo "== dpkg -i $(basename "$deb")"
dpkg -i "$deb" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"
    echo "FAILED: dpkg -i"
    exit 1
}

passwd_entry="$(getent passwd kestrun || true)"
IFS=: read -r _ _ uid _ _ user_home user_shell <<<"$passwd_entry"
check "user kestrun exists" test -n "$passwd_entry"
check "kestrun is a system user (uid $uid)" test "${uid:-1000}" -lt 1000
check "its home is $home" test "$user_home" = "$home"
check "it has no login shell ($user_shell)" test "$user_shell" = /usr/sbin/nologin
check "group kestrun exists" getent group kestrun
check "$home is 750 kestrun:kestrun ($(mode_owner "$home"))" \
    test "$(mode_owner "$home")" = "750 kestrun:kestrun"
check "$home/data is 750 kestrun:kestrun ($(mode_owner "$home/data"))" \
    test "$(mode_owner "$home/data")" = "750 kestrun:kestrun"
check "no skeleton files in $home ($(ls -A "$home" | xargs))" test "$(ls -A "$home")" = data
check "the sample INI is installed" test -f /usr/share/doc/kestrun/examples/kestrun.INI
check "kestrun --version names the package's version" \
    test "$(kestrun --version)" = "kestrun $(dpkg-deb -f "$deb" Version)"

# The first report as the service's user: no database here answers as CNTR, so exit 1, and no
# file in the program folder changes.
find "$home" -printf '%p %s %T@\n' | sort >"$scratch/before"
status=0
as_kestrun kestrun --status >"$scratch/status.out" 2>&1 || status=$?
find "$home" -printf '%p %s %T@\n' | sort >"$scratch/after"
check "kestrun --status as kestrun without a database: exit 1 ($status)" test "$status" -eq 1
check "kestrun --status changed no file" cmp -s "$scratch/before" "$scratch/after"

# A copy left running: the service by hand (it keeps trying to reach its database).
as_kestrun kestrun --service >"$scratch/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 1 50); do
    grep -q "服務啟動失敗" "$scratch/service.out" && break
    sleep 0.2
done
check "kestrun --service runs as kestrun" kill -0 "$service_pid"

if [ "$systemd_runs" -eq 1 ]; then
    # The units as installed: the service fails at once while the copy above holds the folder;
    # with a short restart delay it reaches its start limit, and the alert unit runs.
    mkdir -p /run/systemd/system/kestrun.service.d
    printf '[Service]\nRestartSec=1\n' >/run/systemd/system/kestrun.service.d/test.conf
    systemctl daemon-reload
    since="$(date '+%Y-%m-%d %H:%M:%S')"
    systemctl start kestrun.service || true
    for _ in $(seq 1 30); do
        systemctl is-failed --quiet kestrun.service && break
        sleep 1
    done
    check "kestrun.service failing again and again ends failed" systemctl is-failed --quiet kestrun.service
    sleep 2
    check "its failure started the alert" \
        bash -c "journalctl --since '$since' -t kestrun-alert | grep -q 'kestrun.service failed'"
    rm -rf /run/systemd/system/kestrun.service.d
    systemctl reset-failed kestrun.service || true
    systemctl daemon-reload
    kill "$service_pid"
    wait "$service_pid" || true
    service_pid=""
    # The service itself running, then removed.
    systemctl start kestrun.service
    # No database answers here: the start fails, is logged and tried again every minute.
    for _ in $(seq 1 30); do
        journalctl -u kestrun.service -p err --since "$since" | grep -q '服務啟動失敗' && break
        sleep 1
    done
    check "kestrun.service runs" systemctl is-active --quiet kestrun.service
    check "its failed start is in the journal at priority err" \
        bash -c "journalctl -u kestrun.service -p err --since '$since' | grep -q '服務啟動失敗'"
else
    echo "skipped: the units started, their failure alert and their stop on removal (systemd is" \
        "not the running init here, /run/systemd/system is missing)"
fi

echo "== dpkg -r kestrun"
dpkg -r kestrun >"$scratch/remove.log" 2>&1 || {
    cat "$scratch/remove.log"
    echo "FAILED: dpkg -r"
    exit 1
}
if [ -n "$service_pid" ]; then
    check "the copy started by hand has ended" bash -c "! kill -0 $service_pid 2>/dev/null"
fi
check "no process runs the removed program" test -z "$(installed_copies)"
if [ "$systemd_runs" -eq 1 ]; then
    check "kestrun.service is stopped" bash -c "! systemctl is-active --quiet kestrun.service"
fi
check "the program is gone" test ! -e /usr/bin/kestrun
check "a removal keeps the user" getent passwd kestrun
check "a removal keeps $home" test -d "$home"

echo "== dpkg --purge kestrun, with an archive in the data folder and logs in $home"
mkdir -p "$home/data/SA"
echo "PK archive" >"$home/data/SA/240501050003.zip"
echo "log" >"$home/kestrun.LOG"
echo "[Param]" >"$home/kestrun.INI"
chown -R kestrun:kestrun "$home"
dpkg --purge kestrun >"$scratch/purge.log" 2>&1 || {
    cat "$scratch/purge.log"
    echo "FAILED: dpkg --purge"
    exit 1
}
check "the purge removed the user" bash -c "! getent passwd kestrun >/dev/null"
check "the purge removed the group" bash -c "! getent group kestrun >/dev/null"
check "the purge kept the archive" test -f "$home/data/SA/240501050003.zip"
check "the kept folders belong to root ($(mode_owner "$home"), $(mode_owner "$home/data"))" \
    test "$(stat -c %U:%G "$home" "$home/data" "$home/data/SA/240501050003.zip" | sort -u)" = root:root
check "the purge removed the rest of $home ($(ls -A "$home" | xargs))" \
    test "$(ls -A "$home")" = data
check "the purge says it kept the data folder" grep -q "kept $home/data" "$scratch/purge.log"
rm -rf "$home"

echo "== install and purge again, with nothing in the data folder"
dpkg -i "$deb" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"
    echo "FAILED: dpkg -i"
    exit 1
}
dpkg --purge kestrun >"$scratch/purge.log" 2>&1
check "an empty program folder goes with the purge" test ! -e "$home"
check "and the user too" bash -c "! getent passwd kestrun >/dev/null"

exit "$fail"
