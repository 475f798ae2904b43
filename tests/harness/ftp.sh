#!/usr/bin/env bash
# The throw-away FTP server of the tests, on 127.0.0.1 at a free port.
#   ftp.sh start STATE_DIR [--tls] [--cut-after BYTES]
#                            starts it in the background; STATE_DIR then holds the files
#                            port, user, password and home (a folder whose "upload" receives uploads)
#       --tls                the server requires explicit TLS; STATE_DIR also holds ca.pem (the
#                            authority that signed its certificate for 127.0.0.1 and localhost)
#                            and other-ca.pem (an authority that did not)
#       --cut-after BYTES    the server drops every upload's data connection after BYTES
#   ftp.sh stop STATE_DIR    stops it
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's server module lives with the system interpreter, not with the python3 on PATH.
python=/usr/bin/python3

usage() {
    echo "usage: ftp.sh start STATE_DIR [--tls] [--cut-after BYTES] | stop STATE_DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action="$1"
state="$2"
shift 2
server_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --tls) server_args+=(--tls "$state/server.pem" "$state/server.key") ;;
        --cut-after)
            [ $# -ge 2 ] || usage
            server_args+=(--cut-after "$2")
            shift
            ;;
        *) usage ;;
    esac
    shift
done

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

# A certificate authority of the test and the server's certificate signed by it, plus an
# unrelated authority that a client must not accept the server under.
make_certificates() {
    local days=30 ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 "${ec[@]}" -days "$days" -subj "/CN=Kestrun test CA" \
        -keyout "$state/ca.key" -out "$state/ca.pem" 2>/dev/null
    openssl req -x509 "${ec[@]}" -days "$days" -subj "/CN=Kestrun other CA" \
        -keyout "$state/other-ca.key" -out "$state/other-ca.pem" 2>/dev/null
    openssl req "${ec[@]}" -subj "/CN=localhost" \
        -keyout "$state/server.key" -out "$state/server.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$state/server.ext"
    openssl x509 -req -in "$state/server.csr" -CA "$state/ca.pem" -CAkey "$state/ca.key" \
        -CAcreateserial -days "$days" -extfile "$state/server.ext" -out "$state/server.pem" \
        2>/dev/null
}

start_server() {
    stop_server
    if ! "$python" -c 'import pyftpdlib' 2>/dev/null; then
        echo "ftp.sh: $python cannot import pyftpdlib (Debian package python3-pyftpdlib)" >&2
        exit 1
    fi
    mkdir -p "$state"
    rm -rf "$state/root"
    if [[ " ${server_args[*]} " == *" --tls "* ]] && ! make_certificates; then
        echo "ftp.sh: could not make the test certificates with openssl" >&2
        exit 1
    fi
    # Its own session and no inherited pipes, so the caller (CTest) does not wait for it.
    setsid "$python" "$here/ftpserver.py" "$state" "${server_args[@]}" >"$state/server.log" 2>&1 </dev/null &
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
