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
  /usr/bin/python3 "$root/scripts/close_window.py" "$id"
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
