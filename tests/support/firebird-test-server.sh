#!/usr/bin/env bash
# Runs the project's own Firebird server for the client/server tests (the ctest
# fixture "firebird_server"): the Debian server binary with the private root of
# the build tree, listening on 127.0.0.1 and the project's port only.
#
#   firebird-test-server.sh start <state folder> <firebird root> <port> <server binary>
#   firebird-test-server.sh stop  <state folder>
#
# The state folder gets the server's PID, its log, its lock folder, its address
# for the tests (address: "127.0.0.1/<port>"), a folder for test databases
# (databases/) and the data folder its file routines may act in (data/).
# Stopping sends SIGTERM to that PID only.
set -euo pipefail

action="${1:-}"
state="${2:-}"

port_open() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

stop_server() {
    local pidfile="$state/server.pid"
    [ -f "$pidfile" ] || return 0
    local pid
    pid="$(cat "$pidfile")"
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "firebird-test-server: server $pid did not stop on SIGTERM; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -f "$pidfile"
}

case "$action" in
start)
    # Absolute, or the server finds neither its character sets nor its security database.
    root="$(cd "$3" && pwd)"
    port="$4"
    server="$5"
    if [ ! -x "$server" ]; then
        echo "firebird-test-server: no Firebird server at '$server' (Debian package firebird3.0-server)" >&2
        exit 1
    fi
    if [ ! -f "$root/security3.fdb" ]; then
        echo "firebird-test-server: $root has no security database; build the target rendo_firebird_root" >&2
        exit 1
    fi
    stop_server  # one left behind by an interrupted run
    if port_open "$port"; then
        echo "firebird-test-server: port $port on 127.0.0.1 is in use; configure another with -DRENDO_FIREBIRD_PORT" >&2
        exit 1
    fi
    rm -rf "$state/databases" "$state/data"
    mkdir -p "$state/databases" "$state/data" "$state/lock"
    echo "127.0.0.1/$port" >"$state/address"
    FIREBIRD="$root" FIREBIRD_LOCK="$state/lock" RENDO_DATA_ROOTS="$state/data" \
        setsid "$server" >"$state/server.log" 2>&1 </dev/null &
    pid=$!
    echo "$pid" >"$state/server.pid"
    for _ in $(seq 1 200); do
        if port_open "$port"; then
            exit 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "firebird-test-server: the server ended at start:" >&2
            cat "$state/server.log" >&2
            rm -f "$state/server.pid"
            exit 1
        fi
        sleep 0.1
    done
    echo "firebird-test-server: the server does not listen on port $port" >&2
    stop_server
    exit 1
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: firebird-test-server.sh start <state> <root> <port> <server> | stop <state>" >&2
    exit 2
    ;;
esac
