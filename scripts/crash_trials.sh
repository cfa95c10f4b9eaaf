#!/usr/bin/env bash
# Kills the command-line tool at random moments while it indexes and checks that every start after a
# kill recovers the library. Prints each trial and then "trials: N" and "passed: M".
# Usage: scripts/crash_trials.sh [TRIALS] [SEED]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" test >/dev/null
export LSAN_OPTIONS="intercept_tls_get_addr=0:suppressions=$root/test/lsan.supp"
exec "$root/build/test/bin/crash_trials" --trials "${1:-50}" --seed "${2:-$RANDOM}"
