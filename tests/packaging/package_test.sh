#!/usr/bin/env bash
# Builds the Debian package from the build tree into a scratch folder, unpacks it there
# (dpkg-deb -x) and runs the unpacked program's --help.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not found: the package is not built on this machine"
        exit 77
    fi
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    exit 1
}
debs=("$scratch"/out/kestrun_*_amd64.deb)
[ -f "${debs[0]}" ] || {
    echo "no kestrun_<version>_amd64.deb in the output:"
    ls "$scratch/out"
    exit 1
}
deb="${debs[0]}"
echo "built $(basename "$deb")"

fail=0
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in p7zip-full libqt6sql6-odbc libcurl4 libzip4; do
    grep -qw -- "$needed" <<<"$depends" || {
        echo "Depends lacks $needed: $depends"
        fail=1
    }
done

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/kestrun usr/share/doc/kestrun/README.md \
    usr/lib/systemd/system/kestrun.service usr/lib/systemd/system/kestrun-alert@.service \
    usr/lib/systemd/system/kestrun-cycle.service usr/lib/systemd/system/kestrun-cycle.timer \
    usr/lib/systemd/system/kestrun-upload.service usr/lib/systemd/system/kestrun-upload.timer; do
    [ -e "$scratch/root/$file" ] || {
        echo "missing from the package: /$file"
        fail=1
    }
done

mkdir -p "$scratch/home"
status=0
out="$(env -u DISPLAY KESTRUN_HOME="$scratch/home" "$scratch/root/usr/bin/kestrun" --help 2>&1)" ||
    status=$?
if [ "$status" -ne 0 ] || ! grep -q -- '--cycle' <<<"$out"; then
    echo "the unpacked kestrun --help ended with $status:"
    echo "$out"
    fail=1
fi
[ "$fail" -eq 0 ] && echo "unpacked and ran: kestrun --help exit 0"
exit "$fail"
