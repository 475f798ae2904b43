#!/usr/bin/env bash
# Pictures of the main window's pages and of the keypads, taken under Xvfb:
#   tools/screenshots.sh OUTPUT_FOLDER [BUILD_FOLDER]
# The program runs in a scratch program folder, so no settings of a real install change.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:?usage: tools/screenshots.sh OUTPUT_FOLDER [BUILD_FOLDER]}" && cd "$1" && pwd)"
build="${2:-$here/build}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
KESTRUN_HOME="$home" KESTRUN_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/app/kestrun"
ls "$out"/*.png
