#!/usr/bin/env bash
# The ctest fixture "firebird_server": prepares the folders the client/server
# tests use and runs the project's data server tool on them.
#
#   firebird-test-server.sh start <state folder> <rendo-server> <port> <server binary>
#   firebird-test-server.sh stop  <state folder> <rendo-server>
#
# Port 0 lets the script choose a port that nothing listens on, so that test
# runs of several build folders, or of several users, never meet on one port.
# The state folder gets the server's files (PID, log, lock folder), its
# port (port) and address for the tests (address: "127.0.0.1/<port>"), a
# folder for test databases (databases/) and the data folder its file routines
# may act in (data/), both the server's data folders, and a folder outside them
# (outside/) where the server must not reach.
set -euo pipefail

action="${1:-}"
state="${2:-}"
tool="${3:-}"

# The port of the server this state folder last ran, if any.
last_port() { cat "$state/port" 2>/dev/null || true; }

# A port below the kernel's range for outgoing connections that nothing
# listens on now. Another program may still take it before the server does:
# the caller tries again then.
free_port() {
    local low
    low="$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)"
    local span=$((low - 20000)) port
    [ "$span" -gt 1000 ] || span=10000
    for _ in $(seq 50); do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % span))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "no free port found" >&2
    return 1
}

case "$action" in
start)
    wanted="${4:-0}"
    server="${5:-}"
    previous="$(last_port)"
    if [ -n "$previous" ]; then # left by an interrupted run
        "$tool" stop --state "$state/server" --port "$previous" >/dev/null || true
    fi
    # The server's copy of the security database is made afresh from the
    # build's, which changes with the database account.
    rm -rf "$state/databases" "$state/data" "$state/outside" \
        "$state/server/firebird/security3.fdb" "$state/port" "$state/address"
    mkdir -p "$state/databases" "$state/data" "$state/outside"
    tries=1
    [ "$wanted" = 0 ] && tries=5
    for try in $(seq "$tries"); do
        port="$wanted"
        [ "$port" = 0 ] && port="$(free_port)"
        if "$tool" start --state "$state/server" --port "$port" --data-root "$state/data" \
            --data-root "$state/databases" --server "$server"; then
            echo "$port" >"$state/port"
            echo "127.0.0.1/$port" >"$state/address"
            exit 0
        fi
        echo "firebird-test-server: no server on port $port (try $try of $tries)" >&2
    done
    exit 1
    ;;
stop)
    port="$(last_port)"
    [ -n "$port" ] || exit 0 # never started
    "$tool" stop --state "$state/server" --port "$port"
    ;;
*)
    echo "usage: firebird-test-server.sh start <state> <tool> <port> <server> | stop <state> <tool>" >&2
    exit 2
    ;;
esac
