#!/usr/bin/env bash
# Start to logon window: how long a person waits from starting the wizard (as
# the desktop menu starts it, soranis-rendo without arguments) until its logon
# dialog is on the screen, stand-alone on the sample installation. The screen
# is a private Xvfb of 1280 x 800 with openbox, as on an office desktop; the
# clock is rendo-start-bench's (the X server maps the logon window).
#
#   bench/start.sh
#
# RENDO_BENCH_BUILD_DIR  build folder (default: build-bench beside this folder)
# RENDO_BENCH_RUNS       measured runs (default: 10, after one unmeasured)
# RENDO_BENCH_WM         window manager (default: openbox; empty: none)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build_dir="${RENDO_BENCH_BUILD_DIR:-$repo/build-bench}"
runs="${RENDO_BENCH_RUNS:-10}"
wm="${RENDO_BENCH_WM-openbox}"

say() { printf '%s\n' "$*" >&2; }

for tool in Xvfb xdpyinfo ${wm:+"$wm"}; do
    command -v "$tool" >/dev/null 2>&1 || { say "$tool is missing (./build.sh deps installs it)."; exit 1; }
done

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build_dir" -G Ninja >/dev/null
fi
cmake --build "$build_dir" --target soranis-rendo soranis-rendo-wizard rendo-sample rendo-start-bench -j 2
bin="$build_dir/bin"

work="$(mktemp -d /tmp/rendo-start-bench.XXXXXX)"
xvfb_pid=""
wm_pid=""
finish() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# A display number that no X server holds.
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || { say "Xvfb did not start:"; cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
if [ -n "$wm" ]; then
    "$wm" >"$work/wm.log" 2>&1 &
    wm_pid=$!
fi

# The sample installation, and a session's runtime folder when there is none
# (a desktop session always has one).
"$bin/rendo-sample" --data-dir "$work/sample/holmenzaimu" --registry "$work/sample/hklm.ini" >/dev/null
export RENDO_COMMON_APPDATA="$work/sample" RENDO_REGISTRY="$work/sample/hklm.ini"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 0700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
fi

say "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
"$bin/rendo-start-bench" --runs "$runs" -- "$bin/soranis-rendo"
say "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
