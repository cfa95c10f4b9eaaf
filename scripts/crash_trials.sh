#!/usr/bin/env bash
# Kills the program at random moments and checks that every start after a kill recovers the library:
# the command-line tool while it indexes (KIND "indexing", the default), or the program while it
# applies a storm of watched deletions (KIND "deletions"). Prints each trial and then "trials: N" and
# "passed: M".
# Usage: scripts/crash_trials.sh [TRIALS] [SEED] [KIND]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case ${3:-indexing} in
  indexing)  program=crash_trials ;;
  deletions) program=deletion_storm_trials ;;
  *) echo "usage: $0 [TRIALS] [SEED] [indexing|deletions]" >&2; exit 1 ;;
esac
bash "$root/scripts/build.sh" test >/dev/null
export LSAN_OPTIONS="intercept_tls_get_addr=0:suppressions=$root/test/lsan.supp"
exec "$root/build/test/bin/$program" --trials "${1:-50}" --seed "${2:-$RANDOM}"
