#!/usr/bin/env bash
# Builds the fuzz configuration and runs one fuzz target for the given number of seconds:
#   scripts/fuzz.sh <seconds> [target [libFuzzer flags...]]   (target defaults to vector_index_fuzz)
# Later flags win over the defaults below, e.g. -timeout=60 on a machine busy with other work.
# The corpus grows in build/fuzz/corpus/<target>; a target's folder may hold make_seeds.py,
# which writes its starting inputs. Crashes, hangs and leaks end the run with a nonzero status.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:?usage: $0 <seconds> [target]}
target=${2:-vector_index_fuzz}
shift $(($# < 2 ? $# : 2))

bash "$root/scripts/build.sh" fuzz
corpus="$root/build/fuzz/corpus/$target"
seeds="$root/build/fuzz/seeds/$target"
mkdir -p "$corpus" "$seeds"
if [[ -f $root/fuzz/$target/make_seeds.py ]]; then
  /usr/bin/python3 "$root/fuzz/$target/make_seeds.py" "$seeds"
fi
artifacts="$root/build/fuzz/artifacts/$target/"
mkdir -p "$artifacts"
cd "$root/build/fuzz"
exec nice "$root/build/fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
  -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$artifacts" "$@" "$corpus" "$seeds"
