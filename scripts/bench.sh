#!/usr/bin/env bash
# Builds the benchmark programs and runs the ones named (all when none is named); arguments after
# -- go to every program run, e.g. scripts/bench.sh match_accuracy_bench -- --small
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
benches=()
arguments=()
while (($# > 0)); do
  if [[ $1 == -- ]]; then
    shift
    arguments=("$@")
    break
  fi
  benches+=("$1")
  shift
done
bash "$root/scripts/build.sh" bench
cd "$root/build/bench/bin"
if ((${#benches[@]} == 0)); then
  mapfile -t benches < <(find . -maxdepth 1 -type f -name '*_bench' -printf '%f\n' | sort)
fi
for b in "${benches[@]}"; do
  echo "== $b"
  "./$b" "${arguments[@]}"
done
