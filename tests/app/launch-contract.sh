#!/usr/bin/env bash
# The launch contract on a real X server: starts Xvfb and openbox on a free
# display, lets tools/rendo-parent start the wizard (the scripted driver) in
# each scenario and checks what the parent saw, then the real program driven
# through the keyboard by launch-person.sh; stops both servers by their PIDs
# on every way out.
#   launch-contract.sh BIN_DIR INSTALLATION_ROOT GOLDEN_FILE
set -euo pipefail
bin="$1"
installation="$2"
golden="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../support/wait-until.sh
. "$here/../support/wait-until.sh"
shots="${RENDO_SCREENSHOT_DIR:-$bin/../screenshots}"
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
person_pid=""
cleanup() {
    [ -n "$person_pid" ] && kill "$person_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 60 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is there once it names its window on the root window.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 60 wm_ready || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }

export RENDO_COMMON_APPDATA="$installation/common"
export RENDO_REGISTRY="$installation/hklm.ini"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
export XDG_DOCUMENTS_DIR="$work"

# The sample individual's dataset of the test installation.
dataset="$(ls -d "$installation"/common/*/data/0001 | head -1)"

failures=0
# scenario, expected result, extra parent options
check() {
    local scenario="$1" expected="$2"
    shift 2
    local out="$work/$scenario.out"
    if RENDO_DRIVER_SCENARIO="$scenario" RENDO_DRIVER_DATASET="$dataset" \
        "$bin/rendo-parent" --wizard "${WIZARD:-$bin/wizard_driver}" --message 32868 --word 3 "$@" \
        >"$out" 2>"$work/$scenario.err"; then
        status=0
    else
        status=$?
    fi
    if [ "$status" -ne 0 ] || ! grep -qx "exit $expected" "$out" ||
        { [ "${1:-}" != "--bogus-window" ] && ! grep -qx "message 32868 word 3 result $expected" "$out"; } ||
        { [ "${1:-}" != "--bogus-window" ] && ! grep -qx "foreground: parent" "$out"; }; then
        echo "FAILED: $scenario (parent exit $status)"
        cat "$out" "$work/$scenario.err"
        failures=$((failures + 1))
    else
        echo "passed: $scenario"
        sed 's/^/    /' "$out"
    fi
}

check logon-cancel 2
check cancel 1
check closebox 1
check created 0 --file "$work/st14.xml"
grep -q "^file: 顧問先 山田太郎" "$work/created.out" || { echo "FAILED: file not read back"; failures=$((failures + 1)); }
# The real finishing wrote the schedule the command-line export writes (the
# header differs only where the parent's function id asks for another BASIC
# layout). The file is one line: compare from <DATA on.
if ! cmp <(LC_ALL=C sed 's/.*<DATA/<DATA/' "$work/st14.xml") <(LC_ALL=C sed 's/.*<DATA/<DATA/' "$golden") ||
    ! grep -q '<DATA' "$work/st14.xml"; then
    echo "FAILED: the schedule differs from $golden"
    failures=$((failures + 1))
fi
check cancel 1 --bogus-window
# The program itself, as installed: its logon dialog closed by the close box.
WIZARD="$bin/soranis-rendo" check program-logon-closed 2 --close-dialogs
grep -q "^closed a dialog of the wizard" "$work/program-logon-closed.out" ||
    { echo "FAILED: the program's logon dialog was never seen"; failures=$((failures + 1)); }

# The program itself reaching result 0: a person at the keyboard (xdotool)
# logs on, chooses the sample individual in the real data selection dialog
# and finishes; the parent reads the file back.
"$here/launch-person.sh" "$shots" >"$work/person.log" 2>&1 &
person_pid=$!
WIZARD="$bin/soranis-rendo" check program-created 0 --file "$work/program.xml"
if kill -0 "$person_pid" 2>/dev/null; then
    kill "$person_pid" 2>/dev/null || true
fi
wait "$person_pid" 2>/dev/null || true
person_pid=""
cat "$work/person.log"
grep -q "^file: 顧問先 山田太郎" "$work/program-created.out" ||
    { echo "FAILED: the program's file not read back"; failures=$((failures + 1)); }
if ! cmp <(LC_ALL=C sed 's/.*<DATA/<DATA/' "$work/program.xml") <(LC_ALL=C sed 's/.*<DATA/<DATA/' "$golden"); then
    echo "FAILED: the program's schedule differs from $golden"
    failures=$((failures + 1))
fi

echo "$((7 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
