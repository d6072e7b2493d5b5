#!/usr/bin/env bash
# The export benchmark: builds the programs and, once, the installation with
# the large ledgers (kept in the build folder until the code that shapes them
# changes), then measures the command-line export of each ledger beside a bare
# scan of its KS_SISAN rows with isql-fb, and prints the table. The same is
# measured through the project's Firebird server on loopback: the server is
# started as the tests start it (tests/support/firebird-test-server.sh), a
# client/server installation is built on it, and the export runs with
# --client beside isql-fb reading over the same server; the server is stopped
# at the end. An office's run over every dataset (--all) is measured against
# the single exports of the same datasets, embedded and through the server.
#
#   bench/run.sh [Google Benchmark options, e.g. --benchmark_filter=Export]
#
# RENDO_BENCH_BUILD_DIR   build folder (default: build-bench beside this folder)
# RENDO_BENCH_SIZES       ledger sizes (default: 1000,10000,100000)
# RENDO_BENCH_SERVER_SIZES ledger sizes through the server (default: 10000;
#                         empty: no server cases)
# RENDO_BENCH_OFFICE      the office's datasets, COUNTxASSETS (default: 100x100;
#                         empty: no run over every dataset)
# RENDO_BENCH_REPETITIONS runs of each case (default: 3)
# RENDO_FIREBIRD_PORT     the server's port when the build folder is made
#                         (default: the project's)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build_dir="${RENDO_BENCH_BUILD_DIR:-$repo/build-bench}"
sizes="${RENDO_BENCH_SIZES:-1000,10000,100000}"
server_sizes="${RENDO_BENCH_SERVER_SIZES-10000}"
office="${RENDO_BENCH_OFFICE-100x100}"
repetitions="${RENDO_BENCH_REPETITIONS:-3}"

say() { printf '%s\n' "$*" >&2; }

if ! command -v isql-fb >/dev/null 2>&1; then
    say "isql-fb is missing (Debian package firebird3.0-utils; ./build.sh deps installs it)."
    exit 1
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build_dir" -G Ninja \
        ${RENDO_FIREBIRD_PORT:+-DRENDO_FIREBIRD_PORT="$RENDO_FIREBIRD_PORT"} >/dev/null
fi
cmake --build "$build_dir" --target soranis-rendo rendo-server rendo-bench-data rendo-export-bench -j 2
bin="$build_dir/bin"

# The ledgers are rebuilt only when what shapes them changes: their sizes, the
# generator, the sample catalogue and installation, the schema, the account.
cache="$build_dir/bench-data"
data="$cache/holmenzaimu"
fingerprint="$(
    printf '%s\n' "$sizes"
    cat "$here/TBenchLedger.cpp" "$repo"/tools/TSample*.cpp "$repo"/schema/*.sql \
        "$repo/server/PasswordHash.cpp" "$bin/firebird/account.ini" | sha256sum
)"
if [ "$(cat "$cache/ledgers.stamp" 2>/dev/null || true)" != "$fingerprint" ]; then
    say "Building the ledgers ($sizes assets) in $cache"
    rm -rf "$cache"
    mkdir -p "$cache"
    "$bin/rendo-bench-data" --data-dir "$data" --registry "$data/hklm.ini" --assets "$sizes"
    printf '%s\n' "$fingerprint" >"$cache/ledgers.stamp"
fi

# The office: an installation of its own that lists only its clients.
office_options=()
if [ -n "$office" ]; then
    office_count="${office%x*}"
    office_assets="${office#*x}"
    office_data="$cache/office/holmenzaimu"
    office_stamp="$(printf '%s\n' "$office" "$fingerprint" | sha256sum)"
    if [ "$(cat "$cache/office.stamp" 2>/dev/null || true)" != "$office_stamp" ]; then
        say "Building the office ($office_count datasets of $office_assets assets) in $cache/office"
        rm -rf "$cache/office"
        "$bin/rendo-bench-data" --data-dir "$office_data" --registry "$office_data/hklm.ini" \
            --assets "$office_assets" --clients "$office_count"
        printf '%s\n' "$office_stamp" >"$cache/office.stamp"
    fi
    office_options=(--office "$office" --office-data-dir "$office_data"
        --office-registry "$office_data/hklm.ini")
fi

# The server starts with an empty data folder: its installation is built
# anew on every run.
client_options=()
if [ -n "$server_sizes" ]; then
    cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
    port="$(cache_value RENDO_FIREBIRD_PORT)"
    server="$(cache_value RENDO_FIREBIRD_SERVER)"
    state="$build_dir/bench-server"
    control="$repo/tests/support/firebird-test-server.sh"
    bash "$control" start "$state" "$bin/rendo-server" "${port:-3059}" "${server:-/usr/sbin/firebird}"
    trap 'bash "$control" stop "$state" "$bin/rendo-server" "${port:-3059}"' EXIT
    address="$(cat "$state/address")"
    client="$state/client/holmenzaimu"
    rm -rf "$state/client"
    say "Building the ledgers ($server_sizes assets) on the server at $address"
    "$bin/rendo-bench-data" --data-dir "$client" --registry "$state/client/hklm.ini" \
        --assets "$server_sizes" --server "$address" --server-data-dir "$state/data"
    client_options=(--client-data-dir "$client" --client-registry "$state/client/hklm.ini"
        --client-assets "$server_sizes" --server "$address" --server-data-dir "$state/data")
    if [ -n "$office" ]; then
        client_office="$state/client-office/holmenzaimu"
        rm -rf "$state/client-office"
        say "Building the office ($office) on the server at $address"
        "$bin/rendo-bench-data" --data-dir "$client_office" \
            --registry "$state/client-office/hklm.ini" --assets "$office_assets" \
            --clients "$office_count" --server "$address" --server-data-dir "$state/data/office"
        client_options+=(--client-office-data-dir "$client_office"
            --client-office-registry "$state/client-office/hklm.ini")
    fi
fi

say "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
"$bin/rendo-export-bench" --data-dir "$data" --registry "$data/hklm.ini" --assets "$sizes" \
    --output-dir "$build_dir/bench-out" "${office_options[@]}" "${client_options[@]}" \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true "$@"
say "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
