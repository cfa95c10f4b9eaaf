#!/usr/bin/env bash
# Starts the desktop program on a virtual X display with a fresh data folder and closes its window the
# moment it is shown, as a window manager's close button would (WM_DELETE_WINDOW); the program must exit
# with status 0 within 10 seconds. Repeated TRIALS times; prints each trial, then "passed: M of N".
# Usage: scripts/close_trials.sh [PROGRAM] [TRIALS]   (default build/release/bin/tessaly, 10)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$root/build/release/bin/tessaly}
trials=${2:-10}

if [[ -z ${KAVREN_IN_XVFB:-} ]]; then
  exec env KAVREN_IN_XVFB=1 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$program" "$trials"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One start: prints the outcome and returns 0 when the program ended with status 0 in time.
trial() {
  local home=$work/home-$1
  mkdir -p "$home"
  env -u QT_QPA_PLATFORM XDG_DATA_HOME="$home" "$program" >"$home/output.log" 2>&1 &
  local pid=$! id status=0
  id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kavren$' | head -1) || true
  if [[ -z $id ]]; then
    kill "$pid" 2>/dev/null || true
    echo "trial $1: no window within 60 seconds"
    return 1
  fi
  /usr/bin/python3 "$root/scripts/close_window.py" "$id"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" || true
    echo "trial $1: still running 10 seconds after the close"
    return 1
  fi
  wait "$pid" || status=$?
  echo "trial $1: exit status $status"
  [[ $status == 0 ]] || { cat "$home/output.log"; return 1; }
}

passed=0
for i in $(seq "$trials"); do
  if trial "$i"; then passed=$((passed + 1)); fi
done
echo "passed: $passed of $trials"
[[ $passed == "$trials" ]]
