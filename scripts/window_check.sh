#!/usr/bin/env bash
# Starts the built program as a new user would, on a virtual X display with a fresh data folder:
# finds its window by its title, prints its geometry, takes screenshots wide and narrow, closes it
# the way a window manager would (WM_DELETE_WINDOW) and checks that it exits with status 0. Then
# the same with the light theme stored in the settings.
# Usage: scripts/window_check.sh [BUILD_TREE] [OUTPUT_FOLDER]   (default build/release, /tmp/kavren-window-check)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=${1:-$root/build/release}
out=${2:-/tmp/kavren-window-check}
mkdir -p "$out"

if [[ -z ${KAVREN_IN_XVFB:-} ]]; then
  exec env KAVREN_IN_XVFB=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$tree" "$out"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home

# Sends WM_DELETE_WINDOW to the window, as the close button of a window manager does.
close_window() {
  /usr/bin/python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.client.type = 33  # ClientMessage
event.client.window = window
event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.client.format = 32
event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(ctypes.c_void_p(display))
PY
}

run_once() {
  local theme=$1
  local started=$(date +%s%N)
  "$tree/bin/tessaly" >"$out/tessaly-$theme.log" 2>&1 &
  local pid=$!
  local id
  id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kavren$' | head -1)
  echo "window shown after $(( ($(date +%s%N) - started) / 1000000 )) ms ($theme)"
  xdotool getwindowgeometry "$id"
  sleep 1
  import -window "$id" "$out/window-wide-$theme.png"
  xdotool windowsize "$id" 420 860
  sleep 1
  import -window "$id" "$out/window-narrow-$theme.png"
  close_window "$id"
  local status=0
  wait "$pid" || status=$?
  echo "exit status after closing: $status"
  [[ $status == 0 ]]
}

run_once dark
sqlite3 "$home/Orbisk/Kavren/Brennick/quillane.db" \
  "INSERT OR REPLACE INTO app_settings (key, value) VALUES ('theme_mode', 'light');"
run_once light
echo "screenshots in $out"
