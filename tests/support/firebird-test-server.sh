#!/usr/bin/env bash
# The ctest fixture "firebird_server": prepares the folders the client/server
# tests use and runs the project's data server tool on them.
#
#   firebird-test-server.sh start <state folder> <rendo-server> <port> <server binary>
#   firebird-test-server.sh stop  <state folder> <rendo-server> <port>
#
# The state folder gets the server's files (PID, log, lock folder), its
# address for the tests (address: "127.0.0.1/<port>"), a folder for test
# databases (databases/) and the data folder its file routines may act in
# (data/), both the server's data folders, and a folder outside them
# (outside/) where the server must not reach.
set -euo pipefail

action="${1:-}"
state="${2:-}"
tool="${3:-}"
port="${4:-}"

case "$action" in
start)
    "$tool" stop --state "$state/server" --port "$port" >/dev/null  # left by an interrupted run
    # The server's copy of the security database is made afresh from the
    # build's, which changes with the database account.
    rm -rf "$state/databases" "$state/data" "$state/outside" "$state/server/firebird/security3.fdb"
    mkdir -p "$state/databases" "$state/data" "$state/outside"
    echo "127.0.0.1/$port" >"$state/address"
    "$tool" start --state "$state/server" --port "$port" --data-root "$state/data" \
        --data-root "$state/databases" --server "$5"
    ;;
stop)
    "$tool" stop --state "$state/server" --port "$port"
    ;;
*)
    echo "usage: firebird-test-server.sh start <state> <tool> <port> <server> | stop <state> <tool> <port>" >&2
    exit 2
    ;;
esac
