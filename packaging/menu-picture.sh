#!/usr/bin/env bash
# A picture of the program's entry in a desktop menu, made from the installed
# desktop entry: Xvfb, openbox with a menu built from the .desktop file (its
# Japanese name, its icon from the hicolor theme, its command), the menu
# opened by a key press; then the entry is chosen and a second picture shows
# what it started.
#
#   packaging/menu-picture.sh [output folder] [desktop file]
#
# Needs xvfb, openbox and imagemagick (import); run it after installing the
# package. Writes menu.png and started.png into the output folder (default:
# build/screenshots); fails when the program the entry starts does not stay
# open (the wizard window).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/build/screenshots}"
desktop="${2:-/usr/share/applications/soranis-rendo.desktop}"
mkdir -p "$out"
[ -f "$desktop" ] || { echo "no desktop entry $desktop (install the package first)" >&2; exit 1; }

# The keys of the [Desktop Entry] group.
entry() {
    sed -n '/^\[Desktop Entry\]/,/^\[/p' "$desktop" | sed -n "s/^$1=//p" | head -n 1
}
name="$(entry 'Name\[ja\]')"
[ -n "$name" ] || name="$(entry Name)"
english="$(entry Name)"
icon_name="$(entry Icon)"
command="$(entry Exec | sed 's/ *%[fFuUick]//g')"
icon=""
for size in 32x32 48x48 24x24 scalable; do
    for ext in png svg; do
        candidate="/usr/share/icons/hicolor/$size/apps/$icon_name.$ext"
        [ -f "$candidate" ] && { icon="$candidate"; break 2; }
    done
done
[ -n "$icon" ] || { echo "no icon $icon_name in the hicolor theme" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap finish EXIT

escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' <<<"$1"; }
cat >"$work/menu.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu">
  <menu id="root-menu" label="Applications">
    <separator label="オフィス (Office)"/>
    <item label="$(escape "$name")" icon="$(escape "$icon")">
      <action name="Execute"><command>$(escape "$command")</command></action>
    </item>
    <item label="$(escape "$english")" icon="$(escape "$icon")">
      <action name="Execute"><command>$(escape "$command")</command></action>
    </item>
  </menu>
</openbox_menu>
EOF
cat >"$work/rc.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name><font place="MenuItem"><name>Noto Sans CJK JP</name><size>11</size></font>
    <font place="MenuHeader"><name>Noto Sans CJK JP</name><size>11</size><weight>bold</weight></font></theme>
  <menu><file>$work/menu.xml</file><showIcons>yes</showIcons></menu>
  <keyboard><keybind key="F12"><action name="ShowMenu"><menu>root-menu</menu></action></keybind></keyboard>
</openbox_config>
EOF

display=":$((70 + $$ % 50))"
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# A key press, or with two numbers a pointer move, through the XTest
# extension (no extra tool needed).
press() {
    python3 - "$@" <<'EOF'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if len(sys.argv) == 3:
    xtst.XTestFakeMotionEvent(display, -1, int(sys.argv[1]), int(sys.argv[2]), 0)
    x11.XFlush(display)
    sys.exit(0)
code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(sys.argv[1].encode()))
for down in (1, 0):
    xtst.XTestFakeKeyEvent(display, code, down, 0)
    x11.XFlush(display)
    time.sleep(0.05)
EOF
}
command -v xsetroot >/dev/null && xsetroot -solid '#2f5f8f'
# The menu opens where the pointer is, its first entry chosen.
press 24 24
press F12
sleep 0.5
import -window root "$out/menu.png"
echo "$out/menu.png"

# Choose the entry: the program starts as the menu starts it, and its window
# stays open.
press Return
sleep "${RENDO_MENU_WAIT:-4}"
import -window root "$out/started.png"
echo "$out/started.png"
program="$(basename "${command%% *}")"
# Matched by its command line: the program may hand over to another one of
# its own (the wizard's) in the same process, which keeps the arguments it was
# started with but not its process name.
started="(^|/)${program}( |\$)"
if ! pgrep -u "$(id -u)" -f "$started" >/dev/null; then
    echo "the menu entry's program ($program) is not running" >&2
    exit 1
fi
pkill -u "$(id -u)" -f "$started" || true
