#!/usr/bin/env bash
# Plays the person at the real program on the X server in $DISPLAY, through
# the keyboard (xdotool): logs on as operator 12, goes to the data page,
# opens the data selection dialog, takes its first row (the sample
# individual), goes on to the summary, finishes and answers the warning about
# the ledger. A picture of each window it meets goes into SHOTS.
#
# Like a person, it acts on what it sees: a window that is there and active,
# a page that has been drawn and holds still. It never counts on the program
# being done after a fixed time, which a busy machine outlasts.
#   launch-person.sh SHOTS
set -euo pipefail
shots="$1"
mkdir -p "$shots"
# shellcheck source=../support/wait-until.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/wait-until.sh"

# A person who cannot go on ends the program (its X client killed), so that
# the parent sees it end at once rather than waiting for its deadline.
give_up() {
    local name id
    for name in 'ログイン' 'データ選択' 'Corvale'; do
        for id in $(visible "$name"); do
            xdotool windowkill "$id" 2>/dev/null || true
        done
    done
}
trap 'status=$?; [ "$status" -eq 0 ] || { echo "person: gave up" >&2; give_up; }' EXIT
fail() {
    echo "person: $*" >&2
    exit 1
}

# The visible windows whose title holds TEXT. A window that goes while the
# search walks the tree makes xdotool fail (BadWindow): that is a look that
# found nothing, and the next look sees the windows as they are.
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
shown() { [ -n "$(visible "$1")" ]; }
gone() { ! shown "$1"; }
active() { [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ]; }

# What the window shows now, as a fingerprint of its picture.
look() { import -window "$1" rgb:- 2>/dev/null | md5sum; }
last_look=""
holds_still() {
    local now
    now="$(look "$1")"
    [ "$now" = "$last_look" ] && return 0
    last_look="$now"
    return 1
}
differs() { [ "$(look "$1")" != "$2" ]; }
# After a key that changes the window: its picture changes and then holds
# still for a second.
redrawn_from() {
    wait_until 60 differs "$1" "$2" || fail "the window did not change ($3)"
    last_look=""
    wait_steady 60 1 holds_still "$1" || fail "the window never held still ($3)"
}

# The id of the visible window whose title holds TEXT, once it is there,
# made the active one.
window() {
    local id
    for _ in $(seq 5); do
        wait_until 60 shown "$1" || fail "no window \"$1\""
        id="$(visible "$1" | head -1)"
        [ -n "$id" ] || continue
        xdotool windowactivate "$id" >/dev/null 2>&1 || true
        if wait_until 10 active "$id"; then
            printf '%s\n' "$id"
            return 0
        fi
    done
    fail "the window \"$1\" never became the active one"
}
picture() { import -window "$1" "$shots/$2.png" 2>/dev/null || true; }

logon="$(window 'ログイン')"
xdotool type --delay 20 12
xdotool key Tab
xdotool type --delay 20 tanto
picture "$logon" program-logon
xdotool key Return # OK is the default button

wizard="$(window 'Corvale')"
wait_steady 60 1 holds_still "$wizard" || fail "the wizard was never drawn"
before="$(look "$wizard")"
xdotool key alt+n # page1 -> page2, where the empty list puts the focus on the button
redrawn_from "$wizard" "$before" "page 2"
empty="$(look "$wizard")"
xdotool key space # データ選択を開く

selection="$(window 'データ選択')"
picture "$selection" program-data-selection
xdotool key F12 # the focused row, the first: the sample individual

# The dataset is connected when the selection and the progress window have
# gone, the wizard is the active window again and its particulars are listed.
wizard_alone() { gone 'データ選択' && gone '接続中' && active "$wizard"; }
wait_until 60 gone 'データ選択' || fail "the data selection stayed open"
wait_steady 120 1 wizard_alone || fail "the wizard did not come back after the data selection"
redrawn_from "$wizard" "$empty" "the particulars of the dataset"
picture "$wizard" program-page2
before="$(look "$wizard")"
xdotool key alt+n
redrawn_from "$wizard" "$before" "the summary"
picture "$wizard" program-page5
xdotool key alt+f # 完了

# What the ledger holds beyond the file is said in a warning (a window of the
# same title as the wizard's) before the wizard ends.
warning=""
warning_shown() {
    warning="$(visible 'Corvale' | grep -vx "$wizard" | head -1 || true)"
    [ -n "$warning" ]
}
wait_until 120 warning_shown || fail "no warning after finishing"
xdotool windowactivate "$warning" >/dev/null 2>&1 || true
wait_until 10 active "$warning" || fail "the warning never became the active window"
wait_steady 30 1 holds_still "$warning" || true
picture "$warning" program-finished-warning
xdotool key Return
