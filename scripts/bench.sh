#!/usr/bin/env bash
# Builds the benchmark programs and runs the ones named (all when none is named).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" bench
cd "$root/build/bench/bin"
benches=("$@")
if ((${#benches[@]} == 0)); then
  mapfile -t benches < <(find . -maxdepth 1 -type f -name '*_bench' -printf '%f\n' | sort)
fi
for b in "${benches[@]}"; do
  echo "== $b"
  "./$b"
done
