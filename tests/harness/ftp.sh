#!/usr/bin/env bash
# The throw-away FTP server of the tests, on 127.0.0.1 at a free port.
#   ftp.sh start STATE_DIR   starts it in the background; STATE_DIR then holds the files
#                            port, user, password and home (a folder whose "upload" receives uploads)
#   ftp.sh stop STATE_DIR    stops it
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's server module lives with the system interpreter, not with the python3 on PATH.
python=/usr/bin/python3

usage() {
    echo "usage: ftp.sh start|stop STATE_DIR" >&2
    exit 2
}

[ $# -eq 2 ] || usage
action="$1"
state="$2"

ours() {
    # The pid file may outlive the server; never signal a stranger that got its number.
    [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q ftpserver.py
}

stop_server() {
    if [ -f "$state/pid" ]; then
        local pid
        pid="$(cat "$state/pid")"
        if ours "$pid"; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do
                ours "$pid" || break
                sleep 0.1
            done
        fi
        rm -f "$state/pid"
    fi
    rm -f "$state/port"
}

start_server() {
    stop_server
    if ! "$python" -c 'import pyftpdlib' 2>/dev/null; then
        echo "ftp.sh: $python cannot import pyftpdlib (Debian package python3-pyftpdlib)" >&2
        exit 1
    fi
    mkdir -p "$state"
    rm -rf "$state/root"
    # Its own session and no inherited pipes, so the caller (CTest) does not wait for it.
    setsid "$python" "$here/ftpserver.py" "$state" >"$state/server.log" 2>&1 </dev/null &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
        if [ -s "$state/port" ]; then
            echo "FTP server on 127.0.0.1:$(cat "$state/port"), home $(cat "$state/home")"
            exit 0
        fi
        if ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "ftp.sh: the FTP server did not start; its log:" >&2
    cat "$state/server.log" >&2 || true
    stop_server
    exit 1
}

case "$action" in
    start) start_server ;;
    stop) stop_server ;;
    *) usage ;;
esac
