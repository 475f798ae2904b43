#!/usr/bin/env bash
# Builds the Debian package from the build tree into OUT_DIR (kept for install_test.sh), checks
# its control fields and contents, runs lintian on it (no error may remain; skipped with a
# word where lintian is not installed), unpacks it (dpkg-deb -x) and runs the unpacked
# program's --help and --version.
#   package_test.sh BUILD_DIR OUT_DIR
set -euo pipefail
build="$1"
out="$2"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not found: the package is not built on this machine"
        exit 77
    fi
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
rm -rf "$out"
mkdir -p "$out"

cmake --build "$build" --target kestrun debian_changelog >"$scratch/build.log" 2>&1 || {
    cat "$scratch/build.log"
    exit 1
}
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    exit 1
}
debs=("$out"/kestrun_*_amd64.deb)
[ -f "${debs[0]}" ] || {
    echo "no kestrun_<version>_amd64.deb in the output:"
    ls "$out"
    exit 1
}
deb="${debs[0]}"
echo "built $(basename "$deb")"

fail=0
problem() {
    echo "$*"
    fail=1
}

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in p7zip-full libqt6sql6-odbc libcurl4 libzip4 passwd; do
    grep -qw -- "$needed" <<<"$depends" || problem "Depends lacks $needed: $depends"
done
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
grep -qE '^[^<]+ <[^@ ]+@[^@ ]+\.[^@ .]+>$' <<<"$maintainer" || problem "Maintainer not a name and address: $maintainer"
grep -qi 'localhost' <<<"$maintainer" && problem "Maintainer on localhost: $maintainer"
description="$(dpkg-deb -f "$deb" Description)"
[ "$(wc -l <<<"$description")" -ge 4 ] || problem "no extended description: $description"

dpkg-deb -e "$deb" "$scratch/control"
for script in postinst prerm postrm; do
    [ -x "$scratch/control/$script" ] || problem "no $script in the package"
done

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/kestrun usr/share/doc/kestrun/README.md usr/share/doc/kestrun/copyright \
    usr/share/doc/kestrun/changelog.gz usr/share/doc/kestrun/examples/kestrun.INI \
    usr/lib/systemd/system/kestrun.service usr/lib/systemd/system/kestrun-alert@.service \
    usr/lib/systemd/system/kestrun-cycle.service usr/lib/systemd/system/kestrun-cycle.timer \
    usr/lib/systemd/system/kestrun-upload.service usr/lib/systemd/system/kestrun-upload.timer; do
    [ -e "$scratch/root/$file" ] || problem "missing from the package: /$file"
done
# The changelog's latest entry is this version.
version="$(dpkg-deb -f "$deb" Version)"
latest="$(zcat "$scratch/root/usr/share/doc/kestrun/changelog.gz" | head -n 1)"
[[ "$latest" == "kestrun ($version) "* ]] ||
    problem "the changelog's latest entry is not version $version: $latest"
# The sample INI is plain ASCII and points at the data folder the package makes.
ini="$scratch/root/usr/share/doc/kestrun/examples/kestrun.INI"
LC_ALL=C grep -q '[^[:print:][:space:]]' "$ini" && problem "the sample INI is not ASCII"
grep -qx 'OrderDir=/var/lib/kestrun/data' "$ini" || problem "the sample INI has no OrderDir=/var/lib/kestrun/data"
grep -qx 'FTPTempName=Y' "$ini" || problem "the sample INI has no FTPTempName=Y"

mkdir -p "$scratch/home"
status=0
help="$(env -u DISPLAY KESTRUN_HOME="$scratch/home" "$scratch/root/usr/bin/kestrun" --help 2>&1)" ||
    status=$?
if [ "$status" -ne 0 ] || ! grep -q -- '--cycle' <<<"$help" || ! grep -q KESTRUN_HOME <<<"$help"; then
    problem "the unpacked kestrun --help ended with $status or does not name KESTRUN_HOME:"
    echo "$help"
fi
said="$(env -u DISPLAY "$scratch/root/usr/bin/kestrun" --version 2>&1)"
[ "$said" = "kestrun $version" ] || problem "kestrun --version says: $said"
[ "$fail" -eq 0 ] && echo "unpacked and ran: kestrun --help, --version"

if command -v lintian >/dev/null; then
    # Errors fail the test; warnings are shown for whoever reads the log.
    lint=0
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || lint=$?
    cat "$scratch/lintian.log"
    if [ "$lint" -ne 0 ]; then
        problem "lintian found errors (exit $lint)"
    else
        echo "lintian: no error"
    fi
else
    echo "skipped: lintian (not installed)"
fi
exit "$fail"
