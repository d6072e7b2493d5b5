#!/usr/bin/env bash
# The export benchmark: builds the programs and, once, the installation with
# the large ledgers (kept in the build folder until the code that shapes them
# changes), then measures the command-line export of each ledger beside a bare
# scan of its KS_SISAN rows with isql-fb, and prints the table.
#
#   bench/run.sh [Google Benchmark options, e.g. --benchmark_filter=Export]
#
# RENDO_BENCH_BUILD_DIR  build folder (default: build-bench beside this folder)
# RENDO_BENCH_SIZES      ledger sizes (default: 1000,10000,100000)
# RENDO_BENCH_REPETITIONS runs of each case (default: 3)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build_dir="${RENDO_BENCH_BUILD_DIR:-$repo/build-bench}"
sizes="${RENDO_BENCH_SIZES:-1000,10000,100000}"
repetitions="${RENDO_BENCH_REPETITIONS:-3}"

say() { printf '%s\n' "$*" >&2; }

if ! command -v isql-fb >/dev/null 2>&1; then
    say "isql-fb is missing (Debian package firebird3.0-utils; ./build.sh deps installs it)."
    exit 1
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build_dir" -G Ninja >/dev/null
fi
cmake --build "$build_dir" --target soranis-rendo rendo-bench-data rendo-export-bench -j 2
bin="$build_dir/bin"

# The ledgers are rebuilt only when what shapes them changes: their sizes, the
# generator, the sample catalogue and installation, the schema, the account.
cache="$build_dir/bench-data"
data="$cache/holmenzaimu"
fingerprint="$(
    printf '%s\n' "$sizes"
    cat "$here/TBenchLedger.cpp" "$repo"/tools/TSample*.cpp "$repo"/schema/*.sql \
        "$bin/firebird/account.ini" | sha256sum
)"
if [ "$(cat "$cache/ledgers.stamp" 2>/dev/null || true)" != "$fingerprint" ]; then
    say "Building the ledgers ($sizes assets) in $cache"
    rm -rf "$cache"
    mkdir -p "$cache"
    "$bin/rendo-bench-data" --data-dir "$data" --registry "$data/hklm.ini" --assets "$sizes"
    printf '%s\n' "$fingerprint" >"$cache/ledgers.stamp"
fi

say "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
"$bin/rendo-export-bench" --data-dir "$data" --registry "$data/hklm.ini" --assets "$sizes" \
    --output-dir "$build_dir/bench-out" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true "$@"
say "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
