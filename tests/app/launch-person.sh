#!/usr/bin/env bash
# Plays the person at the real program on the X server in $DISPLAY, through
# the keyboard (xdotool): logs on as operator 12, goes to the data page,
# opens the data selection dialog, takes its first row (the sample
# individual), goes on to the summary, finishes and answers the warning about
# the ledger. A picture of each window it meets goes into SHOTS.
#   launch-person.sh SHOTS
set -euo pipefail
shots="$1"
mkdir -p "$shots"

# A person who cannot go on ends the program (its X client killed), so that
# the parent sees it end at once rather than waiting for its deadline.
give_up() {
    local name id
    for name in 'ログイン' 'データ選択' 'Corvale'; do
        for id in $(xdotool search --name "$name" 2>/dev/null); do
            xdotool windowkill "$id" 2>/dev/null || true
        done
    done
}
trap 'status=$?; [ "$status" -eq 0 ] || { echo "person: gave up" >&2; give_up; }' EXIT

# The id of the visible window whose title holds TEXT, once it is there.
window() {
    local id
    id="$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -1)"
    [ -n "$id" ] || { echo "person: no window \"$1\"" >&2; exit 1; }
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 0.5
    printf '%s\n' "$id"
}
picture() { import -window "$1" "$shots/$2.png" 2>/dev/null || true; }

logon="$(window 'ログイン')"
xdotool type --delay 20 12
xdotool key Tab
xdotool type --delay 20 tanto
picture "$logon" program-logon
xdotool key Return # OK is the default button

wizard="$(window 'Corvale')"
xdotool key alt+n # page1 -> page2, where the empty list puts the focus on the button
sleep 0.5
xdotool key space # データ選択を開く

selection="$(window 'データ選択')"
picture "$selection" program-data-selection
xdotool key F12 # the focused row, the first: the sample individual

# The dataset is connected when its particulars are listed; then the summary.
sleep 2
xdotool windowactivate --sync "$wizard" >/dev/null 2>&1 || true
picture "$wizard" program-page2
xdotool key alt+n
sleep 1
picture "$wizard" program-page5
xdotool key alt+f # 完了

# What the ledger holds beyond the file is said in a warning (a window of the
# same title as the wizard's) before the wizard ends.
for _ in $(seq 600); do
    warning="$(xdotool search --onlyvisible --name 'Corvale' 2>/dev/null | grep -vx "$wizard" | head -1 || true)"
    [ -n "$warning" ] && break
    sleep 0.1
done
[ -n "$warning" ] || { echo "person: no warning after finishing" >&2; exit 1; }
xdotool windowactivate --sync "$warning" >/dev/null 2>&1 || true
sleep 0.3
picture "$warning" program-finished-warning
xdotool key Return
